// The finer cells' characters, checked against the block characters' names in Unicode, and the
// least-error choice of a cell's two colours on small cells.
#include <gtest/gtest.h>

#include <set>
#include <string_view>
#include <vector>

#include "host/terminal/blocks.hpp"

namespace host::terminal {
namespace {

// The sextants that "BLOCK SEXTANT-n..." names U+1FB00 on, in code point order: the digits are
// the parts shown, 1 2 on the top row, 3 4 in the middle, 5 6 at the bottom.
constexpr std::string_view kSextantNames[] = {
    "1",    "2",    "12",    "3",    "13",    "23",   "123",   "4",    "14",    "24",
    "124",  "34",   "134",   "234",  "1234",  "5",    "15",    "25",   "125",   "35",
    "235",  "1235", "45",    "145",  "245",   "1245", "345",   "1345", "2345",  "12345",
    "6",    "16",   "26",    "126",  "36",    "136",  "236",   "1236", "46",    "146",
    "1246", "346",  "1346",  "2346", "12346", "56",   "156",   "256",  "1256",  "356",
    "1356", "2356", "12356", "456",  "1456",  "2456", "12456", "3456", "13456", "23456"};

unsigned PatternOfDigits(std::string_view digits) {
  unsigned pattern = 0;
  for (const char digit : digits) pattern |= 1U << (digit - '1');
  return pattern;
}

TEST(TerminalBlocks, EverySextantPatternHasItsCharacter) {
  static_assert(std::size(kSextantNames) == 60);
  for (std::size_t i = 0; i < std::size(kSextantNames); ++i)
    EXPECT_EQ(SextantCharacter(PatternOfDigits(kSextantNames[i])), U'\U0001FB00' + i)
        << kSextantNames[i];
  // The four the sextant characters leave out are drawn by the other blocks.
  EXPECT_EQ(SextantCharacter(0), U' ');
  EXPECT_EQ(SextantCharacter(PatternOfDigits("135")), U'\u258C');  // left half block
  EXPECT_EQ(SextantCharacter(PatternOfDigits("246")), U'\u2590');  // right half block
  EXPECT_EQ(SextantCharacter(PatternOfDigits("123456")), U'\u2588');
  // No two patterns share a character.
  std::set<char32_t> characters;
  for (unsigned pattern = 0; pattern < 64; ++pattern) characters.insert(SextantCharacter(pattern));
  EXPECT_EQ(characters.size(), 64U);
}

TEST(TerminalBlocks, EveryQuadrantPatternHasItsCharacter) {
  // Bits: 1 upper left, 2 upper right, 4 lower left, 8 lower right, as Unicode names them.
  struct Named {
    unsigned pattern;
    char32_t character;
  };
  constexpr Named kQuadrants[] = {
      {0, U' '},       {1, U'\u2598'},  {2, U'\u259D'},  {3, U'\u2580'},
      {4, U'\u2596'},  {5, U'\u258C'},  {6, U'\u259E'},  {7, U'\u259B'},
      {8, U'\u2597'},  {9, U'\u259A'},  {10, U'\u2590'}, {11, U'\u259C'},
      {12, U'\u2584'}, {13, U'\u2599'}, {14, U'\u259F'}, {15, U'\u2588'}};
  for (const Named& named : kQuadrants) {
    EXPECT_EQ(QuadrantCharacter(named.pattern), named.character) << named.pattern;
    EXPECT_EQ(BlockCharacter(TerminalCells::Quadrants, named.pattern), named.character);
  }
  EXPECT_EQ(BlockCharacter(TerminalCells::Halves, 1), U'\u2580');
  EXPECT_EQ(BlockCharacter(TerminalCells::Halves, 2), U'\u2584');
  EXPECT_EQ(BlockCharacter(TerminalCells::Sextants, 1), U'\U0001FB00');
}

constexpr Colour8 kBlack{0, 0, 0}, kWhite{255, 255, 255}, kRed{255, 0, 0}, kDarkRed{200, 0, 0},
    kBlue{0, 0, 255}, kGrey{128, 128, 128};

TEST(TerminalBlocks, TwoColoursShowTheirPixelsExactly) {
  // The background is the colour of more pixels; the pattern marks the others.
  EXPECT_EQ(ChooseColours(std::vector<Colour8>{kRed, kBlack, kBlack, kBlack}),
            (CellColours{0b0001, kRed, kBlack}));
  EXPECT_EQ(ChooseColours(std::vector<Colour8>{kBlack, kWhite, kWhite, kWhite, kWhite, kBlack}),
            (CellColours{0b100001, kBlack, kWhite}));
  // On a tie the first pixel's colour is the background.
  EXPECT_EQ(ChooseColours(std::vector<Colour8>{kBlue, kRed, kRed, kBlue}),
            (CellColours{0b0110, kRed, kBlue}));
  // One colour: all background, no pattern.
  EXPECT_EQ(ChooseColours(std::vector<Colour8>(6, kGrey)), (CellColours{0, kGrey, kGrey}));
}

TEST(TerminalBlocks, MoreColoursKeepThePairOfLeastError) {
  // Red with white errs 55² (dark red drawn red); red with dark red would draw white red. The
  // three reds and three whites tie, so the first pixel's red is the background.
  EXPECT_EQ(ChooseColours(std::vector<Colour8>{kRed, kRed, kDarkRed, kWhite, kWhite, kWhite}),
            (CellColours{0b111000, kWhite, kRed}));
  // Grey between black and white is a little nearer white: black and white keep the cell, grey
  // drawn white; dropping black or white instead would err twice or three times as much.
  EXPECT_EQ(ChooseColours(std::vector<Colour8>{kBlack, kBlack, kWhite, kWhite, kGrey, kWhite}),
            (CellColours{0b000011, kBlack, kWhite}));
  // Four greys keep grey; of black and white, dropping white (drawn grey) errs a little less.
  EXPECT_EQ(ChooseColours(std::vector<Colour8>{kGrey, kGrey, kBlack, kGrey, kWhite, kGrey}),
            (CellColours{0b000100, kBlack, kGrey}));
}

TEST(TerminalBlocks, ShapesHoldTheirPixels) {
  EXPECT_EQ(ShapeOf(TerminalCells::Halves).Pixels(), 2);
  EXPECT_EQ(ShapeOf(TerminalCells::Quadrants).Pixels(), 4);
  EXPECT_EQ(ShapeOf(TerminalCells::Sextants).across, 2);
  EXPECT_EQ(ShapeOf(TerminalCells::Sextants).down, 3);
  EXPECT_EQ(ChooseColours({}), CellColours{});
}

}  // namespace
}  // namespace host::terminal
