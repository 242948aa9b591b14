// The status line in the lower right corner of the text screen.
#pragma once

#include <cstdint>
#include <string_view>

namespace driver {

// Row 24 from column 60: the phase, then a blinking " . . .".
void ShowStatus(std::string_view message);
// Row 23 from column 60: "Tile " and two numbers; left blank when either is below 1.
void ShowTileNumbers(int16_t first, int16_t second);

}  // namespace driver
