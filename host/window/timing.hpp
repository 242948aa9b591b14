// The timing lines (HALVO_PERF=1): a line on standard error for each draw, for each thing the
// machine is given (keystrokes, pointer moves with their screen places, buttons), for each
// screenshot and for a stop from outside. The window's end-to-end test and its benchmark read
// them, so their text stays as it is.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "host/kit/picture/layout.hpp"
#include "host/window/drawing.hpp"
#include "host/window/pointer.hpp"

namespace host::window {

// Whether the run wants the timing lines (HALVO_PERF=1).
bool PerfWanted();

// The lines, without their line ends.
std::string StopLine(int status, const char* why);
std::string KeyLine(int key);
std::string TextByteLine(char byte);
// `move` in window pixels, `motion` the same in the mouse driver's.
std::string PointerLine(const PointerMove& move, const Motion& motion);
std::string ButtonLine(int button, bool down);
// The `number`-th draw, done at `wallSeconds` (since the epoch) in `tookMicros` all told.
std::string DrawLine(uint64_t number, double wallSeconds, const DrawReport& draw,
                     double tookMicros);
std::string ScreenshotLine(const std::string& path);

// Writes the lines when they are wanted.
class TimingLines {
 public:
  // `wallSeconds` reads the time since the epoch, for the draw lines.
  TimingLines(bool wanted, double (*wallSeconds)()) : wanted_(wanted), wallSeconds_(wallSeconds) {}

  void Stopped(int status, const char* why) const;
  void KeyKeystroke(int key) const;
  void TextKeystroke(char byte) const;
  void PointerMoved(const PointerMove& move, const Motion& motion) const;
  void ButtonChanged(int button, bool down) const;
  // Counts the draw, and says how long it took until now.
  void Drawn(const DrawReport& draw);
  void ScreenshotSaved(const std::string& path) const;

 private:
  void Write(const std::string& line) const;

  bool wanted_;
  double (*wallSeconds_)();
  uint64_t draws_ = 0;
};

}  // namespace host::window
