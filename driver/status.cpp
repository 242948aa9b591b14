// The status line: the phase on row 24 and the grid position or sort range on row 23, both from
// column 60 of the text screen, while the surface is computed and sorted.
#include "driver/status.hpp"

#include "screen/services.hpp"

namespace driver {

namespace {

constexpr int16_t kPhaseRow = 24;
constexpr int16_t kNumbersRow = 23;
constexpr int16_t kFirstColumn = 60;
constexpr std::string_view kBlankArea = "                   ";  // the area's 19 columns
constexpr std::string_view kNumberPicture = " ###";
constexpr int16_t kNormalGrey = 7;
constexpr int16_t kBlinkingGrey = 23;

static_assert(kBlankArea.size() == 19);

// Clears the 19 columns of `row` from column 60 and leaves the cursor at their start.
void ClearArea(int16_t row) {
  screen::MoveCursor(row, kFirstColumn);
  screen::PrintText(kBlankArea);
}

}  // namespace

void ShowStatus(std::string_view message) {
  ClearArea(kPhaseRow);
  screen::MoveCursor(kPhaseRow, kFirstColumn);
  screen::SetTextColour(kNormalGrey);
  screen::PrintText(message);
  screen::SetTextColour(kBlinkingGrey);
  screen::PrintText(" . . .");
  screen::SetTextColour(kNormalGrey);
}

void ShowTileNumbers(int16_t first, int16_t second) {
  ClearArea(kNumbersRow);
  if (first < 1 || second < 1) return;
  screen::MoveCursor(kNumbersRow, kFirstColumn);
  screen::PrintText("Tile ");
  screen::PrintFormatted(first, kNumberPicture);
  screen::PrintFormatted(second, kNumberPicture);
}

}  // namespace driver
