// The MOUSE module: routines over the mouse driver reached by software interrupt 0x33. Every
// routine hands its results back through its parameters; none returns a value. Coordinates
// go as (row, column), and with inCells non-zero as 1-based text cells of 8 by 8 pixels.
#pragma once

#include <cstdint>
#include <string>

#include "screen/interrupts.hpp"
#include "screen/memory.hpp"

namespace mouse {

// The module's state. The register records keep what earlier calls left in them: each routine
// sets only the function number and the inputs its function uses.
inline screen::RegisterRecord mouseIn, mouseOut;
inline screen::RegisterRecordX mouseInX, mouseOutX;
inline int16_t cursorShown = 0;  // 1 when this module last told the driver to show the pointer
inline int16_t heldButtons = 0;  // button bits of the latest poll that found any button down
inline screen::Array<int16_t> saveAreaA, saveAreaB;  // driver state saved by requests 2 and 4

// Puts the module's state (register records, cursorShown, heldButtons, save areas) back to its
// start values.
void ResetMouseModule();

// Completed clicks: each 1 when the buttons seen down at the latest earlier poll are all up now.
void ReadMouseClicks(int16_t& left, int16_t& middle, int16_t& right);
// The text-mode pointer: a character in colours; refused when background > 7, foreground > 15
// or character > 255.
void SetMouseTextCursor(int16_t foreground, int16_t background, int16_t character);
// An area where the driver hides the pointer; cursorShown becomes 0.
void SetMouseExclusionArea(int16_t top, int16_t left, int16_t bottom, int16_t right,
                           int16_t inCells);
// The area the pointer may move in: the vertical range first, then the horizontal one.
void SetMouseLimits(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t inCells);
// Moves the pointer.
void SetMousePosition(int16_t row, int16_t column, int16_t inCells);
// The pointer's place.
void ReadMousePosition(int16_t& row, int16_t& column, int16_t inCells);
// 0 reset, 1 software reset (request becomes the number of buttons); 2/3 save/restore the
// driver's state in saveAreaA, 4/5 the same in saveAreaB; anything else does nothing.
void MouseDriverControl(int16_t& request);
// The buttons down now, each 1 or 0.
void ReadMouseButtons(int16_t& left, int16_t& middle, int16_t& right);
// 1 when interrupt 0x33's vector has a non-zero segment (the driver is then enabled), else 0.
void MouseDriverPresent(int16_t& present);
// The driver's version as text, e.g. "8.05".
void MouseVersionText(std::string& text);
// 1 shows the pointer, 0 hides it, each only when this module's last word was the other.
void ShowMouseCursor(int16_t show);

}  // namespace mouse
