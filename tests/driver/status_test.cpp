// The status line as it stands on the text screen: rows 24 and 23 from column 60, their texts,
// the blinking dots and the blanking of the number pair.
#include <gtest/gtest.h>

#include <string>

#include "driver/status.hpp"
#include "host/headless/headless.hpp"
#include "screen/machine.hpp"
#include "screen/services.hpp"

namespace {

constexpr int kFirstColumn = 60;
constexpr int kWidth = 19;

class StatusLine : public ::testing::Test {
 protected:
  void SetUp() override { screen::PowerOn({}, host_); }

  static const screen::TextCell& Cell(int row, int column) {
    const screen::TextState& text = screen::TheMachine().text;
    return text.cells.at(static_cast<std::size_t>((row - 1) * text.gridColumns + column - 1));
  }
  // The 19 columns of the area on `row`.
  static std::string Area(int row) {
    std::string area;
    for (int column = kFirstColumn; column < kFirstColumn + kWidth; ++column)
      area.push_back(static_cast<char>(Cell(row, column).character));
    return area;
  }
  // The foreground of each of the area's 19 cells, as one digit per cell: 7 as '7', 23 as 'B'.
  static std::string Colours(int row) {
    std::string colours;
    for (int column = kFirstColumn; column < kFirstColumn + kWidth; ++column) {
      const int foreground = Cell(row, column).foreground;
      colours.push_back(foreground == 23 ? 'B' : static_cast<char>('0' + foreground % 10));
    }
    return colours;
  }

  host::HeadlessHost host_{0};
};

TEST_F(StatusLine, ThePhaseIsGreyAndOnlyTheDotsBlink) {
  screen::SetTextColour(4);
  driver::ShowStatus("Calculating");
  EXPECT_EQ(Area(24), "Calculating . . .  ");
  // The clearing blanks take the colour current before (4); message 7, dots 23, both blanks 4.
  EXPECT_EQ(Colours(24), "77777777777BBBBBB44");
  EXPECT_EQ(screen::TheMachine().text.foreground, 7);
  EXPECT_EQ(Cell(24, kFirstColumn - 1).character, ' ');
  EXPECT_EQ(Cell(24, kFirstColumn + kWidth).character, ' ');
}

TEST_F(StatusLine, AShorterPhaseLeavesNoTraceOfTheLongerOne) {
  driver::ShowStatus("Calculating");
  driver::ShowStatus("Sorting");
  EXPECT_EQ(Area(24), "Sorting . . .      ");
  EXPECT_EQ(Colours(24), "7777777BBBBBB777777");
}

TEST_F(StatusLine, NumbersStandInFourColumnFieldsAfterTile) {
  struct Case {
    int16_t first, second;
    std::string area;
  };
  for (const Case& c : {Case{5, 111, "Tile    5 111      "}, Case{1, 1, "Tile    1   1      "},
                        Case{13, 7, "Tile   13   7      "}}) {
    driver::ShowTileNumbers(c.first, c.second);
    EXPECT_EQ(Area(23), c.area);
  }
  EXPECT_EQ(Area(24), std::string(kWidth, ' '));
}

TEST_F(StatusLine, ANumberBelowOneLeavesThePairBlank) {
  for (const auto& [first, second] : {std::pair{-1, -1}, std::pair{0, 5}, std::pair{5, 0}}) {
    driver::ShowTileNumbers(7, 9);
    ASSERT_EQ(Area(23), "Tile    7   9      ");
    driver::ShowTileNumbers(static_cast<int16_t>(first), static_cast<int16_t>(second));
    EXPECT_EQ(Area(23), std::string(kWidth, ' ')) << first << ", " << second;
  }
}

TEST_F(StatusLine, TheNumbersKeepTheCurrentColour) {
  driver::ShowStatus("Sorting");
  screen::SetTextColour(2);
  driver::ShowTileNumbers(3, 4);
  EXPECT_EQ(screen::TheMachine().text.foreground, 2);
  EXPECT_EQ(Colours(23), "2222222222222222222");
}

}  // namespace
