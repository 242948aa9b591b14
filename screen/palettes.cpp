// The colours behind the attributes: what each palette family's values look like, the palette a
// mode starts with on each adapter, and the two palette services (entries and mode 1's sets).
#include <array>
#include <cstdint>

#include "screen/failure.hpp"
#include "screen/machine.hpp"

namespace screen {

namespace {

constexpr uint8_t kFull = 42;    // a colour bit on its own
constexpr uint8_t kBright = 21;  // what the intensity bit (or a dim bit) adds
constexpr int kBrown = 6;        // the one colour number whose green is not 42·bit + 21·bright
constexpr uint8_t kGreyOn = 63;  // the foreground of mode 3

constexpr int32_t DacValue(Rgb colour) { return colour.r + 256 * colour.g + 65536 * colour.b; }

constexpr uint8_t Bit(int32_t value, int bit) { return static_cast<uint8_t>((value >> bit) & 1); }

// One of the sixteen colour numbers (bits blue, green, red, bright).
constexpr Rgb StandardColour(int32_t number) {
  const uint8_t bright = static_cast<uint8_t>(kBright * Bit(number, 3));
  Rgb colour{static_cast<uint8_t>(kFull * Bit(number, 2) + bright),
             static_cast<uint8_t>(kFull * Bit(number, 1) + bright),
             static_cast<uint8_t>(kFull * Bit(number, 0) + bright)};
  if ((number & 15) == kBrown) colour.g = kBright;
  return colour;
}

// A 64-colour value: bits 0-2 blue, green, red at full strength, bits 3-5 the same dim.
constexpr Rgb SixBitColour(int32_t value) {
  return {static_cast<uint8_t>(kFull * Bit(value, 2) + kBright * Bit(value, 5)),
          static_cast<uint8_t>(kFull * Bit(value, 1) + kBright * Bit(value, 4)),
          static_cast<uint8_t>(kFull * Bit(value, 0) + kBright * Bit(value, 3))};
}

// Mode 10's grey levels: 0 black, 1 dim, 2 bright.
constexpr Rgb MonochromeLevel(int32_t level) {
  constexpr std::array<uint8_t, 3> kLevels{0, kFull, 63};
  const uint8_t grey = kLevels[static_cast<std::size_t>(level)];
  return {grey, grey, grey};
}

// A mode 10 value v shows level v / 3 while blinking is on and v % 3 while it is off.
constexpr int32_t kMonochromeValues = 9;
constexpr int32_t MonochromeValue(int32_t onLevel, int32_t offLevel) {
  return onLevel * 3 + offLevel;
}

constexpr std::array<int32_t, 16> kMode9Defaults{0,  1,  2,  3,  4,  5,  20, 7,
                                                 56, 57, 58, 59, 60, 61, 62, 63};
constexpr std::array<int32_t, 4> kMode9On64KDefaults{0, 3, 5, 63};

// The 256-colour table's greys (entries 16-31).
constexpr std::array<uint8_t, 16> kGreys{0,  5,  8,  11, 14, 17, 20, 24,
                                         28, 32, 36, 40, 45, 50, 56, 63};

struct HueBlock {
  uint8_t high, low;
};
// The nine blocks of hues (entries 32-247), strong to weak.
constexpr std::array<HueBlock, 9> kHueBlocks{
    {{63, 0}, {63, 31}, {63, 45}, {28, 0}, {28, 14}, {28, 20}, {16, 0}, {16, 8}, {16, 11}}};
constexpr int kHueLegs = 6;
constexpr int kLegSteps = 4;

// Level `step` (0-4) of the five from low to high: evenly spaced, halves rounded down.
constexpr uint8_t HueLevel(HueBlock block, int step) {
  const int span = (block.high - block.low) * step;  // four times the exact offset
  return static_cast<uint8_t>(block.low + (2 * span + 3) / 8);
}

// Step `step` of leg `leg` round the hue circle, starting at blue: raise red (to magenta), lower
// blue (to red), raise green (to yellow), lower red (to green), raise blue (to cyan), lower green.
constexpr Rgb HueColour(HueBlock block, int leg, int step) {
  const uint8_t up = HueLevel(block, step);
  const uint8_t down = HueLevel(block, kLegSteps - step);
  const uint8_t hi = block.high, lo = block.low;
  switch (leg) {
    case 0: return {up, lo, hi};
    case 1: return {hi, lo, down};
    case 2: return {hi, up, lo};
    case 3: return {down, hi, lo};
    case 4: return {lo, hi, up};
    default: return {lo, down, hi};
  }
}

// The standard 256-colour table in DAC form.
constexpr std::array<int32_t, 256> BuildColourTable() {
  std::array<int32_t, 256> table{};
  std::size_t entry = 0;
  for (int32_t number = 0; number < 16; ++number) table[entry++] = DacValue(StandardColour(number));
  for (uint8_t grey : kGreys) table[entry++] = DacValue({grey, grey, grey});
  for (HueBlock block : kHueBlocks)
    for (int leg = 0; leg < kHueLegs; ++leg)
      for (int step = 0; step < kLegSteps; ++step)
        table[entry++] = DacValue(HueColour(block, leg, step));
  // The remaining entries (248-255) stay black.
  return table;
}

constexpr std::array<int32_t, 256> kColourTable = BuildColourTable();
static_assert(kColourTable[32] == 63 * 65536, "the hue blocks start at blue");
static_assert(kColourTable[247] == 11 + 256 * 12 + 65536 * 16, "the last hue is a weak blue");
static_assert(kColourTable[248] == 0 && kColourTable[255] == 0, "the table ends in black");

constexpr std::array<std::array<int32_t, 3>, 2> kColourSets{{{2, 4, 6}, {3, 5, 15}}};

// Whether `value` is one the family's palette registers take.
constexpr bool ValueInRange(PaletteFamily family, int32_t value) {
  switch (family) {
    case PaletteFamily::ColourNumber: return value >= 0 && value <= 15;
    case PaletteFamily::SixBit: return value >= 0 && value <= 63;
    case PaletteFamily::Monochrome: return value >= 0 && value < kMonochromeValues;
    case PaletteFamily::Dac: return value >= 0 && (value & ~0x3F3F3F) == 0;
    case PaletteFamily::None: return false;
  }
  return false;
}

}  // namespace

Rgb ColourOf(PaletteFamily family, int32_t value, bool blinkOff) {
  switch (family) {
    case PaletteFamily::ColourNumber: return StandardColour(value & 15);
    case PaletteFamily::SixBit: return SixBitColour(value & 63);
    case PaletteFamily::Dac:
      return {static_cast<uint8_t>(value & 63), static_cast<uint8_t>((value >> 8) & 63),
              static_cast<uint8_t>((value >> 16) & 63)};
    case PaletteFamily::Monochrome: {
      if (value < 0 || value >= kMonochromeValues) return {};
      return MonochromeLevel(blinkOff ? value % 3 : value / 3);
    }
    case PaletteFamily::None: return value == 0 ? Rgb{} : Rgb{kGreyOn, kGreyOn, kGreyOn};
  }
  return {};
}

std::array<int32_t, 256> DefaultPalette(int mode, Adapter adapter) {
  std::array<int32_t, 256> palette{};
  switch (mode) {
    case 0:
    case 7:
    case 8:
      for (int32_t number = 0; number < 16; ++number)
        palette[static_cast<std::size_t>(number)] = number;
      break;
    case 1: {
      const std::array<int32_t, 3> set = ColourSetValues(1);
      palette[1] = set[0];
      palette[2] = set[1];
      palette[3] = set[2];
      break;
    }
    case 2: palette[1] = 15; break;
    case 3: palette[1] = 1; break;
    case 9:
      if (AttributesOf(9, adapter) == 4) {
        for (std::size_t a = 0; a < kMode9On64KDefaults.size(); ++a)
          palette[a] = kMode9On64KDefaults[a];
      } else {
        for (std::size_t a = 0; a < kMode9Defaults.size(); ++a) palette[a] = kMode9Defaults[a];
      }
      break;
    case 10:
      palette[1] = MonochromeValue(1, 1);  // dim
      palette[2] = MonochromeValue(2, 0);  // blinking
      palette[3] = MonochromeValue(2, 2);  // bright
      break;
    case 11: palette[1] = DacValue({63, 63, 63}); break;
    case 12:
      for (int32_t number = 0; number < 16; ++number)
        palette[static_cast<std::size_t>(number)] = DacValue(StandardColour(number));
      break;
    case 13: palette = kColourTable; break;
    default: break;
  }
  return palette;
}

std::array<int32_t, 3> ColourSetValues(int set) {
  return kColourSets[static_cast<std::size_t>(set & 1)];
}

void SetPaletteEntry(int16_t attribute, int32_t colour) {
  Machine& machine = TheMachine();
  VideoState& video = machine.video;
  const int mode = video.mode;
  const PaletteFamily family = kModes[static_cast<std::size_t>(mode)].family;
  const bool refused =
      mode == 0 || attribute < 0 || attribute >= video.attributes ||
      family == PaletteFamily::None ||
      ((mode == 1 || mode == 2) && !Info(machine.config.adapter).paletteInModes1And2) ||
      !ValueInRange(family, colour);
  if (refused) Fail(kIllegalFunctionCall, "SetPaletteEntry");
  video.palette[static_cast<std::size_t>(attribute)] = colour;
  machine.paletteDirty = true;
  TraceEvent event = TraceEvent::Of(TraceEvent::Kind::Palette);
  event.attribute = attribute;
  event.colour = colour;
  EmitTrace(std::move(event));
  ChargeWork(Work::PaletteEntry);
}

void SelectColourSet(int16_t set) {
  Machine& machine = TheMachine();
  VideoState& video = machine.video;
  if (video.mode != 1) Fail(kIllegalFunctionCall, "SelectColourSet");
  const int chosen = set & 1;
  const std::array<int32_t, 3> values = ColourSetValues(chosen);
  for (std::size_t a = 0; a < values.size(); ++a) video.palette[a + 1] = values[a];
  video.colourSet = static_cast<int16_t>(chosen);
  machine.paletteDirty = true;
  TraceEvent event = TraceEvent::Of(TraceEvent::Kind::ColourSet);
  event.set = chosen;
  EmitTrace(std::move(event));
  ChargeWork(Work::ColourSet);
}

}  // namespace screen
