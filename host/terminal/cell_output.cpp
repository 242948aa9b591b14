// The picture in cells: its layout, its colours, and the escape sequences of what changed.
#include "host/terminal/cell_output.hpp"

#include <algorithm>

namespace host::terminal {

namespace {

// The most cells laid out: past a 4K screen of small cells, so that a terminal reporting any
// 16-bit size is drawn at a bounded cost (in its top left corner).
constexpr int kMostColumns = 1024, kMostRows = 512;

}  // namespace

std::string_view CellOutput::Draw(const DisplayCopy& picture, bool layOutAgain, bool blinkOff,
                                  int columns, int rows, PointerScale& scale) {
  columns = std::min(columns, kMostColumns);
  rows = std::min(rows, kMostRows);
  if (layOutAgain || layout_.columns != columns || layout_.rows != rows)
    layout_ = LayOut(picture, columns, rows, cells_);
  const std::vector<Cell> cells = Colourise(layout_, picture, blinkOff);
  const bool fresh = written_.size() != cells.size();
  out_ = fresh ? "\x1b[0m\x1b[2J" : "";
  out_ += BuildUpdate(cells, written_, columns, depth_);
  const std::string cursor = CursorCommand(layout_);
  if (out_.empty() && cursor == cursor_) return {};
  out_ += cursor;
  cursor_ = cursor;
  scale = layout_.scale;
  return out_;
}

}  // namespace host::terminal
