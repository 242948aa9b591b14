// The browser frontend: the machine's display in the page's canvas, its keyboard and mouse from the
// page's events, the time of day from the kit's clock (the browser's, through emscripten). The
// picture is converted here into the canvas's pixels by the kit's scaling, the window's own rule,
// and the page puts the box that changed. The program waits in emscripten_sleep, which hands the
// browser its turn until the next tick, the next blink change or input.
#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "driver/halvo.hpp"
#include "host/kit/input/clock.hpp"
#include "host/kit/picture/composer.hpp"
#include "host/kit/picture/font.hpp"
#include "host/kit/picture/layout.hpp"
#include "host/web/address.hpp"
#include "host/web/canvas.hpp"
#include "host/web/keys.hpp"
#include "host/web/page_layout.hpp"

// The page side (page.js): what the program reads from the page and hands to it.
EM_JS(int, PageQuery, (char* buffer, int size), {
  stringToUTF8(location.search, buffer, size);
  return lengthBytesUTF8(location.search);
});
EM_JS(void, PageStart, (char* keyBuffer, int size), { HalvoPage.start(keyBuffer, size); });
EM_JS(int, PageNextEvent, (double* numbers), { return HalvoPage.nextEvent(numbers); });
EM_JS(int, PageEventsWaiting, (), { return HalvoPage.eventsWaiting(); });
EM_JS(int, PageLayout, (), { return HalvoPage.layout(); });
EM_JS(void, PageShowing,
      (const uint8_t* indices, int width, int height, const uint8_t* rgba, int mode),
      { HalvoPage.showing(indices, width, height, rgba, mode); });
EM_JS(void, PagePaint,
      (const uint8_t* pixels, int width, int height, int x, int y, int boxWidth, int boxHeight,
       int pairVersion, int pair),
      { HalvoPage.paint(pixels, width, height, x, y, boxWidth, boxHeight, pairVersion, pair); });
EM_JS(void, PagePresented, (int mode, double frames), { HalvoPage.presented(mode, frames); });
EM_JS(void, PageEnded, (int status, const char* report),
      { HalvoPage.ended(status, UTF8ToString(report)); });
EM_JS(void, PageRefused, (const char* message, const char* setting),
      { HalvoPage.refused(UTF8ToString(message), UTF8ToString(setting)); });
EM_JS(void, PageWaitingForKey, (int waiting), { HalvoPage.waitingForKey(Boolean(waiting)); });

namespace host::web {

namespace {

// The page's events as PageNextEvent reports them.
enum PageEvent { kNoEvent = 0, kKeystroke = 1, kMotion = 2, kButton = 3 };

// Where the page writes a key's name for halvo_keystroke, and reads the keystroke back.
std::array<char, 64> keyBuffer{};

// The canvas's pixels, kept apart from the run so that a new layout of the page converts the
// picture again after the program has ended too.
Canvas canvas;
int shownMode = 0;  // the display mode of the picture the canvas shows

// Tells the page which picture the canvas shows and puts the `box` of it that was written.
void ShowCanvas(const Rect& box) {
  PageShowing(canvas.shown().data(), canvas.sourceWidth(), canvas.sourceHeight(),
              reinterpret_cast<const uint8_t*>(canvas.lookup().data()), shownMode);
  if (box.width > 0 && box.height > 0)
    PagePaint(reinterpret_cast<const uint8_t*>(canvas.pixels().data()), canvas.width(),
              canvas.height(), box.x, box.y, box.width, box.height,
              static_cast<int>(canvas.pairVersion() & 0x7FFFFFFF), canvas.pairShown());
}

class WebHost final : public screen::Host {
 public:
  explicit WebHost(const ConsoleFonts& fonts) : composer_(fonts) {}

  double Now() override { return clock_.Now(); }

  void PollInput(std::vector<screen::InputEvent>& events) override {
    TakePageEvents(events);
    Refresh();
  }

  void Present(const screen::Display& display) override {
    composer_.Take(display);
    presented_ = dirty_ = true;
    PagePresented(display.mode, static_cast<double>(display.frame + 1));
    Refresh();
  }

  // Sleeps in the browser's timers, which fire in whole milliseconds and never early: rounding
  // up keeps the wait from returning before its tick and spinning. Input that arrives meanwhile
  // is taken at the next polling point, within the tick.
  void WaitUntil(double deadline) override {
    for (double now = Now(); now < deadline && PageEventsWaiting() == 0; now = Now()) {
      const double blinkChange = clock_.NextBlinkAfter(now);
      const double wake = composer_.Blinks() ? std::min(deadline, blinkChange) : deadline;
      emscripten_sleep(
          static_cast<unsigned>(std::clamp(std::ceil((wake - now) * 1000.0), 1.0, 250.0)));
      Refresh();
    }
  }

  bool Watched() const override { return true; }

  void WaitingForKey(bool waiting) override { PageWaitingForKey(waiting ? 1 : 0); }

 private:
  void TakePageEvents(std::vector<screen::InputEvent>& events) {
    std::array<double, 4> numbers{};
    for (;;) {
      switch (PageNextEvent(numbers.data())) {
        case kKeystroke: {
          std::string bytes;
          for (int i = 1; i <= static_cast<int>(numbers[0]) && i < 3; ++i)
            bytes.push_back(
                static_cast<char>(static_cast<uint8_t>(numbers[static_cast<std::size_t>(i)])));
          events.push_back(screen::InputEvent::Keystroke(std::move(bytes)));
          break;
        }
        case kMotion: {
          const Rect shown{0, 0, static_cast<int>(numbers[2]), static_cast<int>(numbers[3])};
          const Motion motion =
              VirtualMotion(static_cast<int>(numbers[0]), static_cast<int>(numbers[1]), shown,
                            composer_.virtualWidth(), composer_.virtualHeight());
          if (motion.dx != 0 || motion.dy != 0)
            events.push_back(screen::InputEvent::Move(motion.dx, motion.dy));
          break;
        }
        case kButton:
          events.push_back(
              screen::InputEvent::Press(static_cast<int>(numbers[0]), numbers[1] != 0));
          break;
        default: return;
      }
    }
  }

  // Follows the blink clock and brings the canvas to whatever changed: the pixels that read new
  // indices, or those whose colours moved; the page puts the box written. The first picture
  // lays the page out, which gives the canvas its size.
  void Refresh() {
    if (composer_.SetBlinkVisible(clock_.BlinkShows())) dirty_ = true;
    if (!dirty_ || !presented_) return;
    dirty_ = false;
    composer_.Refresh();
    const bool sameIndices = composer_.indicesVersion() == indicesShown_;
    if (composer_.coloursVersion() == coloursShown_ && sameIndices) return;
    coloursShown_ = composer_.coloursVersion();
    indicesShown_ = composer_.indicesVersion();
    if (canvas.width() == 0) {
      const int size = PageLayout();
      canvas.Resize(size / 65536, size % 65536);
    }
    shownMode = composer_.mode();
    ShowCanvas(canvas.Draw(composer_.indices(), composer_.width(), composer_.height(),
                           composer_.colours(), sameIndices));
  }

  Composer composer_;
  RunClock clock_;
  bool presented_ = false;  // nothing to show before the machine's first presentation
  bool dirty_ = false;
  uint64_t indicesShown_ = ~uint64_t{0}, coloursShown_ = ~uint64_t{0};
};

}  // namespace

}  // namespace host::web

// Called by the page in its key handler, with the key's name in the key buffer: writes the
// keystroke's bytes there and returns how many (0 when the key gives none, and the browser keeps
// the key).
extern "C" EMSCRIPTEN_KEEPALIVE int halvo_keystroke(int shift, int control, int alt, int meta) {
  using host::web::keyBuffer;
  keyBuffer.back() = '\0';
  const std::optional<std::string> keystroke = host::web::KeystrokeOfBrowserKey(
      keyBuffer.data(), {shift != 0, control != 0, alt != 0, meta != 0});
  if (!keystroke) return 0;
  const auto length = static_cast<int>(std::min<std::size_t>(keystroke->size(), 2));
  for (int i = 0; i < length; ++i)
    keyBuffer[static_cast<std::size_t>(i)] = (*keystroke)[static_cast<std::size_t>(i)];
  return length;
}

// Called by the page on every layout: the picture's size in an area of `areaWidth` x `areaHeight`
// device pixels, as width * 65536 + height.
extern "C" EMSCRIPTEN_KEEPALIVE int halvo_picture_size(int areaWidth, int areaHeight) {
  const host::FrameSize size = host::web::PagePictureSize(areaWidth, areaHeight);
  return size.width * 65536 + size.height;
}

// Called by the page when a new layout gives the canvas another size in device pixels (which
// clears it): the picture converted again at that size.
extern "C" EMSCRIPTEN_KEEPALIVE void halvo_canvas_size(int width, int height) {
  using host::web::canvas;
  host::web::ShowCanvas(canvas.Resize(width, height));
}

int main() {
  std::array<char, 1024> query{};
  const int length = PageQuery(query.data(), static_cast<int>(query.size()));
  screen::MachineConfig config;
  config.pace = screen::Pace::Automatic;  // the page shows the period's pace, as halvo does
  if (length >= static_cast<int>(query.size())) {
    const std::string message = "The address is too long to hold Halvo's settings: use only " +
                                host::web::AddressSettingNames() + ".";
    PageRefused(message.c_str(), "");
    return 2;
  }
  std::string refused;
  if (const host::Result<> read = host::web::ReadAddressSettings(query.data(), config, &refused);
      !read) {
    PageRefused(read.error().c_str(), refused.c_str());
    return 2;
  }
  const host::Result<host::ConsoleFonts> fonts = host::LoadConsoleFonts();
  if (!fonts) {
    PageRefused(
        ("The page's console fonts are damaged (" + fonts.error() + "): rebuild it with make web.")
            .c_str(),
        "");
    return 1;
  }
  PageStart(host::web::keyBuffer.data(), static_cast<int>(host::web::keyBuffer.size()));
  host::web::WebHost webHost(*fonts);
  const screen::RunResult result = driver::RunHalvo(config, webHost);
  PageEnded(result.status, result.report.c_str());
  return result.status;
}
