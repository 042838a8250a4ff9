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
//
// The same configuration also leaves out of every request the fallback families the system's
// configuration names in weak binding (the long lists it appends after each generic family)
// that no installed face has. The web view sorts out each request's strong names from its weak
// ones one name at a time, which costs in the square of the list's length (about a hundred
// names, nearly all of faces a machine does not have); a name no face has never wins a match,
// so leaving it out changes no answer.
#pragma once

#include <gio/gio.h>

#include <array>
#include <filesystem>
#include <future>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace zintrel::window_host::gtk {

// The named families of the front end's font list between its web font and its generic ones.
inline constexpr std::array<std::string_view, 3> kListedFontFamilies = {
    "Inter", "Segoe UI Variable", "Segoe UI"};

// The families the front end's pages ask the web view for other than their web font (the
// listed ones, the rest of the interface font list and the data font list), and the generic
// families the web view itself asks for.
inline constexpr std::array<std::string_view, 16> kRequestedFontFamilies = {
    "Inter",    "Segoe UI Variable", "Segoe UI", "ui-sans-serif", "system-ui", "sans-serif",
    "serif",    "monospace",         "cursive",  "fantasy",       "emoji",     "math",
    "ui-serif", "ui-monospace",      "Consolas", "Cascadia Code"};

// The families that fontconfig's default configuration adds to a request for any of `requests`
// in weak binding only (never strongly, in none of the requests) and that no installed face
// has, compared as fontconfig compares family names (case and spaces aside); none of the
// requests themselves. In the order the requests' lists name them, each name as many times as
// one list names it at most (a rule removes one occurrence). Loads a configuration of its own,
// apart from fontconfig's current one, which the toolkit uses; leaves the environment alone.
Result<std::vector<std::string>> unused_fallback_families(
    std::span<const std::string_view> requests);

// The configuration: the system's own (its default file, found as fontconfig finds it), then
// one rule per listed family that gives a request whose first family it is, and whose match is
// a face of another family, that match under the requested name, and one rule per entry of
// `left_out` (from unused_fallback_families) that removes that name from every request where
// it is not the first family (a request still names its own family). A name that is not plain
// text (a control character, not UTF-8) is not left out.
std::string web_view_font_configuration(std::span<const std::string> left_out);

// Finds the families to leave out (unused_fallback_families with kRequestedFontFamilies) on a
// thread of its own from construction, and on apply() writes the configuration as
// `folder`/web-view-fonts.conf (created with its folders; left as it is when it already holds
// the same text) and points the processes started from here on, the web view's among them, at
// it through FONTCONFIG_FILE (programs opened for the user are started without it:
// user_launch_context). A FONTCONFIG_FILE already set is the user's choice and is kept; nothing
// is looked up or written then. Without the list the configuration is written without
// removals; on a failure to write, the environment is unchanged and the web view looks the
// families up as before.
//
// Construct it before the program's own start-up work, so that the lookup runs meanwhile, and
// apply it before the toolkit starts. Before: the toolkit's start sets the locale, and once it
// has started, its threads and WebKit's read the environment, where setenv may free the table a
// getenv on another thread is reading; its text library also loads fontconfig's configuration
// on a thread of its own, which must not run beside another load.
class WebViewFontSetup {
 public:
  WebViewFontSetup();
  Status apply(const std::filesystem::path& folder);

 private:
  std::future<Result<std::vector<std::string>>> unused_;
};

// A launch context for a program the application opens for the user (the browser a link
// opens): the environment is this process's without the FONTCONFIG_FILE that WebViewFontSetup
// set for `folder`, so that the configuration stays the web view's; a FONTCONFIG_FILE of the
// user's own is passed on. The caller owns the context.
GAppLaunchContext* user_launch_context(const std::filesystem::path& folder);

}  // namespace zintrel::window_host::gtk
