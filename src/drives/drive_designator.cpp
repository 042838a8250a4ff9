#include "drives/drive_designator.h"

namespace zintrel {

// Turns a user's drive text into the normalised "X:" form by dropping one trailing colon and
// checking that what remains is one ASCII letter.
Result<std::string> parse_drive_designator(std::string_view text) {
  std::string_view letter = text;
  if (letter.ends_with(':')) letter.remove_suffix(1);
  const bool ascii_letter = letter.size() == 1 && ((letter[0] >= 'A' && letter[0] <= 'Z') ||
                                                   (letter[0] >= 'a' && letter[0] <= 'z'));
  if (!ascii_letter) return Fail("invalid drive designator: " + std::string(text));
  // A lower-case letter is shifted by the ASCII distance, so 'd' gives 'D'.
  const char upper = letter[0] >= 'a' ? static_cast<char>(letter[0] - 'a' + 'A') : letter[0];
  return std::string{upper, ':'};
}

}  // namespace zintrel
