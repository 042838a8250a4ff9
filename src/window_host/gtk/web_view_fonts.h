// The font families the web view finds on this machine.
//
// After its web font, the front end's font list names the static "Inter" and Windows's
// interface faces ("Segoe UI Variable", "Segoe UI") before the generic families. A Windows web
// view rules out a face it lacks with a lookup in a table; the web view here asks fontconfig,
// which, for a family the machine does not have, ranks every face against the request and then
// checks the family's aliases before the web view moves on to the next name, again for every
// size and weight a layout uses. The first layout so spends its time on names that end at the
// sans-serif face anyway. The web view therefore runs with a configuration in which each of
// these names, where the machine has no face of its own by it, is the sans-serif face by name
// (on Windows, Segoe UI answers at that place). Where the desktop's interface face (system-ui)
// is missing too, as here, what a page shows is unchanged; where it is installed, the
// characters the web font lacks are drawn from the sans-serif face instead of it.
#pragma once

#include <gio/gio.h>

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/result.h"

namespace zintrel::window_host::gtk {

// The named families of the front end's font list between its web font and its generic ones.
inline constexpr std::array<std::string_view, 3> kListedFontFamilies = {
    "Inter", "Segoe UI Variable", "Segoe UI"};

// The configuration: the system's own (its default file, found as fontconfig finds it), then
// one rule per listed family that gives a request whose first family it is, and whose match is
// a face of another family, that match under the requested name.
std::string web_view_font_configuration();

// Writes the configuration as `folder`/web-view-fonts.conf (created with its folders; left as
// it is when it already holds the same text) and points the processes started from here on,
// the web view's among them, at it through FONTCONFIG_FILE (programs opened for the user are
// started without it: user_launch_context). A FONTCONFIG_FILE already set is the user's choice
// and is kept; nothing is written then. On failure the environment is unchanged and the web
// view looks the families up as before. Call before the toolkit starts and while no other
// thread reads the environment.
Status use_web_view_font_configuration(const std::filesystem::path& folder);

// A launch context for a program the application opens for the user (the browser a link
// opens): the environment is this process's without the FONTCONFIG_FILE that
// use_web_view_font_configuration set for `folder`, so that the configuration stays the web
// view's; a FONTCONFIG_FILE of the user's own is passed on. The caller owns the context.
GAppLaunchContext* user_launch_context(const std::filesystem::path& folder);

}  // namespace zintrel::window_host::gtk
