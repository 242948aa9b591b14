// The timing lines' text, and writing them on standard error.
#include "host/window/timing.hpp"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "host/kit/cli/quote.hpp"

namespace host::window {

namespace {

// Formats twice: a pass with no buffer only measures, the next writes into a string of that size,
// so no line is cut at a fixed length. The attribute lets the compiler check each caller's
// arguments against its format.
[[gnu::format(printf, 1, 2)]] std::string Formatted(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  std::va_list again;
  // The measuring pass uses up its argument list, so the writing pass needs a copy taken
  // beforehand.
  va_copy(again, arguments);
  const int size = std::vsnprintf(nullptr, 0, format, arguments);
  va_end(arguments);
  // The extra byte holds the terminator vsnprintf writes, which pop_back then drops: 31 characters
  // take a 32-byte buffer. A negative size, meaning a formatting error, ends as an empty string.
  std::string text(static_cast<std::size_t>(std::max(size, 0)) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, again);
  va_end(again);
  text.pop_back();
  return text;
}

}  // namespace

// Only the exact value "1" turns the lines on; unset, empty or "true" leaves them off.
bool PerfWanted() {
  const char* value = std::getenv("HALVO_PERF");
  return value != nullptr && std::string_view(value) == "1";
}

std::string StopLine(int status, const char* why) {
  return Formatted("halvo-perf: stop with status %d: %s", status, why);
}

std::string KeyLine(int key) { return Formatted("halvo-perf: keystroke of key %d", key); }

// The byte prints as a number, negative above 127 where char is signed: 0xC3 gives -61.
std::string TextByteLine(char byte) {
  return Formatted("halvo-perf: keystroke of text byte %d", byte);
}

// Screen places appear only when the move has them; the end is start plus move, so 100,50 moved by
// 5,-2 reads "100,50 to 105,48".
std::string PointerLine(const PointerMove& move, const Motion& motion) {
  if (!move.onScreen)
    return Formatted("halvo-perf: pointer moved %d,%d in the window, a move of %.2f,%.2f", move.dx,
                     move.dy, motion.dx, motion.dy);
  return Formatted("halvo-perf: pointer %d,%d to %d,%d on the screen, a move of %.2f,%.2f",
                   move.from.x, move.from.y, move.from.x + move.dx, move.from.y + move.dy,
                   motion.dx, motion.dy);
}

std::string ButtonLine(int button, bool down) {
  return Formatted("halvo-perf: button %d %s", button, down ? "down" : "up");
}

std::string DrawLine(uint64_t number, double wallSeconds, const DrawReport& draw,
                     double tookMicros) {
  return Formatted(
      "halvo-perf: draw %llu at %.6f mode %d colours %llu pixels %llu took %.0f us"
      " place %d %d %d %d source %d %d written %d %d %d %d in %zu areas converted in %.0f us",
      static_cast<unsigned long long>(number), wallSeconds, draw.mode,
      static_cast<unsigned long long>(draw.coloursVersion),
      static_cast<unsigned long long>(draw.indicesVersion), tookMicros, draw.place.x, draw.place.y,
      draw.place.width, draw.place.height, draw.sourceWidth, draw.sourceHeight, draw.written.x,
      draw.written.y, draw.written.width, draw.written.height, draw.areas, draw.convertedMicros);
}

std::string ScreenshotLine(const std::string& path) {
  // The temporary from Shown lives until the full expression ends, so its c_str() stays valid
  // throughout Formatted.
  return Formatted("halvo-perf: screenshot %s", Shown(path).c_str());
}

void TimingLines::Stopped(int status, const char* why) const {
  if (wanted_) Write(StopLine(status, why));
}

void TimingLines::KeyKeystroke(int key) const {
  if (wanted_) Write(KeyLine(key));
}

void TimingLines::TextKeystroke(char byte) const {
  if (wanted_) Write(TextByteLine(byte));
}

void TimingLines::PointerMoved(const PointerMove& move, const Motion& motion) const {
  if (wanted_) Write(PointerLine(move, motion));
}

void TimingLines::ButtonChanged(int button, bool down) const {
  if (wanted_) Write(ButtonLine(button, down));
}

void TimingLines::Drawn(const DrawReport& draw) {
  // Counted even when no lines are wanted; the first draw is number 1.
  ++draws_;
  if (!wanted_) return;
  // Taken before the line is built and written, so that work is not in the figure.
  const double took =
      std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - draw.began)
          .count();
  Write(DrawLine(draws_, wallSeconds_(), draw, took));
}

void TimingLines::ScreenshotSaved(const std::string& path) const {
  if (wanted_) Write(ScreenshotLine(path));
}

// Standard error is unbuffered: each line goes out as it happens.
void TimingLines::Write(const std::string& line) const {
  // Passing the line through "%s" keeps a percent sign in a path from being read as a format.
  std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace host::window
