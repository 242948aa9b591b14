// The display adapters the machine can be fitted with, and what each mode needs of them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace screen {

// A character cell, in dots.
struct CharacterCell {
  int16_t width = 8, height = 16;
  friend constexpr bool operator==(const CharacterCell&, const CharacterCell&) = default;
};

enum class Adapter : uint8_t { Vga, Mcga, Ega, Ega64, Cga, EgaMono, Hercules, Mda };

struct AdapterInfo {
  Adapter adapter;
  std::string_view name;             // as the settings spell it
  std::array<bool, 14> acceptsMode;  // index: mode number; mode 0 (text) always true
  std::array<bool, 3> acceptsRows;   // 25, 43, 50 text rows
  bool paletteInModes1And2;          // programmable palette behind CGA-style modes
  int32_t videoMemory;               // bytes
  CharacterCell textCell;            // the 25-row text screen's cell, in the adapter's font
};

namespace detail {
constexpr std::array<bool, 14> Modes(std::initializer_list<int> modes) {
  std::array<bool, 14> accepted{};
  accepted[0] = true;
  for (int mode : modes) accepted[static_cast<std::size_t>(mode)] = true;
  return accepted;
}
}  // namespace detail

inline constexpr int32_t kKilobyte = 1024;

// clang-format off
inline constexpr std::array<AdapterInfo, 8> kAdapters{{
    {Adapter::Vga, "vga", detail::Modes({1, 2, 7, 8, 9, 11, 12, 13}), {true, true, true}, true,
     256 * kKilobyte, {9, 16}},
    {Adapter::Mcga, "mcga", detail::Modes({1, 2, 11, 13}), {true, false, false}, false,
     64 * kKilobyte, {8, 16}},
    {Adapter::Ega, "ega", detail::Modes({1, 2, 7, 8, 9}), {true, true, false}, true,
     256 * kKilobyte, {8, 14}},
    {Adapter::Ega64, "ega64", detail::Modes({1, 2, 7, 8, 9}), {true, true, false}, true,
     64 * kKilobyte, {8, 14}},
    {Adapter::Cga, "cga", detail::Modes({1, 2}), {true, false, false}, false, 16 * kKilobyte,
     {8, 8}},
    {Adapter::EgaMono, "egamono", detail::Modes({10}), {true, true, false}, false,
     256 * kKilobyte, {9, 14}},
    {Adapter::Hercules, "hercules", detail::Modes({3}), {true, false, false}, false,
     64 * kKilobyte, {9, 14}},
    {Adapter::Mda, "mda", detail::Modes({}), {true, false, false}, false, 4 * kKilobyte,
     {9, 14}},
}};
// clang-format on

constexpr const AdapterInfo& Info(Adapter adapter) {
  return kAdapters[static_cast<std::size_t>(adapter)];
}

// The adapter a settings name stands for, if any.
constexpr std::optional<Adapter> AdapterNamed(std::string_view name) {
  for (const AdapterInfo& info : kAdapters)
    if (info.name == name) return info.adapter;
  return std::nullopt;
}

// Whether the adapter shows a text screen of `rows` rows (25, 43 or 50).
constexpr bool AcceptsTextRows(Adapter adapter, int rows) {
  const AdapterInfo& info = Info(adapter);
  return (rows == 25 && info.acceptsRows[0]) || (rows == 43 && info.acceptsRows[1]) ||
         (rows == 50 && info.acceptsRows[2]);
}

// The text screens of more rows, alike on every adapter that shows them: the 8-dot font in
// the scan lines of the 350- and the 400-line screens (43 rows of 8 leave the last 6 of 350
// blank; 50 rows keep VGA's ninth column).
struct TallTextScreen {
  int16_t rows;
  CharacterCell cell;
  int16_t scanLines;
};
inline constexpr std::array<TallTextScreen, 2> kTallTextScreens{
    {{43, {8, 8}, 350}, {50, {9, 8}, 400}}};

// The character cell of the text screen with `rows` rows on `adapter`.
constexpr CharacterCell TextCellOf(Adapter adapter, int rows) {
  for (const TallTextScreen& tall : kTallTextScreens)
    if (tall.rows == rows) return tall.cell;
  return Info(adapter).textCell;
}

// The scan lines the text screen with `rows` rows spans on `adapter`.
constexpr int TextScanLinesOf(Adapter adapter, int rows) {
  for (const TallTextScreen& tall : kTallTextScreens)
    if (tall.rows == rows) return tall.scanLines;
  return rows * Info(adapter).textCell.height;
}

// The family of colour values a mode's palette takes.
enum class PaletteFamily : uint8_t {
  None,          // mode 3: fixed black and one foreground
  ColourNumber,  // 0-15, bits blue, green, red, bright (modes 1, 2, 7, 8)
  SixBit,        // 0-63, bits blue, green, red, then the same dim (mode 9)
  Monochrome,    // 0-8 (mode 10)
  Dac,           // red + 256 green + 65536 blue, 0-63 each (modes 11, 12, 13)
};

struct ModeInfo {
  int16_t width, height;  // pixels; 0 for text
  int16_t attributes;     // attributes on screen at once
  PaletteFamily family;
  int32_t pageBytes;        // video memory one page takes
  int16_t characterHeight;  // rows of a character printed on the mode's pixels (0 for text)
};

// Per graphics mode (index: mode number); modes 4-6 do not exist and are all zero.
inline constexpr std::array<ModeInfo, 14> kModes{{
    {0, 0, 16, PaletteFamily::ColourNumber, 4 * kKilobyte, 0},  // 0: text
    {320, 200, 4, PaletteFamily::ColourNumber, 16 * kKilobyte, 8},
    {640, 200, 2, PaletteFamily::ColourNumber, 16 * kKilobyte, 8},
    {720, 348, 2, PaletteFamily::None, 32 * kKilobyte, 14},
    {},
    {},
    {},
    {320, 200, 16, PaletteFamily::ColourNumber, 32 * kKilobyte, 8},
    {640, 200, 16, PaletteFamily::ColourNumber, 64 * kKilobyte, 8},
    {640, 350, 16, PaletteFamily::SixBit, 112 * kKilobyte, 14},
    {640, 350, 4, PaletteFamily::Monochrome, 56 * kKilobyte, 14},
    {640, 480, 2, PaletteFamily::Dac, 38 * kKilobyte, 16},
    {640, 480, 16, PaletteFamily::Dac, 150 * kKilobyte, 16},
    {320, 200, 256, PaletteFamily::Dac, 64 * kKilobyte, 8},
}};

constexpr bool ModeExists(int mode) {
  return mode >= 0 && mode < static_cast<int>(kModes.size()) &&
         (mode == 0 || kModes[static_cast<std::size_t>(mode)].width > 0);
}

inline constexpr int16_t kCharacterWidth = 8;  // dots of a character printed in graphics modes

// The cell of a character printed in graphics mode `mode`: the machine lays its character grid
// over the pixels in these cells, and the pictures draw the characters in them.
constexpr CharacterCell GraphicsCellOf(int mode) {
  return {kCharacterWidth, kModes[static_cast<std::size_t>(mode)].characterHeight};
}

// Attributes a mode shows on this adapter (mode 9 on a 64 KB adapter shows four).
constexpr int16_t AttributesOf(int mode, Adapter adapter) {
  if (mode == 9 && Info(adapter).videoMemory < 128 * kKilobyte) return 4;
  return kModes[static_cast<std::size_t>(mode)].attributes;
}

// Pages the adapter holds in a mode it accepts (at least one).
constexpr int PagesOf(int mode, Adapter adapter) {
  const int32_t memory = Info(adapter).videoMemory;
  const int32_t page = kModes[static_cast<std::size_t>(mode)].pageBytes;
  const int pages = static_cast<int>(memory / page);
  return pages < 1 ? 1 : pages;
}

}  // namespace screen
