// The font families the web view finds on this machine.
//
// The front end's font list names Windows's interface faces ("Segoe UI Variable", "Segoe UI")
// and the static "Inter" before the generic sans-serif. A Windows web view rules out a face it
// lacks with a lookup in a table; the web view here asks fontconfig, which, for a family the
// machine does not have, ranks every face against the request and then checks the family's
// aliases before the web view moves on to the next name, again for every size and weight a
// layout uses. On a machine without these faces each name so costs the first layout time and
// still ends at the sans-serif face. The web view therefore runs with a configuration in which
// each of these names, where the machine has no face of its own by it, is that face by name:
// what a page shows is unchanged, and each name is found at the first try.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/result.h"

namespace zintrel::window_host::gtk {

// The names of the front end's font list that stand before its generic family.
inline constexpr std::array<std::string_view, 3> kListedFontFamilies = {
    "Inter", "Segoe UI Variable", "Segoe UI"};

// The configuration: the system's own (its default file, found as fontconfig finds it), then
// one rule per listed family that gives a request whose first family it is, and whose match is
// a face of another family, that match under the requested name.
std::string web_view_font_configuration();

// Writes the configuration as `folder`/web-view-fonts.conf (created with its folders; left as
// it is when it already holds the same text) and points every process started from here on,
// the web view's among them, at it through FONTCONFIG_FILE. A FONTCONFIG_FILE already set is
// the user's choice and is kept; nothing is written then. On failure the environment is
// unchanged and the web view looks the families up as before. Call before the toolkit starts
// and while no other thread reads the environment.
Status use_web_view_font_configuration(const std::filesystem::path& folder);

}  // namespace zintrel::window_host::gtk
