// The text screen: cursor, colour, printing of texts and numbers, scrolling at the last row.
#include <string>

#include "screen/failure.hpp"
#include "screen/machine.hpp"

namespace screen {

namespace {

// Every printing call ends in PutCharacter, which writes one cell at the cursor and steps right,
// calling NewLine and, on the last grid row, ScrollUp. All of them work on the one TextState in
// TheMachine(), whose cursor counts from 1. The number printers only build a string and hand it to
// PrintText, which marks the screen dirty.
void ScrollUp() {
  TextState& text = TheMachine().text;
  const auto columns = static_cast<std::ptrdiff_t>(text.gridColumns);
  std::move(text.cells.begin() + columns, text.cells.end(), text.cells.begin());
  std::fill(text.cells.end() - columns, text.cells.end(), TextCell{});
}

void NewLine() {
  TextState& text = TheMachine().text;
  text.cursorColumn = 1;
  if (text.cursorRow < text.gridRows) {
    ++text.cursorRow;
  } else {
    ScrollUp();
  }
}

void PutCharacter(char character) {
  TextState& text = TheMachine().text;
  if (text.cursorColumn > text.gridColumns) NewLine();  // the wrap waits for the next character
  // Row 2, column 3 on an 80-column grid gives 1 * 80 + 3 - 1 = cell 82.
  const auto index =
      static_cast<std::size_t>((text.cursorRow - 1) * text.gridColumns + text.cursorColumn - 1);
  text.cells[index] = TextCell{static_cast<uint8_t>(character), text.foreground, 0};
  ++text.cursorColumn;
}

}  // namespace

void MoveCursor(int16_t row, int16_t column) {
  TextState& text = TheMachine().text;
  if (row < 1 || row > text.gridRows || column < 1 || column > text.gridColumns)
    Fail(kIllegalFunctionCall, "MoveCursor");
  text.cursorRow = row;
  text.cursorColumn = column;
  TheMachine().textDirty = true;
  ChargeWork(Work::CursorMove);
}

void SetTextColour(int16_t foreground) {
  const Machine& machine = TheMachine();
  // Mode 0 takes foregrounds 0 to 31; any other mode takes only its own attributes.
  const int limit = machine.video.mode == 0 ? 32 : machine.video.attributes;
  if (foreground < 0 || foreground >= limit) Fail(kIllegalFunctionCall, "SetTextColour");
  TheMachine().text.foreground = static_cast<uint8_t>(foreground);
}

void PrintText(std::string_view text, bool lineEnd) {
  for (char character : text) PutCharacter(character);
  // A text that just filled the row leaves the wrap pending, so this moves down one row, not two.
  if (lineEnd) NewLine();
  TheMachine().textDirty = true;
  ChargeWork(Work::TextCell, static_cast<int32_t>(text.size()));
}

void PrintNumber(int16_t number, bool lineEnd) {
  std::string digits = number < 0 ? "-" : " ";
  // Widened to int before negating, since 32768 does not fit in 16 bits. 5 prints as " 5 " and -5
  // as "-5 ".
  digits += std::to_string(number < 0 ? -static_cast<int>(number) : static_cast<int>(number));
  digits += ' ';
  ChargeWork(Work::NumberFormat);
  PrintText(digits, lineEnd);
}

void PrintFormatted(int16_t number, std::string_view picture) {
  const std::size_t first = picture.find('#');
  if (first == std::string_view::npos) {
    PrintText(picture);
    return;
  }
  const std::size_t last = picture.find_last_of('#');
  // The field runs from the first '#' to the last, and whatever stands between them is counted and
  // replaced. "Tile ####" with 5 has width 4 and gives three blanks and the 5; "##" with 123 gives
  // "%123".
  const std::size_t width = last - first + 1;
  std::string digits = std::to_string(number);
  if (digits.size() > width) {
    digits = "%" + digits;  // an overflowing field is marked, never cut
  } else {
    digits.insert(0, width - digits.size(), ' ');
  }
  std::string out(picture.substr(0, first));
  out += digits;
  out += picture.substr(last + 1);
  ChargeWork(Work::NumberFormat);
  PrintText(out);
}

}  // namespace screen
