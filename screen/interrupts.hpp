// The software-interrupt call: register records in, the machine's handler for the interrupt
// (the mouse driver on 0x33, the system's vector read on 0x21), registers out. Also the
// segment:offset handles through which a handler reaches memory the program owns.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "screen/memory.hpp"

namespace screen {

// The registers an interrupt call loads and stores, in this order.
struct RegisterRecord {
  int16_t ax = 0, bx = 0, cx = 0, dx = 0, bp = 0, si = 0, di = 0, flags = 0;
  friend bool operator==(const RegisterRecord&, const RegisterRecord&) = default;
};

// The same followed by the two segment registers.
struct RegisterRecordX {
  int16_t ax = 0, bx = 0, cx = 0, dx = 0, bp = 0, si = 0, di = 0, flags = 0;
  int16_t ds = 0, es = 0;
  friend bool operator==(const RegisterRecordX&, const RegisterRecordX&) = default;
};

// The program's own data segment: what ds and es hold when a call asks to keep them (-1).
inline constexpr int16_t kProgramDataSegment = 0x1200;
// Where the vector of interrupt 0x33 points while a mouse driver is installed.
inline constexpr int16_t kMouseDriverSegment = 0x0C40;
inline constexpr int16_t kMouseDriverOffset = 0x0010;
// Where the system's own interrupt 0x21 lives.
inline constexpr int16_t kSystemSegment = 0x0070;
inline constexpr int16_t kSystemOffset = 0x0400;

// Loads the registers from `in`, raises software interrupt `number` on the machine and stores
// the registers as the handler left them in `out`. An interrupt without a handler returns the
// registers as sent. The call is a polling point: host input arrives before the handler runs.
void CallInterrupt(int16_t number, const RegisterRecord& in, RegisterRecord& out);
// The same with ds and es; -1 in either keeps the program's current segment.
void CallInterruptX(int16_t number, const RegisterRecordX& in, RegisterRecordX& out);

// A handler for one interrupt: it reads and changes the registers in place.
using InterruptHandler = std::function<void(RegisterRecordX& registers)>;
// Puts `handler` in place of the machine's own handler for `number` (a test's scripted
// driver); an empty handler gives the interrupt back to the machine.
void OverrideInterrupt(int16_t number, InterruptHandler handler);
// Removes every override.
void ClearInterruptOverrides();

// A segment:offset pair as the registers carry it.
struct FarAddress {
  int16_t segment = 0, offset = 0;
  friend bool operator==(const FarAddress&, const FarAddress&) = default;
};

// The address of element `element` of `block`, registering the block with the machine on first
// use (the same block keeps its segment, whatever it is re-sized to). Elements beyond the
// block's 64 KB window, or negative, give segment 0, which names no memory. The block must stay
// where it is until ForgetMemory.
FarAddress AddressOf(Array<int16_t>& block, int32_t element);
// Drops the block's registration; its addresses then name no memory.
void ForgetMemory(const Array<int16_t>& block);
// Copies bytes.size() bytes of program memory at segment:offset into `bytes` (little-endian
// within each int16 element). False, leaving `bytes` unchanged, when the address names no
// registered block or the bytes run past the block's current end.
bool ReadMemory(FarAddress address, std::span<uint8_t> bytes);
// Copies `bytes` into program memory at segment:offset. False, writing nothing, in the same
// cases as ReadMemory.
bool WriteMemory(FarAddress address, std::span<const uint8_t> bytes);

}  // namespace screen
