// The kitty writer: base64, chunks of at most 4096 bytes with every key on the first, the image
// replaced under its id at the picture's cell and offset, and a palette swapped into a PNG giving
// the very bytes of the PNG written with that palette.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/terminal/kitty.hpp"

namespace host::terminal {
namespace {

TEST(KittyTest, Base64) {
  EXPECT_EQ(Base64(""), "");
  EXPECT_EQ(Base64("f"), "Zg==");
  EXPECT_EQ(Base64("fo"), "Zm8=");
  EXPECT_EQ(Base64("foo"), "Zm9v");
  EXPECT_EQ(Base64(std::string("\xff\x00\x10", 3)), "/wAQ");
}

TEST(KittyTest, TheImageIsSentInChunksUnderOneId) {
  const KittyPayload payload{KittyFormat::Rgb, true, std::string(7000, 'x')};  // 9336 in base64
  const std::string out = KittyShow(payload, 40, 30, {3, 2, 5, 7, 40, 30});
  EXPECT_TRUE(
      out.starts_with("\x1b[3;4H\x1b_Ga=T,q=2,C=1,i=4242,p=1,f=24,s=40,v=30,o=z,X=5,Y=7,"
                      "m=1;"));
  std::size_t chunks = 0, at = 0, data = 0;
  while ((at = out.find("\x1b_G", at)) != std::string::npos) {
    const std::size_t semicolon = out.find(';', at), end = out.find("\x1b\\", at);
    EXPECT_LE(end - semicolon - 1, 4096u);
    data += end - semicolon - 1;
    const bool last = out.compare(semicolon - 3, 3, "m=0") == 0;
    EXPECT_EQ(last, out.find("\x1b_G", end) == std::string::npos);
    if (chunks > 0) {
      EXPECT_EQ(out.substr(at, 5), "\x1b_Gm=") << "the keys go on the first chunk only";
    }
    ++chunks;
    at = end;
  }
  EXPECT_EQ(chunks, 3u);
  EXPECT_EQ(data, Base64(payload.bytes).size());
  EXPECT_EQ(KittyDelete(), "\x1b_Ga=d,d=I,q=2,i=4242\x1b\\");
}

TEST(KittyTest, APaletteStepRewritesOnlyThePalette) {
  std::vector<uint8_t> pixels(64 * 48);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t((i / 7) % 16);
  std::vector<screen::Rgb> before(256), after(256);
  for (int i = 0; i < 256; ++i) {
    before[std::size_t(i)] = {uint8_t(i % 64), uint8_t((i * 3) % 64), uint8_t((i * 5) % 64)};
    after[std::size_t(i)] = before[std::size_t((i + 1) % 16)];
  }
  std::string png = IndexedPng(pixels, 64, 48, before);
  ASSERT_TRUE(png.starts_with("\x89PNG"));
  const std::string fresh = IndexedPng(pixels, 64, 48, after);
  ASSERT_NE(png, fresh);
  ReplacePngPalette(png, after);
  EXPECT_EQ(png, fresh) << "the palette and its checksum as the writer makes them";
  // Raw RGB: smaller than nothing only for such a tiny picture, but it is valid zlib of w*h*3.
  EXPECT_FALSE(PackedRgb(pixels, after).empty());
}

}  // namespace
}  // namespace host::terminal
