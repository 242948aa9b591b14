// The console fonts compiled in give the glyphs the text screen needs; broken font images and
// heights that do not exist give errors that say what is wrong.
#include "host/kit/picture/font.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace {

int SetPixels(const host::TextFont& font, uint8_t character, int cellWidth = 8) {
  int set = 0;
  for (int y = 0; y < font.height; ++y)
    for (int x = 0; x < cellWidth; ++x) set += font.Pixel(character, x, y, cellWidth) ? 1 : 0;
  return set;
}

class ConsoleFontTest : public testing::TestWithParam<int> {};

TEST_P(ConsoleFontTest, GivesTheGlyphsOfTheTextScreen) {
  const host::Result<host::TextFont> font = host::LoadTextFont(GetParam());
  ASSERT_TRUE(font) << font.error();
  EXPECT_EQ(font->height, GetParam());
  EXPECT_GT(SetPixels(*font, 'A'), 8);
  EXPECT_EQ(SetPixels(*font, ' '), 0);
  EXPECT_EQ(SetPixels(*font, 0), 0);
  // 'A' and 'B' differ: the bytes are not all mapped to one fallback glyph.
  EXPECT_FALSE(std::ranges::equal(font->Glyph('A'), font->Glyph('B')));
  // Box drawing (0xC4 horizontal, 0xB3 vertical, 0xDB full block) through the unicode table.
  EXPECT_GT(SetPixels(*font, 0xC4), 4);
  EXPECT_GT(SetPixels(*font, 0xB3), 4);
  EXPECT_EQ(SetPixels(*font, 0xDB), 8 * GetParam());
  EXPECT_EQ(SetPixels(*font, 0xDC), 4 * GetParam());  // lower half block
  EXPECT_FALSE(std::ranges::equal(font->Glyph(0xC4), font->Glyph(0xB3)));
  // Latin letters of the upper half: e acute differs from plain e.
  EXPECT_FALSE(std::ranges::equal(font->Glyph(0x82), font->Glyph('e')));
}

INSTANTIATE_TEST_SUITE_P(Heights, ConsoleFontTest, testing::Values(8, 14, 16));

TEST(TextFont, NinthColumnRepeatsOnlyLineDrawingCharacters) {
  const host::Result<host::TextFont> font = host::LoadTextFont(16);
  ASSERT_TRUE(font) << font.error();
  // The horizontal line 0xC4 reaches the right edge, so its ninth column continues the line.
  int ninth = 0;
  for (int y = 0; y < 16; ++y) {
    EXPECT_EQ(font->Pixel(0xC4, 8, y, 9), font->Pixel(0xC4, 7, y, 9));
    ninth += font->Pixel(0xC4, 8, y, 9) ? 1 : 0;
  }
  EXPECT_GT(ninth, 0);
  // The full block 0xDB (a line-drawing character) fills nine columns; the shade 0xB2, the corner
  // 0xBF (below the range), letters and Greek keep the ninth column blank.
  EXPECT_EQ(SetPixels(*font, 0xDB, 9), 9 * 16);
  for (uint8_t character : {uint8_t{0xB2}, uint8_t{'M'}, uint8_t{0xBF}, uint8_t{0xE0}})
    for (int y = 0; y < 16; ++y) EXPECT_FALSE(font->Pixel(character, 8, y, 9)) << int(character);
  EXPECT_FALSE(font->Pixel(0xDB, 9, 0, 9));
  EXPECT_FALSE(font->Pixel(0xDB, 8, 0, 8));
}

TEST(ConsoleFonts, LoadsTheThreeHeightsAndPicksByCellHeight) {
  const host::Result<host::ConsoleFonts> fonts = host::LoadConsoleFonts();
  ASSERT_TRUE(fonts) << fonts.error();
  EXPECT_EQ(fonts->OfHeight(16).height, 16);
  EXPECT_EQ(fonts->OfHeight(15).height, 14);
  EXPECT_EQ(fonts->OfHeight(14).height, 14);
  EXPECT_EQ(fonts->OfHeight(8).height, 8);
  EXPECT_EQ(fonts->OfHeight(12).height, 8);
}

TEST(ConsoleFont, UnsupportedHeightIsRefused) {
  const host::Result<host::TextFont> font = host::LoadTextFont(12);
  ASSERT_FALSE(font);
  EXPECT_NE(font.error().find("8, 14 and 16"), std::string::npos) << font.error();
}

TEST(PsfParser, BytesThatAreNotAFontAreRefused) {
  const std::string_view text = "this is plain text, not a font";
  const std::vector<uint8_t> bytes(text.begin(), text.end());
  const host::Result<host::PsfFont> font = host::ParsePsf(bytes);
  ASSERT_FALSE(font);
  EXPECT_NE(font.error().find("not a PSF console font"), std::string::npos) << font.error();
}

// A hand-built version 2 font: two glyphs 10 pixels wide, the second standing for U+2500.
std::vector<uint8_t> SmallPsf2(bool truncate) {
  std::vector<uint8_t> bytes = {0x72, 0xB5, 0x4A, 0x86};
  auto put32 = [&bytes](uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  put32(0);                                        // version
  put32(32);                                       // header size
  put32(1);                                        // has a unicode table
  put32(2);                                        // glyphs
  put32(2 * 3);                                    // bytes per glyph: 3 rows of 2 bytes
  put32(3);                                        // height
  put32(10);                                       // width
  for (int i = 0; i < 6; ++i) bytes.push_back(0);  // glyph 0 blank
  bytes.insert(bytes.end(), {0xFF, 0xC0, 0x00, 0x00, 0x40, 0x00});  // glyph 1
  bytes.insert(bytes.end(), {'-', 0xFF});
  bytes.insert(bytes.end(), {0xE2, 0x94, 0x80, 0xFE, 0x41, 0x42, 0xFF});  // U+2500, then a sequence
  if (truncate) bytes.resize(40);
  return bytes;
}

TEST(PsfParser, ReadsVersion2WithItsUnicodeTable) {
  const std::vector<uint8_t> bytes = SmallPsf2(false);
  const host::Result<host::PsfFont> font = host::ParsePsf(bytes);
  ASSERT_TRUE(font) << font.error();
  EXPECT_EQ(font->width, 10);
  EXPECT_EQ(font->height, 3);
  EXPECT_EQ(font->glyphOfCodePoint.at(U'-'), 0);
  EXPECT_EQ(font->glyphOfCodePoint.at(U'\u2500'), 1);
  EXPECT_FALSE(font->glyphOfCodePoint.contains(U'A'));  // part of a sequence, not a character
  EXPECT_TRUE(font->Pixel(1, 9, 0));
  EXPECT_FALSE(font->Pixel(1, 9, 1));
  EXPECT_TRUE(font->Pixel(1, 1, 2));
  const host::TextFont text = host::MapCp437(*font);
  EXPECT_EQ(text.Glyph(0xC4)[0], 0xFF);  // CP437 horizontal line found through U+2500
  EXPECT_EQ(text.Glyph(0xC4)[2], 0x40);
  EXPECT_EQ(text.Glyph('-')[0], 0x00);
}

TEST(PsfParser, TruncatedFontIsRefused) {
  const std::vector<uint8_t> bytes = SmallPsf2(true);
  const host::Result<host::PsfFont> font = host::ParsePsf(bytes);
  ASSERT_FALSE(font);
  EXPECT_NE(font.error().find("cut short"), std::string::npos) << font.error();
}

}  // namespace
