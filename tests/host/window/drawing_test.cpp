// Drawing the composed picture into a window (SDL's dummy video driver, whose window surface is
// plain memory): the pixels a draw leaves are those of a whole conversion, after a palette step
// as after new pixels; a draw with nothing changed draws nothing; a lost window is drawn whole.
#include "host/window/drawing.hpp"
#include "support/console_fonts.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using host::Bounds;
using host::Rect;
using host::window::Drawing;
using host::window::DrawReport;

TEST(Bounds, EnclosesTheAreasAndIsEmptyWithoutThem) {
  EXPECT_EQ(Bounds({}), Rect{});
  EXPECT_EQ(Bounds({{100, 20, 10, 10}}), (Rect{100, 20, 10, 10}));
  EXPECT_EQ(Bounds({{100, 20, 10, 10}, {300, 5, 20, 100}, {90, 50, 5, 5}}),
            (Rect{90, 5, 230, 100}));
}

using testing_support::TheConsoleFonts;

// A window on SDL's dummy video driver.
class DrawingTest : public testing::Test {
 protected:
  void SetUp() override {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    window_ = SDL_CreateWindow("test", 0, 0, 800, 600, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    ASSERT_NE(SDL_GetWindowSurface(window_), nullptr) << SDL_GetError();
    ASSERT_EQ(SDL_GetWindowSurface(window_)->format->BytesPerPixel, 4);
    // A 320 x 200 picture of eight stripes 40 pixels wide, one an attribute, each its own colour.
    pixels_.resize(320 * 200);
    for (std::size_t i = 0; i < pixels_.size(); ++i)
      pixels_[i] = static_cast<uint8_t>((i % 320) / 40);
    display_.adapter = screen::Adapter::Vga;
    display_.mode = 13;
    display_.width = 320;
    display_.height = 200;
    display_.pixels = pixels_;
    for (uint8_t i = 0; i < 8; ++i)
      display_.colours[i] = {static_cast<uint8_t>(8 * i), 63, static_cast<uint8_t>(63 - 8 * i)};
  }
  void TearDown() override {
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // The window's pixels as a whole conversion of `picture` into the place drawn would leave them.
  std::vector<uint32_t> WholeConversion(const host::Composer& picture, const Rect& place) const {
    const SDL_Surface* surface = SDL_GetWindowSurface(window_);
    std::array<uint32_t, 256> lookup{};
    for (std::size_t i = 0; i < lookup.size(); ++i)
      lookup[i] = SDL_MapRGB(surface->format, picture.colours()[i].r, picture.colours()[i].g,
                             picture.colours()[i].b);
    std::vector<uint32_t> pixels(static_cast<std::size_t>(surface->w * surface->h),
                                 SDL_MapRGB(surface->format, 0, 0, 0));
    host::ScaleIndexed(picture.indices(), lookup,
                       host::MakeScaleMap(picture.width(), picture.height(), place),
                       {reinterpret_cast<uint8_t*>(pixels.data()), surface->w * 4});
    return pixels;
  }

  std::vector<uint32_t> Shown() const {
    const SDL_Surface* surface = SDL_GetWindowSurface(window_);
    std::vector<uint32_t> pixels;
    for (int y = 0; y < surface->h; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(
          static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch);
      pixels.insert(pixels.end(), row, row + surface->w);
    }
    return pixels;
  }

  SDL_Window* window_ = nullptr;
  std::vector<uint8_t> pixels_;
  screen::Display display_;
};

TEST_F(DrawingTest, LeavesTheWindowAsAWholeConversionDoes) {
  host::Composer picture(TheConsoleFonts());
  picture.Take(display_);
  Drawing drawing(window_, false, host::Scaling::Sharp);
  drawing.Changed();
  ASSERT_TRUE(drawing.due());
  const std::optional<DrawReport> first = drawing.Draw(picture);
  ASSERT_TRUE(first.has_value());
  EXPECT_FALSE(drawing.due());
  const Rect place = host::PictureRect(320, 200, 800, 600, host::Scaling::Sharp);
  EXPECT_EQ(first->place, place);
  EXPECT_EQ(drawing.shown(), place);
  EXPECT_EQ(first->written, place);
  EXPECT_EQ(first->areas, 1u);
  EXPECT_EQ(first->mode, 13);
  EXPECT_EQ(first->sourceWidth, 320);
  EXPECT_EQ(first->sourceHeight, 200);
  EXPECT_EQ(first->indicesVersion, picture.indicesVersion());
  EXPECT_EQ(first->coloursVersion, picture.coloursVersion());
  EXPECT_TRUE(Shown() == WholeConversion(picture, place));

  // Nothing changed: nothing drawn.
  drawing.Changed();
  EXPECT_FALSE(drawing.Draw(picture).has_value());

  // A palette step recolours only where the changed attribute shows, to the same result.
  display_.colours[3] = {63, 0, 0};
  display_.modeChanged = display_.pixelsChanged = display_.textChanged = false;
  display_.paletteChanged = true;
  picture.Take(display_);
  drawing.Changed();
  const std::optional<DrawReport> step = drawing.Draw(picture);
  ASSERT_TRUE(step.has_value());
  EXPECT_GT(step->areas, 0u);
  EXPECT_LE(step->written.width, place.width / 8 + 2);  // about attribute 3's stripe
  EXPECT_GE(step->written.x, place.x + 3 * place.width / 8 - 1);
  EXPECT_TRUE(Shown() == WholeConversion(picture, place));

  // One new pixel converts only what shows it: its block and the blended pixels around it.
  pixels_[5 * 320 + 9] = 7;
  display_.paletteChanged = false;
  display_.pixelsChanged = true;
  picture.Take(display_);
  drawing.Changed();
  const std::optional<DrawReport> repaint = drawing.Draw(picture);
  ASSERT_TRUE(repaint.has_value());
  EXPECT_EQ(repaint->areas, 1u);
  EXPECT_LE(repaint->written.width, place.width / 320 + 2);
  EXPECT_LE(repaint->written.height, place.height / 200 + 2);
  EXPECT_TRUE(repaint->written.x <= place.x + 9 * place.width / 320 &&
              repaint->written.x + repaint->written.width >= place.x + 10 * place.width / 320)
      << "the area pushed holds the pixel";
  EXPECT_TRUE(Shown() == WholeConversion(picture, place));

  // A palette step after the redraw describes the new pixels, not the old ones.
  display_.colours[7] = {0, 0, 63};
  display_.paletteChanged = true;
  display_.pixelsChanged = false;
  picture.Take(display_);
  drawing.Changed();
  ASSERT_TRUE(drawing.Draw(picture).has_value());
  EXPECT_TRUE(Shown() == WholeConversion(picture, place));
}

// Redraws that change a few pixels, as the two-colour modes' outlines do at every step: scattered
// over the picture, along its four edges and corners, with a palette step in the same draw, in a
// window that blends at the block edges and one that does not.
TEST_F(DrawingTest, RedrawsLeaveTheWindowAsAWholeConversionDoes) {
  struct Size {
    int width, height;
    host::Scaling scaling;
  };
  for (const Size size :
       {Size{800, 600, host::Scaling::Sharp}, Size{733, 517, host::Scaling::Sharp},
        Size{800, 600, host::Scaling::Integer}}) {
    SDL_SetWindowSize(window_, size.width, size.height);
    ASSERT_NE(SDL_GetWindowSurface(window_), nullptr) << SDL_GetError();
    host::Composer picture(TheConsoleFonts());
    picture.Take(display_);
    Drawing drawing(window_, false, size.scaling);
    drawing.Damaged();
    ASSERT_TRUE(drawing.Draw(picture).has_value());
    const Rect place = host::PictureRect(320, 200, size.width, size.height, size.scaling);
    const auto redraw = [&](const std::vector<int>& changed, bool paletteToo) {
      for (const int i : changed) pixels_[static_cast<std::size_t>(i)] ^= 5;
      display_.modeChanged = display_.textChanged = false;
      display_.pixelsChanged = true;
      display_.paletteChanged = paletteToo;
      if (paletteToo) std::swap(display_.colours[1], display_.colours[2]);
      picture.Take(display_);
      drawing.Changed();
      return drawing.Draw(picture);
    };
    const std::string where = std::to_string(size.width) + "x" + std::to_string(size.height);
    const std::vector<int> scattered = {3 * 320 + 17, 77 * 320 + 150, 78 * 320 + 151, 120 * 320 + 5,
                                        199 * 320 / 2};
    const std::optional<DrawReport> few = redraw(scattered, false);
    ASSERT_TRUE(few.has_value());
    EXPECT_TRUE(Shown() == WholeConversion(picture, place)) << where << ", scattered";
    EXPECT_LT(static_cast<long>(few->written.width) * few->written.height,
              static_cast<long>(place.width) * place.height)
        << where << ": a few pixels push less than the picture";
    std::vector<int> edges = {0, 319, 199 * 320, 199 * 320 + 319};
    for (int x = 1; x < 319; x += 37) edges.insert(edges.end(), {x, 199 * 320 + x});
    for (int y = 1; y < 199; y += 23) edges.insert(edges.end(), {y * 320, y * 320 + 319});
    ASSERT_TRUE(redraw(edges, false).has_value());
    EXPECT_TRUE(Shown() == WholeConversion(picture, place)) << where << ", edges";
    // A palette step then new pixels in the same draw, twice: once over keys that describe the
    // pixels shown, once over keys a redraw has made stale.
    ASSERT_TRUE(redraw(scattered, false).has_value());
    display_.pixelsChanged = false;
    std::swap(display_.colours[3], display_.colours[4]);
    display_.paletteChanged = true;
    picture.Take(display_);
    drawing.Changed();
    ASSERT_TRUE(drawing.Draw(picture).has_value());  // builds the keys
    ASSERT_TRUE(redraw(edges, true).has_value());
    EXPECT_TRUE(Shown() == WholeConversion(picture, place)) << where << ", palette and pixels";
    ASSERT_TRUE(redraw(scattered, true).has_value());
    EXPECT_TRUE(Shown() == WholeConversion(picture, place)) << where << ", over stale keys";
    // A palette step of an attribute no pixel shows, over keys a redraw made stale: nothing.
    display_.colours[200].r = static_cast<uint8_t>((display_.colours[200].r + 8) % 64);
    display_.pixelsChanged = false;
    display_.paletteChanged = true;
    picture.Take(display_);
    drawing.Changed();
    const std::optional<DrawReport> unseen = drawing.Draw(picture);
    ASSERT_TRUE(unseen.has_value()) << where;
    EXPECT_EQ(unseen->areas, 0u) << where;
    EXPECT_TRUE(Shown() == WholeConversion(picture, place)) << where << ", unseen colour";
    // A palette step alone after all that.
    std::swap(display_.colours[1], display_.colours[6]);
    display_.pixelsChanged = false;
    picture.Take(display_);
    drawing.Changed();
    ASSERT_TRUE(drawing.Draw(picture).has_value());
    EXPECT_TRUE(Shown() == WholeConversion(picture, place)) << where << ", then colours";
  }
}

TEST_F(DrawingTest, ALostWindowIsDrawnWholeAgain) {
  host::Composer picture(TheConsoleFonts());
  picture.Take(display_);
  Drawing drawing(window_, false, host::Scaling::Integer);
  drawing.Changed();
  ASSERT_TRUE(drawing.Draw(picture).has_value());
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 255, 0, 255));  // lost
  drawing.Damaged();
  EXPECT_TRUE(drawing.due());
  const std::optional<DrawReport> again = drawing.Draw(picture);
  ASSERT_TRUE(again.has_value());
  const Rect place = host::PictureRect(320, 200, 800, 600, host::Scaling::Integer);
  EXPECT_EQ(again->written, place);
  // The border too is black again.
  EXPECT_TRUE(Shown() == WholeConversion(picture, place));
}

}  // namespace
