// The services the program asks of its platform: graphics, text, keyboard, clock, random numbers,
// program end. Each fails with a numbered Failure (failure.hpp) when the display refuses it; a
// failed call changes nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "screen/pace.hpp"

namespace screen {

// A point in world coordinates (or in pixels while no world window is set).
struct WorldPoint {
  float x = 0, y = 0;
};

enum class Axis : uint8_t { X, Y };

// --- Graphics screen -------------------------------------------------------------------------

// Switches to `mode` (0 is text) drawing on `activePage`; clears, drops the world window, loads
// the mode's default palette. Fails for a mode the adapter lacks or a page beyond its memory.
void SetScreenMode(int16_t mode, int16_t activePage = 0);
// Mode 1: bit 0 of `set` picks colour set 0 (green, red, brown) or 1 (cyan, magenta, white).
void SelectColourSet(int16_t set);
// Gives `attribute` the display colour `colour`; pixels already drawn in it change at once.
void SetPaletteEntry(int16_t attribute, int32_t colour);
// Maps the world rectangle onto the whole screen, y upward. Fails when x1 = x2 or y1 = y2.
void SetWorldWindow(float x1, float y1, float x2, float y2);
// Draws a solid one-pixel line including both ends, clipped; the pen moves to `to`.
void DrawLine(WorldPoint from, WorldPoint to, int16_t attribute);
// The same from the pen.
void DrawLine(WorldPoint to, int16_t attribute);
// Sets one pixel (clipped); the pen moves there.
void SetPixel(WorldPoint point, int16_t attribute);
// Fills from the pen up to pixels of `border`, breadth first by spans. Fails 7 when its queue is
// full.
void FloodFill(int16_t fill, int16_t border);
// The attribute at a world point, -1 off the screen.
int16_t ReadPixel(float x, float y);
// A world coordinate as a whole pixel column (X) or row (Y), rounded ties to even.
float WorldToPixel(float value, Axis axis);
// A pixel column or row (rounded first) as a world coordinate.
float PixelToWorld(float value, Axis axis);

// --- Text screen ------------------------------------------------------------------------------

// Text mode: columns 40 or 80, rows 25, 43 (EGA class) or 50 (VGA); -1 keeps a value. Clears.
void SetTextSize(int16_t columns, int16_t rows);
// Places the cursor, 1-based; fails for 0 or beyond the current rows or columns.
void MoveCursor(int16_t row, int16_t column);
// 0-15 the sixteen text colours, 16-31 the same blinking (in graphics modes: an attribute).
void SetTextColour(int16_t foreground);
// Writes at the cursor, which advances; a line end moves it to column 1 of the next row.
void PrintText(std::string_view text, bool lineEnd = false);
// Writes a sign place (blank or "-"), the digits and one blank.
void PrintNumber(int16_t number, bool lineEnd = false);
// Writes `number` through a picture; the program uses " ###" (a blank, three right-aligned places).
void PrintFormatted(int16_t number, std::string_view picture);

// --- Keyboard, clock, random numbers, end ------------------------------------------------------

// The pending key, removed from the buffer: one character, or a zero byte and the scan code;
// "" when none is pending. Never waits.
std::string ReadKey();
// Seconds since midnight, in hundredths, advancing once per clock tick; 0 again at midnight.
float ClockSeconds();
// A uniform value in [0, 1).
float RandomFraction();
// Restarts the random sequence from `seed`; the same seed gives the same sequence.
void SeedRandom(double seed);
// Ends the program with exit status 0, restoring the start-up display first.
[[noreturn]] void EndProgram();

// --- The period's pace -------------------------------------------------------------------------

// Charges `count` units of `work` that native code did in the period machine's stead. Once the
// charged time crosses a clock tick, the display is presented and the host's time catches up
// (input is taken meanwhile; a request to stop ends the program here).
void ChargeWork(Work work, int32_t count = 1);

}  // namespace screen
