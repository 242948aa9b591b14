// Switching display modes and text sizes: what the adapter accepts, and the state a switch
// leaves (cleared pages, default palette, no world window, a fresh character grid).
#include <algorithm>

#include "screen/failure.hpp"
#include "screen/machine.hpp"

namespace screen {

namespace {

// The middle of a span of `length` pixels, a whole pixel as the pen starts on one.
constexpr int Middle(int length) { return length / 2; }

constexpr int kMostTextPages = 8;

// The existence test comes first because the mode is then used as an index into the adapter's
// table. Pages count from 0, so a mode with 2 pages accepts 0 and 1.
bool ModeAccepted(int mode, int page) {
  if (!ModeExists(mode)) return false;
  const Adapter adapter = TheMachine().config.adapter;
  if (!Info(adapter).acceptsMode[static_cast<std::size_t>(mode)]) return false;
  const int pages =
      mode == 0 ? std::min(kMostTextPages, PagesOf(0, adapter)) : PagesOf(mode, adapter);
  return page >= 0 && page < pages;
}

void ClearGrid(int16_t columns, int16_t rows) {
  TextState& text = TheMachine().text;
  text.gridColumns = columns;
  text.gridRows = rows;
  text.cells.assign(static_cast<std::size_t>(columns * rows), TextCell{});
  text.cursorRow = 1;
  text.cursorColumn = 1;
  TheMachine().textDirty = true;
}

void TraceTextScreen() {
  TraceEvent event = TraceEvent::Of(TraceEvent::Kind::Text);
  event.rows = TextRows();
  EmitTrace(std::move(event));
}

}  // namespace

void SetScreenMode(int16_t mode, int16_t activePage) {
  Machine& machine = TheMachine();
  const bool accepted = ModeAccepted(mode, activePage);
  TraceEvent request = TraceEvent::Of(TraceEvent::Kind::Mode);
  request.mode = mode;
  request.page = activePage;
  request.ok = accepted;
  // Traced before the failure is raised, so refused requests are recorded too. A refusal leaves
  // the display state untouched.
  EmitTrace(request);
  if (!accepted) Fail(kIllegalFunctionCall, "SetScreenMode");
  // Must happen before ClearGrid below wipes the cells, as this is the last chance to record the
  // text screen.
  if (machine.video.mode == 0 && mode != 0) TraceTextScreen();

  VideoState& video = machine.video;
  const Adapter adapter = machine.config.adapter;
  // The page buffers are kept from mode to mode: re-filling them is cheaper than new memory.
  std::vector<std::vector<uint8_t>> pages = std::move(video.pages);
  // Resets the world window, pen and colour set along with the rest; the page buffers were moved
  // out first because this assignment would drop them.
  video = VideoState{};
  video.mode = mode;
  video.activePage = activePage;
  video.palette = DefaultPalette(mode, adapter);
  TextState& text = machine.text;
  if (mode == 0) {
    video.attributes = 16;
    // Uses the remembered text size, so a program that chose 40 columns gets them back after
    // graphics.
    ClearGrid(text.columns, text.rows);
    text.foreground = 7;
  } else {
    const ModeInfo& info = kModes[static_cast<std::size_t>(mode)];
    video.width = info.width;
    video.height = info.height;
    video.attributes = AttributesOf(mode, adapter);
    // Surplus pages are dropped and new ones start empty; the loop then sizes and zeroes each one,
    // so no pixels of the previous mode remain.
    pages.resize(static_cast<std::size_t>(PagesOf(mode, adapter)));
    for (std::vector<uint8_t>& page : pages)
      page.assign(static_cast<std::size_t>(info.width * info.height), 0);
    // In a 320 by 200 mode the pen starts at (160, 100).
    video.pen = {static_cast<float>(Middle(info.width)), static_cast<float>(Middle(info.height))};
    const CharacterCell cell = GraphicsCellOf(mode);
    // Whole cells only: 320 by 200 pixels with 8 by 8 cells would give 40 columns and 25 rows.
    ClearGrid(static_cast<int16_t>(info.width / cell.width),
              static_cast<int16_t>(info.height / cell.height));
    // Drawing text starts in the highest attribute, for example 15 of 16.
    text.foreground = static_cast<uint8_t>(video.attributes - 1);
  }
  video.pages = std::move(pages);
  // The text flag is missing here because ClearGrid has set it on both paths.
  machine.modeDirty = machine.pixelsDirty = machine.paletteDirty = true;
  MouseModeChanged(machine.mouse, VirtualRangeOf(mode, text.columns, text.rows));
}

void SetTextSize(int16_t columns, int16_t rows) {
  Machine& machine = TheMachine();
  TextState& text = machine.text;
  // -1 keeps the current value, and the result is validated like a given one.
  const int16_t newColumns = columns == -1 ? text.columns : columns;
  const int16_t newRows = rows == -1 ? text.rows : rows;
  const bool valid = machine.video.mode == 0 && (newColumns == 40 || newColumns == 80) &&
                     AcceptsTextRows(machine.config.adapter, newRows);
  if (!valid) Fail(kIllegalFunctionCall, "SetTextSize");
  // Asking for the size already in use returns before ClearGrid, so the text and cursor stay as
  // they are.
  if (newColumns == text.columns && newRows == text.rows) return;
  text.columns = newColumns;
  text.rows = newRows;
  ClearGrid(newColumns, newRows);
  machine.modeDirty = true;
  // The mouse range depends on the text size, so the driver has to be told even though the mode is
  // still 0.
  MouseModeChanged(machine.mouse, VirtualRangeOf(0, newColumns, newRows));
}

}  // namespace screen
