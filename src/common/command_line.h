// Building a Windows command line so that the standard Windows parsing gives back exactly the
// arguments that were put in.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zintrel {

// Appends one blank and `argument`: unchanged when it is not empty and holds no blank, tab or
// double quote; otherwise in double quotes, with each double quote escaped by a backslash and
// each run of backslashes before a double quote or before the closing quote doubled.
void append_windows_argument(std::string& command_line, std::string_view argument);

// The parameter string for `arguments`, each appended as above (so it starts with a blank).
std::string windows_parameters(const std::vector<std::string>& arguments);

// Splits a parameter string (a command line without the program's name) by the standard Windows
// rules: blanks and tabs outside quotes separate arguments; 2n backslashes before a double quote
// give n backslashes and the quote opens or closes a quoted part, 2n+1 give n and a literal
// quote; other backslashes are literal; inside a quoted part, two double quotes give one.
std::vector<std::string> parse_windows_arguments(std::string_view parameters);

}  // namespace zintrel
