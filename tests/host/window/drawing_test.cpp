// Drawing the composed picture into a window (SDL's dummy video driver, whose window surface is
// plain memory): the pixels a draw leaves are those of a whole conversion, after a palette step
// as after new pixels; a draw with nothing changed draws nothing; a lost window is drawn whole.
#include "host/window/drawing.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using host::Rect;
using host::window::Bounds;
using host::window::Drawing;
using host::window::DrawReport;

TEST(Bounds, EnclosesTheAreasAndIsEmptyWithoutThem) {
  EXPECT_EQ(Bounds({}), Rect{});
  EXPECT_EQ(Bounds({{100, 20, 10, 10}}), (Rect{100, 20, 10, 10}));
  EXPECT_EQ(Bounds({{100, 20, 10, 10}, {300, 5, 20, 100}, {90, 50, 5, 5}}),
            (Rect{90, 5, 230, 100}));
}

const host::ConsoleFonts& TheFonts() {
  static const host::ConsoleFonts fonts = [] {
    std::string error;
    std::optional<host::ConsoleFonts> loaded = host::LoadConsoleFonts(error);
    if (!loaded) ADD_FAILURE() << error;
    return loaded.value_or(host::ConsoleFonts{});
  }();
  return fonts;
}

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
    host::window::ScaleIndexed(picture.indices(), lookup,
                               host::window::MakeScaleMap(picture.width(), picture.height(), place),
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
  host::Composer picture(TheFonts());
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

  // New pixels convert the picture again.
  pixels_[5 * 320 + 9] = 7;
  display_.paletteChanged = false;
  display_.pixelsChanged = true;
  picture.Take(display_);
  drawing.Changed();
  const std::optional<DrawReport> repaint = drawing.Draw(picture);
  ASSERT_TRUE(repaint.has_value());
  EXPECT_EQ(repaint->written, place);
  EXPECT_TRUE(Shown() == WholeConversion(picture, place));
}

TEST_F(DrawingTest, ALostWindowIsDrawnWholeAgain) {
  host::Composer picture(TheFonts());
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
