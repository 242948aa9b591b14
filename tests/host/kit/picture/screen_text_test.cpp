// The text a run leaves behind: the text screen's lines with blank cells trimmed at the ends,
// nothing after the last line that shows something, nothing for a graphics mode.
#include <gtest/gtest.h>

#include <string>

#include "host/kit/picture/screen_text.hpp"

namespace {

host::DisplayCopy BlankScreen() {
  host::DisplayCopy picture;
  picture.mode = 0;
  picture.textColumns = 80;
  picture.textRows = 25;
  picture.text.assign(80 * 25, screen::TextCell{});
  return picture;
}

void Put(host::DisplayCopy& picture, int row, int column, const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i)
    picture.text[static_cast<std::size_t>(row * 80 + column) + i].character =
        static_cast<uint8_t>(text[i]);
}

TEST(TextScreenLines, AreTheRowsUpToTheLastOneShowingSomething) {
  host::DisplayCopy picture = BlankScreen();
  EXPECT_EQ(host::TextScreenLines(picture), "");  // a blank screen leaves nothing
  Put(picture, 2, 0, "Sorry.");
  picture.text[80 * 3 + 1].character = 0x82;  // é
  EXPECT_EQ(host::TextScreenLines(picture), "\n\nSorry.\n \xc3\xa9\n");
  picture.mode = 12;
  EXPECT_EQ(host::TextScreenLines(picture), "");
}

// Spaces, zero bytes and 0xFF all show an empty cell: none of them is left at a line's end, and
// a row of them counts as blank; inside a line they stay, as what they show.
TEST(TextScreenLines, TrimEveryKindOfBlankCell) {
  host::DisplayCopy picture = BlankScreen();
  Put(picture, 0, 0,
      "A \xff"
      "B\xff\xff  ");
  picture.text[80 * 0 + 8].character = 0;
  picture.text[80 * 0 + 9].character = 0xFF;
  Put(picture, 1, 0, "\xff\xff\xff");
  Put(picture, 2, 0, "C");
  Put(picture, 3, 3, "\xff");
  EXPECT_EQ(host::TextScreenLines(picture),
            "A \xc2\xa0"
            "B\n\nC\n");
}

// A copy with fewer cells than its rows and columns say (never presented whole) gives the rows
// it has.
TEST(TextScreenLines, StopAtTheCellsThereAre) {
  host::DisplayCopy picture = BlankScreen();
  Put(picture, 0, 0, "top");
  Put(picture, 1, 0, "cut");
  picture.text.resize(80 + 2);
  EXPECT_EQ(host::TextScreenLines(picture), "top\ncu\n");
}

TEST(BlankCells, AreSpacesZeroBytesAndFF) {
  for (int character = 0; character < 256; ++character) {
    const bool blank = character == ' ' || character == 0 || character == 0xFF;
    EXPECT_EQ(host::IsBlankCell(static_cast<uint8_t>(character)), blank) << character;
  }
}

}  // namespace
