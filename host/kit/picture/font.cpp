// Parsing PSF console fonts, mapping the machine's code page 437 text bytes to their glyphs, and
// the compiled-in console fonts in the three cell heights.
#include "host/kit/picture/font.hpp"

#include <cstring>

#include "host/kit/input/utf8.hpp"
#include "host/kit/picture/cp437.hpp"
#include "host/kit/picture/embedded_fonts.hpp"

namespace host {

namespace {

// Turns the embedded PSF files into fonts indexed by the machine's text bytes. ParsePsf picks a
// parser by the leading magic bytes; the parser checks sizes, copies the bitmaps and reads the
// optional table from code points to glyphs. MapCp437 then resolves each byte to a glyph and
// stores it as one byte per pixel row, so that drawing needs no lookup by code point. Failures
// travel up as Error results, and LoadConsoleFonts gives either all three heights or none.
constexpr uint8_t kPsf1Magic[] = {0x36, 0x04};
constexpr uint8_t kPsf2Magic[] = {0x72, 0xB5, 0x4A, 0x86};
constexpr uint8_t kPsf1Has512 = 0x01, kPsf1HasTable = 0x02;
constexpr uint32_t kPsf2HasTable = 0x01;

// Least significant byte first, whatever the host's own order: 10 01 00 00 in hex gives 0x110. The
// caller must have checked that four bytes exist from `at` on.
uint32_t Little32(std::span<const uint8_t> bytes, std::size_t at) {
  return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
         static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

// Records the first glyph for each code point (a later glyph for the same character is a variant).
void Map(PsfFont& font, char32_t codePoint, int glyph) {
  // emplace leaves an existing entry alone, which is what makes the first glyph win.
  font.glyphOfCodePoint.emplace(codePoint, glyph);
}

// Version 1 table: per glyph, 16-bit code points up to 0xFFFF; 0xFFFE starts sequences, skipped.
void ReadPsf1Table(PsfFont& font, std::span<const uint8_t> table) {
  std::size_t at = 0;
  // A table that ends early just leaves the remaining glyphs without code points; an odd last byte
  // is ignored.
  for (int glyph = 0; glyph < font.glyphCount && at + 1 < table.size(); ++glyph) {
    bool inSequence = false;
    while (at + 1 < table.size()) {
      const auto unit = static_cast<char16_t>(table[at] | table[at + 1] << 8);
      at += 2;
      if (unit == 0xFFFF) break;
      // Once a sequence starts, the rest of this glyph's entries are passed over until 0xFFFF; the
      // next glyph starts afresh.
      if (unit == 0xFFFE) inSequence = true;
      else if (!inSequence) Map(font, unit, glyph);
    }
  }
}

// Version 2 table: per glyph, UTF-8 characters up to 0xFF; 0xFE starts sequences, skipped.
void ReadPsf2Table(PsfFont& font, std::span<const uint8_t> table) {
  const std::string_view text(reinterpret_cast<const char*>(table.data()), table.size());
  std::size_t at = 0;
  for (int glyph = 0; glyph < font.glyphCount && at < table.size(); ++glyph) {
    bool inSequence = false;
    while (at < table.size()) {
      const uint8_t byte = table[at];
      // Neither 0xFF nor 0xFE can occur in UTF-8, so both can be tested before decoding.
      if (byte == 0xFF) {
        ++at;
        break;
      }
      if (byte == 0xFE) {
        inSequence = true;
        ++at;
        continue;
      }
      const Utf8Character character = DecodeUtf8(text.substr(at));  // malformed: skipped
      // Characters inside a sequence are decoded too, only to step over them. The loop relies on a
      // length of at least 1 to move on.
      at += character.length;
      if (character.status == Utf8Character::Status::Complete && !inSequence)
        Map(font, character.codePoint, glyph);
    }
  }
}

Result<PsfFont> ParsePsf1(std::span<const uint8_t> bytes) {
  if (bytes.size() < 4) return Error{"the font's header is cut short"};
  PsfFont font;
  const uint8_t mode = bytes[2];
  font.width = 8;
  font.height = bytes[3];
  font.glyphCount = (mode & kPsf1Has512) != 0 ? 512 : 256;
  // Rows are one byte wide in this version: 256 glyphs of 16 rows take 4096 bytes, so the table
  // would start at byte 4100.
  const std::size_t glyphBytes = static_cast<std::size_t>(font.glyphCount) * font.height;
  if (font.height == 0 || bytes.size() < 4 + glyphBytes)
    return Error{"the font's glyphs are cut short"};
  font.bitmaps.assign(bytes.begin() + 4,
                      bytes.begin() + 4 + static_cast<std::ptrdiff_t>(glyphBytes));
  if ((mode & kPsf1HasTable) != 0) ReadPsf1Table(font, bytes.subspan(4 + glyphBytes));
  return font;
}

Result<PsfFont> ParsePsf2(std::span<const uint8_t> bytes) {
  if (bytes.size() < 32) return Error{"the font's header is cut short"};
  const uint32_t headerSize = Little32(bytes, 8), flags = Little32(bytes, 12);
  const uint32_t length = Little32(bytes, 16), charSize = Little32(bytes, 20);
  const uint32_t height = Little32(bytes, 24), width = Little32(bytes, 28);
  // The limits are tested before charSize, so the product cannot wrap. Rows are padded to whole
  // bytes: a glyph 9 wide and 16 high must have 16 * 2 = 32 bytes.
  if (width == 0 || height == 0 || width > 64 || height > 64 || length == 0 || length > 65536 ||
      charSize != height * ((width + 7) / 8) || headerSize < 32)
    return Error{"the font's header describes no usable glyphs"};
  const std::size_t glyphBytes = static_cast<std::size_t>(length) * charSize;
  // The first test keeps the subtraction from wrapping below zero. Glyphs start at headerSize,
  // which may exceed the 32 bytes read here.
  if (bytes.size() < headerSize || bytes.size() - headerSize < glyphBytes)
    return Error{"the font's glyphs are cut short"};
  PsfFont font;
  font.width = static_cast<int>(width);
  font.height = static_cast<int>(height);
  font.glyphCount = static_cast<int>(length);
  const auto first = bytes.begin() + headerSize;
  font.bitmaps.assign(first, first + static_cast<std::ptrdiff_t>(glyphBytes));
  if ((flags & kPsf2HasTable) != 0) ReadPsf2Table(font, bytes.subspan(headerSize + glyphBytes));
  return font;
}

// Glyph index of the first of `codePoints` the font has.
std::optional<int> GlyphOf(const PsfFont& font, std::initializer_list<char32_t> codePoints) {
  // The order of the list is the order of preference.
  for (char32_t codePoint : codePoints)
    if (auto found = font.glyphOfCodePoint.find(codePoint); found != font.glyphOfCodePoint.end())
      return found->second;
  return std::nullopt;
}

}  // namespace

bool PsfFont::Pixel(int glyph, int x, int y) const {
  if (glyph < 0 || glyph >= glyphCount || x < 0 || x >= width || y < 0 || y >= height) return false;
  const std::size_t row = (static_cast<std::size_t>(glyph) * height + y) * RowBytes();
  // The highest bit is the leftmost pixel: x = 9 is mask 0x40 in the row's second byte.
  return (bitmaps[row + static_cast<std::size_t>(x / 8)] & (0x80 >> (x % 8))) != 0;
}

Result<PsfFont> ParsePsf(std::span<const uint8_t> bytes) {
  if (bytes.size() >= 2 && bytes[0] == kPsf1Magic[0] && bytes[1] == kPsf1Magic[1])
    return ParsePsf1(bytes);
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), kPsf2Magic, 4) == 0) return ParsePsf2(bytes);
  return Error{"it is not a PSF console font"};
}

bool TextFont::Pixel(uint8_t character, int x, int y, int cellWidth) const {
  if (y < 0 || y >= height || x < 0 || x >= cellWidth) return false;
  // Glyph rows hold eight columns. In a wider cell, characters 0xC0 to 0xDF repeat column 7 in the
  // ninth, so that line-drawing characters join their neighbours; the others leave it blank.
  if (x >= 8) {
    if (x > 8 || character < 0xC0 || character > 0xDF) return false;
    x = 7;
  }
  return (Glyph(character)[static_cast<std::size_t>(y)] & (0x80 >> x)) != 0;
}

namespace {

// The block elements are plain geometry: drawn when the font lacks them (the row of a cell
// `height` high, or nothing for other bytes).
std::optional<uint8_t> BlockRow(uint8_t character, int y, int height) {
  // Whether there is a value depends on the character alone, so a caller can probe with row 0. At
  // height 14 the halves are rows 0-6 and 7-13.
  switch (character) {
    case 0xB0: return static_cast<uint8_t>(y % 2 == 0 ? 0x88 : 0x22);       // light shade
    case 0xB1: return static_cast<uint8_t>(y % 2 == 0 ? 0xAA : 0x55);       // medium shade
    case 0xB2: return static_cast<uint8_t>(y % 2 == 0 ? 0x77 : 0xDD);       // dark shade
    case 0xDB: return uint8_t{0xFF};                                        // full block
    case 0xDC: return static_cast<uint8_t>(y >= height / 2 ? 0xFF : 0x00);  // lower half
    case 0xDD: return uint8_t{0xF0};                                        // left half
    case 0xDE: return uint8_t{0x0F};                                        // right half
    case 0xDF: return static_cast<uint8_t>(y < height / 2 ? 0xFF : 0x00);   // upper half
    default: return std::nullopt;
  }
}

// Characters a font may have under a neighbouring code point instead.
std::optional<int> StandIn(const PsfFont& font, char32_t codePoint) {
  switch (codePoint) {
    case 0x00A0: return GlyphOf(font, {U' '});    // no-break space
    case 0x2219: return GlyphOf(font, {0x00B7});  // bullet operator: middle dot
    case 0x03B2: return GlyphOf(font, {0x00DF});  // beta: sharp s
    case 0x03BC: return GlyphOf(font, {0x00B5});  // mu: micro sign
    default: return std::nullopt;
  }
}

}  // namespace

TextFont MapCp437(const PsfFont& font) {
  TextFont text;
  text.height = font.height;
  // Rows start blank, and character 0 stays so because the loop begins at 1.
  text.rows.assign(static_cast<std::size_t>(256 * font.height), 0);
  const std::optional<int> replacement = GlyphOf(font, {0xFFFD, U'?'});
  for (int byte = 1; byte < 256; ++byte) {
    const auto character = static_cast<uint8_t>(byte);
    const char32_t codePoint = Cp437Glyph(character);
    // Without a table the byte itself is the glyph index, and none of the fallbacks below apply.
    std::optional<int> glyph =
        font.glyphOfCodePoint.empty() ? std::optional<int>(byte) : GlyphOf(font, {codePoint});
    if (!glyph) glyph = StandIn(font, codePoint);
    if (!glyph && BlockRow(character, 0, font.height)) {
      for (int y = 0; y < font.height; ++y)
        text.rows[static_cast<std::size_t>(byte * font.height + y)] =
            *BlockRow(character, y, font.height);
      continue;
    }
    // The replacement comes last; any earlier it would hide the drawn blocks.
    if (!glyph) glyph = replacement;
    // A font without a table may have fewer than 256 glyphs; bytes beyond them stay blank.
    if (!glyph || *glyph >= font.glyphCount) continue;
    for (int y = 0; y < font.height; ++y) {
      uint8_t row = 0;
      // Columns past the eighth are dropped, and a narrower font leaves the right-hand bits clear.
      for (int x = 0; x < 8 && x < font.width; ++x)
        if (font.Pixel(*glyph, x, y)) row = static_cast<uint8_t>(row | (0x80 >> x));
      text.rows[static_cast<std::size_t>(byte * font.height + y)] = row;
    }
  }
  return text;
}

const TextFont& ConsoleFonts::OfHeight(int height) const {
  // Heights in between take the next smaller font: 15 gives the 14-row one, 10 the 8-row one.
  if (height >= 16) return rows16;
  if (height >= 14) return rows14;
  return rows8;
}

Result<TextFont> LoadTextFont(int height) {
  if (height != 8 && height != 14 && height != 16)
    return Error{"there is no console font with cells " + std::to_string(height) +
                 " rows high (8, 14 and 16 exist)"};
  const Result<PsfFont> font = ParsePsf(EmbeddedFont(height));
  if (!font)
    return Error{"the console font of " + std::to_string(height) + "-row cells built into Halvo " +
                 "is broken (" + font.error() + "); rebuild Halvo from intact sources"};
  return MapCp437(*font);
}

Result<ConsoleFonts> LoadConsoleFonts() {
  ConsoleFonts fonts;
  for (auto [height, font] :
       {std::pair{8, &fonts.rows8}, {14, &fonts.rows14}, {16, &fonts.rows16}}) {
    // The first failure ends the loop, and the fonts loaded so far are discarded with it.
    Result<TextFont> loaded = LoadTextFont(height);
    if (!loaded) return Error{loaded.error()};
    *font = std::move(*loaded);
  }
  return fonts;
}

}  // namespace host
