// The software-interrupt call over the machine's handlers, and the registry of program memory
// that handlers reach through segment:offset addresses.
#include "screen/interrupts.hpp"

#include <algorithm>
#include <map>
#include <vector>

#include "screen/machine.hpp"

namespace screen {

namespace {

constexpr int16_t kMouseInterrupt = 0x33;
constexpr int16_t kSystemInterrupt = 0x21;
constexpr int kGetVector = 0x35;

// Registered blocks get segments from here on; each segment names one block, whose first 64 KB
// its offsets reach.
constexpr int kFirstMemorySegment = 0x2000;
constexpr int kSegmentSpacing = 0x0100;
// This works out to 0x6000 / 0x100 = 96 blocks, in segments 0x2000 to 0x7F00. Stopping below
// 0x8000 keeps each segment positive as an int16_t.
constexpr int kMaxBlocks = (0x8000 - kFirstMemorySegment) / kSegmentSpacing;
constexpr int32_t kWindowElements = 0x8000;  // int16 elements a 64 KB window holds

// The map lives outside Machine, so PowerOn leaves overrides in place; they last until replaced,
// erased or cleared.
std::map<int16_t, InterruptHandler>& Overrides() {
  static std::map<int16_t, InterruptHandler> overrides;
  return overrides;
}

// The pointer is not owning: the entry identifies an Array object by its address, and the size is
// asked of that object at each access.
struct MemoryBlock {
  Array<int16_t>* block = nullptr;
  int16_t segment = 0;
};

std::vector<MemoryBlock>& Blocks() {
  static std::vector<MemoryBlock> blocks;
  return blocks;
}

// An override makes its interrupt count as answered even on a machine without a mouse driver, so a
// scripted driver on 0x33 is also found through the vector read.
bool Answered(int16_t number) {
  if (Overrides().contains(number)) return true;
  if (number == kMouseInterrupt) return TheMachine().mouse.installed;
  return number == kSystemInterrupt;
}

// Interrupt 0x21: only the vector read (ah = 0x35, al = the interrupt) is answered.
void SystemInterrupt(RegisterRecordX& registers) {
  // Going through unsigned keeps the sign bit out of the shift. For ax = 0x3533 the high byte is
  // 0x35 and the low byte asks for vector 0x33.
  const auto ax = static_cast<uint16_t>(registers.ax);
  if ((ax >> 8) != kGetVector) return;
  const auto number = static_cast<int16_t>(ax & 0xFF);
  // Stays 0:0 unless a branch below fills it, which is how a program sees that no mouse driver is
  // present.
  FarAddress vector;
  if (number == kMouseInterrupt && Answered(number))
    vector = {kMouseDriverSegment, kMouseDriverOffset};
  else if (number == kSystemInterrupt) vector = {kSystemSegment, kSystemOffset};
  registers.es = vector.segment;
  registers.bx = vector.offset;
}

void Dispatch(int16_t number, RegisterRecordX& registers) {
  // Polling first means that a Quit event throws ProgramEnd here, before the handler runs and
  // before the caller's output record is written.
  PollHost(PollKind::Other);
  if (auto found = Overrides().find(number); found != Overrides().end()) {
    found->second(registers);
    return;
  }
  if (number == kMouseInterrupt) {
    MouseDriver& driver = TheMachine().mouse;
    if (driver.installed) MouseInterrupt(driver, registers);
  } else if (number == kSystemInterrupt) {
    SystemInterrupt(registers);
  }
}

const MemoryBlock* BlockAt(int16_t segment) {
  for (const MemoryBlock& entry : Blocks())
    if (entry.segment == segment) return &entry;
  return nullptr;
}

// Where `count` bytes at `address` start in the block (in bytes), if they lie inside it.
bool Locate(FarAddress address, std::size_t count, const MemoryBlock*& entry, std::size_t& start) {
  // The segment alone selects the block; the offset is then read as unsigned, so a stored -32768
  // means byte 32768.
  entry = BlockAt(address.segment);
  if (entry == nullptr) return false;
  start = static_cast<uint16_t>(address.offset);
  const std::size_t size = static_cast<std::size_t>(entry->block->Size()) * 2;
  // Testing start first keeps the subtraction from wrapping below zero. In a block of 10 elements
  // (20 bytes), 2 bytes at 18 fit and 3 do not; zero bytes at 20 still succeed.
  return start <= size && count <= size - start;
}

}  // namespace

void CallInterrupt(int16_t number, const RegisterRecord& in, RegisterRecord& out) {
  // The short record has no segment registers, so the handler gets the program's segment in both,
  // and whatever it leaves there is dropped on the way out.
  RegisterRecordX registers{in.ax,
                            in.bx,
                            in.cx,
                            in.dx,
                            in.bp,
                            in.si,
                            in.di,
                            in.flags,
                            kProgramDataSegment,
                            kProgramDataSegment};
  Dispatch(number, registers);
  out = {registers.ax, registers.bx, registers.cx, registers.dx,
         registers.bp, registers.si, registers.di, registers.flags};
}

void CallInterruptX(int16_t number, const RegisterRecordX& in, RegisterRecordX& out) {
  // Working on a copy lets `in` and `out` be the same record. A -1 segment is replaced in the
  // copy, so `out` reports the actual segment rather than -1.
  RegisterRecordX registers = in;
  if (registers.ds == -1) registers.ds = kProgramDataSegment;
  if (registers.es == -1) registers.es = kProgramDataSegment;
  Dispatch(number, registers);
  out = registers;
}

void OverrideInterrupt(int16_t number, InterruptHandler handler) {
  if (handler) Overrides()[number] = std::move(handler);
  else Overrides().erase(number);
}

void ClearInterruptOverrides() { Overrides().clear(); }

FarAddress AddressOf(Array<int16_t>& block, int32_t element) {
  if (element < 0 || element >= kWindowElements) return {};
  std::vector<MemoryBlock>& blocks = Blocks();
  // The match is on the object's address, not its contents, which is why re-sizing an array keeps
  // its segment.
  auto found = std::find_if(blocks.begin(), blocks.end(),
                            [&](const MemoryBlock& entry) { return entry.block == &block; });
  if (found == blocks.end()) {
    // Takes the lowest free segment, so one released by ForgetMemory is handed out again; an old
    // address kept past that point may then name a different block.
    int segment = kFirstMemorySegment;
    while (BlockAt(static_cast<int16_t>(segment)) != nullptr) segment += kSegmentSpacing;
    if (segment >= kFirstMemorySegment + kMaxBlocks * kSegmentSpacing) return {};
    blocks.push_back({&block, static_cast<int16_t>(segment)});
    // push_back may move the vector's storage, so the iterator from the search has to be set anew.
    found = blocks.end() - 1;
  }
  // Element 0x4000 gives byte offset 0x8000, stored as -32768 and turned back by Locate. The
  // element is not compared with the block's present size here; ReadMemory and WriteMemory do
  // that.
  return {found->segment, static_cast<int16_t>(static_cast<uint16_t>(element * 2))};
}

// Array's destructor does not call this, so the owner must do so before the array goes away. A
// block that was not registered is ignored.
void ForgetMemory(const Array<int16_t>& block) {
  std::erase_if(Blocks(), [&](const MemoryBlock& entry) { return entry.block == &block; });
}

bool ReadMemory(FarAddress address, std::span<uint8_t> bytes) {
  const MemoryBlock* entry = nullptr;
  std::size_t start = 0;
  if (!Locate(address, bytes.size(), entry, start)) return false;
  const Array<int16_t>& block = *entry->block;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const std::size_t at = start + i;
    // Even byte positions take the low half of the element and odd ones the high half: 0x1234
    // reads as 0x34, then 0x12.
    const auto word = static_cast<uint16_t>(block[static_cast<int32_t>(at / 2)]);
    bytes[i] = static_cast<uint8_t>(at % 2 == 0 ? word & 0xFF : word >> 8);
  }
  return true;
}

bool WriteMemory(FarAddress address, std::span<const uint8_t> bytes) {
  const MemoryBlock* entry = nullptr;
  std::size_t start = 0;
  if (!Locate(address, bytes.size(), entry, start)) return false;
  Array<int16_t>& block = *entry->block;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const std::size_t at = start + i;
    const int32_t index = static_cast<int32_t>(at / 2);
    const auto word = static_cast<uint16_t>(block[index]);
    // Only the addressed half changes, so a write may start or end in the middle of an element:
    // 0xAB at the odd byte of 0x1234 gives 0xAB34.
    const auto updated = static_cast<uint16_t>(at % 2 == 0 ? (word & 0xFF00) | bytes[i]
                                                           : (word & 0x00FF) | (bytes[i] << 8));
    block[index] = static_cast<int16_t>(updated);
  }
  return true;
}

}  // namespace screen
