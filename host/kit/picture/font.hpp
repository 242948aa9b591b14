// The console fonts the text screen is drawn with: PSF images (version 1 or 2) read with their
// unicode table, and the machine's 256 text bytes (code page 437) mapped to glyphs through it. The
// three fonts the screens use are compiled into the programs.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/kit/result.hpp"
#include "screen/adapters.hpp"

namespace host {

// A PSF font as stored: `glyphCount` bitmaps of `height` rows, each row `RowBytes()` bytes with
// the leftmost pixel in the high bit, and the code points each glyph stands for.
struct PsfFont {
  int width = 8, height = 16;
  int glyphCount = 0;
  std::vector<uint8_t> bitmaps;                        // glyphCount * height * RowBytes()
  std::unordered_map<char32_t, int> glyphOfCodePoint;  // from the unicode table (may be empty)

  int RowBytes() const { return (width + 7) / 8; }
  // Whether pixel (x, y) of glyph `glyph` is set; false outside the glyph.
  bool Pixel(int glyph, int x, int y) const;
};

// Parses a PSF font image already decompressed (version 1 or 2). Returns an error line instead
// when the bytes are not a font.
Result<PsfFont> ParsePsf(std::span<const uint8_t> bytes);

// The machine's character set in one cell height: 256 glyphs of 8 columns, row by row, one byte a
// row with the leftmost pixel in bit 7.
struct TextFont {
  int height = 16;
  std::vector<uint8_t> rows;  // 256 * height

  // The rows of the glyph for text byte `character`.
  std::span<const uint8_t> Glyph(uint8_t character) const {
    return std::span<const uint8_t>(rows).subspan(static_cast<std::size_t>(character) * height,
                                                  static_cast<std::size_t>(height));
  }
  // Whether pixel (x, y) of `character` is set in a cell `cellWidth` (8 or 9) wide: the ninth
  // column is blank except for the line-drawing characters 0xC0-0xDF, which repeat column eight.
  bool Pixel(uint8_t character, int x, int y, int cellWidth = 8) const;
};

// Maps every text byte to its glyph in `font` through the unicode table (a byte whose character
// the font lacks shows the font's replacement glyph, or stays blank).
TextFont MapCp437(const PsfFont& font);

// The machine's character set for cell height 8, 14 or 16 from the console fonts compiled in;
// another height is refused with the ones that exist.
Result<TextFont> LoadTextFont(int height);

// The machine's character set in the three cell heights its screens use.
struct ConsoleFonts {
  TextFont rows8, rows14, rows16;
  // The set for cells `height` rows high (8, 14 or 16; others take the nearest smaller one).
  const TextFont& OfHeight(int height) const;
};

// The three heights from the console fonts compiled in.
Result<ConsoleFonts> LoadConsoleFonts();

}  // namespace host
