// The terminal's cells per palette step of the default picture (vga, 640 x 480, 16 colours) at
// 80 x 25 and 200 x 60, in halves, quadrants and sextants: the time to colour the cells and
// write the changed ones, and as counters the bytes a step sends, the bytes of the first whole
// picture, and how far the cells' colours are from the picture's pixels (the mean squared
// error per pixel over the picture's cells, 0-255 per component).
#include <benchmark/benchmark.h>

#include <deque>
#include <string>
#include <vector>

#include "driver/halvo.hpp"
#include "host/headless/headless.hpp"
#include "host/terminal/blocks.hpp"
#include "host/terminal/cells.hpp"

namespace {

using host::TerminalCells;
using host::terminal::Cell;

// The last presentations of a headless run of the default machine, by then animating.
const std::deque<host::DisplayCopy>& AnimatedFrames() {
  static const std::deque<host::DisplayCopy> frames = [] {
    constexpr std::size_t kKept = 40;
    std::deque<host::DisplayCopy> kept;
    host::HeadlessHost machine(36000);
    machine.KeepFrames(false);
    machine.KeepTraces(false);
    machine.onPresent = [&](const screen::Display& display, double at) {
      kept.push_back(host::CopyDisplay(display, at));
      if (kept.size() > kKept) kept.pop_front();
    };
    machine.StopAfter(60, 0);
    driver::RunHalvo({}, machine);
    // Only the steps of the finished picture: the same pixels in other colours (the run's end
    // may present a text screen after them).
    while (!kept.empty() && kept.back().mode == 0) kept.pop_back();
    while (kept.size() > 1 && kept.front().pixels != kept.back().pixels) kept.pop_front();
    return kept;
  }();
  return frames;
}

// The pattern `cell` shows in cells of `kind` (the foreground where a bit is set).
unsigned PatternOf(const Cell& cell, TerminalCells kind) {
  const int count = host::terminal::ShapeOf(kind).Pixels();
  for (unsigned pattern = 0; pattern < (1U << count); ++pattern)
    if (host::terminal::BlockCharacter(kind, pattern) == cell.character) return pattern;
  return 0;
}

int Distance(host::Colour8 a, host::Colour8 b) {
  const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return dr * dr + dg * dg + db * db;
}

// The mean squared error per pixel between the picture and the cells that draw it, over the
// pixels that fall in picture cells (text over the picture is left out).
double PictureError(const host::DisplayCopy& picture, const host::terminal::Layout& layout,
                    const std::vector<Cell>& cells) {
  const host::terminal::Area& area = layout.area;
  const host::terminal::CellShape shape = host::terminal::ShapeOf(layout.kind);
  double total = 0;
  long counted = 0;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const int across = x * shape.across * area.columns / picture.width;
      const int down = y * shape.down * area.rows / picture.height;
      const auto index = static_cast<std::size_t>((area.row + down / shape.down) * layout.columns +
                                                  area.column + across / shape.across);
      if (layout.cells[index].kind != host::terminal::SourceCell::Kind::Picture) continue;
      const Cell& cell = cells[index];
      const int bit = (down % shape.down) * shape.across + across % shape.across;
      const bool foreground = ((PatternOf(cell, layout.kind) >> bit) & 1U) != 0;
      const host::Colour8 shown = foreground ? cell.foreground : cell.background;
      const uint8_t attribute = picture.pixels[static_cast<std::size_t>(y * picture.width + x)];
      total += Distance(shown, host::EightBitColour(picture.colours[attribute]));
      ++counted;
    }
  }
  return counted == 0 ? 0 : total / static_cast<double>(counted);
}

void CellsStep(benchmark::State& state) {
  const auto kind = static_cast<TerminalCells>(state.range(0));
  const int columns = static_cast<int>(state.range(1)), rows = static_cast<int>(state.range(2));
  const std::deque<host::DisplayCopy>& frames = AnimatedFrames();
  if (frames.size() < 2) {
    state.SkipWithError("the headless run did not reach the animation");
    return;
  }
  const host::terminal::Layout layout = host::terminal::LayOut(frames.front(), columns, rows, kind);
  std::vector<Cell> written;
  const std::vector<Cell> first = host::terminal::Colourise(layout, frames.front(), false);
  const std::size_t firstBytes =
      host::terminal::BuildUpdate(first, written, columns, host::terminal::ColourDepth::TrueColour)
          .size();
  std::size_t next = 1, bytes = 0, steps = 0;
  for (auto _ : state) {
    const std::vector<Cell> cells = host::terminal::Colourise(layout, frames[next], false);
    const std::string out = host::terminal::BuildUpdate(cells, written, columns,
                                                        host::terminal::ColourDepth::TrueColour);
    benchmark::DoNotOptimize(out.data());
    bytes += out.size();
    ++steps;
    next = next + 1 < frames.size() ? next + 1 : 0;
  }
  state.counters["bytes"] = static_cast<double>(bytes) / static_cast<double>(steps);
  state.counters["first_bytes"] = static_cast<double>(firstBytes);
  state.counters["error"] = PictureError(frames.front(), layout, first);
  state.SetLabel(std::to_string(frames.size()) + " frames");
}
BENCHMARK(CellsStep)
    ->ArgNames({"cells", "columns", "rows"})
    ->ArgsProduct({{0, 1, 2}, {80}, {25}})
    ->ArgsProduct({{0, 1, 2}, {200}, {60}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
