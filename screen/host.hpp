// The one seam between the emulated machine and the world outside it: time, input, presentation.
// The machine calls nothing else on the host; every frontend (window, terminal, headless)
// implements this interface.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "screen/adapters.hpp"

namespace screen {

// A display colour as the adapter's DAC sees it: 0-63 per component.
struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// A 6-bit DAC component (0-63) as an 8-bit one, v * 255 / 63 rounded to nearest.
constexpr uint8_t EightBit(uint8_t value) {
  const int clamped = value < 63 ? value : 63;
  return static_cast<uint8_t>((clamped * 255 + 31) / 63);
}

// One character cell of the text screen. `foreground` 0-15, or 16-31 for the same colour
// blinking; `background` 0-7. In graphics modes the foreground is an attribute.
struct TextCell {
  uint8_t character = ' ';
  uint8_t foreground = 7;
  uint8_t background = 0;
  friend bool operator==(const TextCell&, const TextCell&) = default;
};

// What the display shows at one moment. The spans stay valid until the machine runs again.
struct Display {
  Adapter adapter = Adapter::Vga;
  int16_t mode = 0;                     // 0: text screen
  int16_t width = 0, height = 0;        // graphics pixels (0 in text mode)
  std::span<const uint8_t> pixels;      // width * height attributes of the visible page
  std::array<Rgb, 256> colours{};       // colour of each attribute
  std::array<Rgb, 256> blinkColours{};  // the same in the off phase of blinking values (mode 10)
  int16_t textColumns = 80, textRows = 25;
  std::span<const TextCell> text;                   // textColumns * textRows cells, row by row
  int16_t cursorRow = 1, cursorColumn = 1;          // 1-based
  int16_t virtualWidth = 640, virtualHeight = 200;  // the mouse driver's coordinate range
  // What changed since the previous presentation (all true for the first one).
  bool modeChanged = true, pixelsChanged = true, paletteChanged = true, textChanged = true;
  uint64_t frame = 0;  // counts presentations
};

// Something that happened outside: a keystroke, pointer motion, a button, a request to stop.
struct InputEvent {
  enum class Kind : uint8_t { Key, Motion, Button, Quit };
  Kind kind = Kind::Key;
  std::string key;        // Key: one character, or a zero byte and the scan code
  double dx = 0, dy = 0;  // Motion: in the mouse driver's virtual pixels, fractions allowed
  int button = 0;         // Button: 0 left, 1 right, 2 middle
  bool down = false;      // Button: pressed (true) or released
  int status = 0;         // Quit: the exit status the run ends with

  static InputEvent Keystroke(std::string bytes) { return {Kind::Key, std::move(bytes)}; }
  static InputEvent Move(double x, double y) { return {Kind::Motion, {}, x, y}; }
  static InputEvent Press(int which, bool isDown) {
    return {Kind::Button, {}, 0, 0, which, isDown};
  }
  static InputEvent Stop(int exitStatus) { return {Kind::Quit, {}, 0, 0, 0, false, exitStatus}; }
};

// An observation of the machine for traces: mode requests, text screens, palette changes, the end.
struct TraceEvent {
  enum class Kind : uint8_t { Mode, Text, Palette, ColourSet, Exit };
  Kind kind = Kind::Mode;
  double seconds = 0;             // emulated seconds since the run started
  int mode = 0, page = 0;         // Mode
  bool ok = false;                // Mode: whether the adapter accepted it
  std::vector<std::string> rows;  // Text: every row of the text screen
  int attribute = 0;              // Palette
  int32_t colour = 0;             // Palette: the value as the program gave it
  int set = 0;                    // ColourSet
  int status = 0;                 // Exit

  // An event of one kind with every other field at rest; the machine fills in the kind's fields.
  static TraceEvent Of(Kind eventKind) {
    TraceEvent event;
    event.kind = eventKind;
    return event;
  }
};

class Host {
 public:
  virtual ~Host() = default;
  // The time of day in seconds since midnight, continuing past midnight (the machine wraps it).
  virtual double Now() = 0;
  // Appends every input event that has arrived since the last call; never waits.
  virtual void PollInput(std::vector<InputEvent>& events) = 0;
  // Shows the display; called at the program's polling points when something changed.
  virtual void Present(const Display& display) = 0;
  // The program is only polling until `deadline` (a Now() value): sleep until then or until input.
  virtual void WaitUntil(double deadline) = 0;
  // Whether a person is looking at the display (an unguarded failure then waits for a key).
  virtual bool Watched() const = 0;
  // The program does nothing but wait for a key (true: it polled the empty keyboard twice in a
  // row, with no clock read or other call between), or has stopped doing so (false). A host
  // may say so to the person looking; most ignore it.
  virtual void WaitingForKey(bool waiting) { (void)waiting; }
  // Records an observation of the machine; most hosts ignore it.
  virtual void Trace(const TraceEvent& event) { (void)event; }
};

}  // namespace screen
