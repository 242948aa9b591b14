// The adapters' character cells: the cell of a character printed in each graphics mode, and the
// grid the machine lays over the mode's pixels in those cells, so that every row of characters
// lies within the picture.
#include <gtest/gtest.h>

#include "host/headless/headless.hpp"
#include "screen/adapters.hpp"
#include "screen/machine.hpp"
#include "screen/services.hpp"

namespace {

using screen::Adapter;

struct GridCase {
  Adapter adapter;
  int16_t mode;
  int16_t cellHeight;
  int16_t columns, rows;
};

class GraphicsGrid : public ::testing::TestWithParam<GridCase> {};

TEST_P(GraphicsGrid, LiesInTheModesCharacterCells) {
  const GridCase& c = GetParam();
  EXPECT_EQ(screen::GraphicsCellOf(c.mode), (screen::CharacterCell{8, c.cellHeight}));
  host::HeadlessHost host(0);
  screen::MachineConfig config;
  config.adapter = c.adapter;
  screen::PowerOn(config, host);
  screen::SetScreenMode(c.mode);
  const screen::Display display = screen::Snapshot();
  EXPECT_EQ(display.textColumns, c.columns);
  EXPECT_EQ(display.textRows, c.rows);
  EXPECT_LE(display.textRows * c.cellHeight, display.height);
  EXPECT_GT((display.textRows + 1) * c.cellHeight, display.height) << "a row more would fit";
}

INSTANTIATE_TEST_SUITE_P(
    Modes, GraphicsGrid,
    ::testing::Values(GridCase{Adapter::Vga, 1, 8, 40, 25}, GridCase{Adapter::Vga, 2, 8, 80, 25},
                      GridCase{Adapter::Hercules, 3, 14, 90, 24},  // 348 lines: 6 left over
                      GridCase{Adapter::Ega, 7, 8, 40, 25}, GridCase{Adapter::Ega, 8, 8, 80, 25},
                      GridCase{Adapter::Ega, 9, 14, 80, 25},
                      GridCase{Adapter::EgaMono, 10, 14, 80, 25},
                      GridCase{Adapter::Vga, 11, 16, 80, 30},
                      GridCase{Adapter::Vga, 12, 16, 80, 30},
                      GridCase{Adapter::Mcga, 13, 8, 40, 25}));

TEST(TextScanLines, FillTheTallScreensScanLines) {
  // 43 rows of 8 leave the last 6 of 350 lines blank; 50 rows of 8 fill 400.
  EXPECT_EQ(screen::TextScanLinesOf(Adapter::Ega, 43), 350);
  EXPECT_EQ(screen::TextScanLinesOf(Adapter::Vga, 43), 350);
  EXPECT_EQ(screen::TextScanLinesOf(Adapter::Vga, 50), 400);
  EXPECT_EQ(screen::TextScanLinesOf(Adapter::Ega, 25), 350);
  EXPECT_EQ(screen::TextScanLinesOf(Adapter::Cga, 25), 200);
  EXPECT_EQ(screen::TextScanLinesOf(Adapter::Hercules, 25), 350);
}

}  // namespace
