// The text a run leaves behind, from the last picture's text cells.
#include "host/kit/picture/screen_text.hpp"

#include "host/kit/picture/cp437.hpp"

namespace host {

std::string TextScreenLines(const DisplayCopy& picture) {
  std::string out;
  if (picture.mode != 0) return out;
  std::size_t keep = 0;
  for (int r = 0; r < picture.textRows; ++r) {
    std::string line;
    // Counts bytes of `line`, not columns, since a glyph can take several bytes in UTF-8.
    std::size_t used = 0;
    for (int c = 0; c < picture.textColumns; ++c) {
      const auto index = static_cast<std::size_t>(r * picture.textColumns + c);
      // Cells past the end of `text` count as blank.
      if (index >= picture.text.size()) break;
      const uint8_t character = picture.text[index].character;
      AppendUtf8(line, Cp437Glyph(character));
      if (!IsBlankCell(character)) used = line.size();
    }
    line.resize(used);
    out += line;
    out += '\n';
    if (used > 0) keep = out.size();
  }
  // Rows A, blank, B, blank build six bytes with `keep` at 5: the inner empty line stays, the last
  // goes.
  out.resize(keep);
  return out;
}

}  // namespace host
