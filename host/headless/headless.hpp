// The headless host: a virtual clock, scripted input, and (unless told otherwise) every presented
// frame and trace event kept, for tests and capture. Nothing here reads the real clock or the
// real input.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/kit/picture/display_copy.hpp"
#include "screen/host.hpp"

namespace host {

struct ScriptedEvent {
  double at = 0;  // emulated seconds after the start
  screen::InputEvent event;
};

class HeadlessHost : public screen::Host {
 public:
  // `startTimeOfDay`: seconds since midnight at the start of the run.
  explicit HeadlessHost(double startTimeOfDay = 0) : start_(startTimeOfDay) {}

  // Adds an input event at `at` emulated seconds after the start (kept in time order).
  void At(double at, screen::InputEvent event);
  // A keystroke (one character, or a zero byte and a scan code) at `at`.
  void KeyAt(double at, std::string key) { At(at, screen::InputEvent::Keystroke(std::move(key))); }
  // After this many emulated seconds the run is stopped with a Quit of status `status`.
  void StopAfter(double seconds, int status) {
    limit_ = seconds;
    limitStatus_ = status;
  }
  // Keep a copy of every presented frame in frames() (on by default). A caller that handles
  // each frame in onPresent turns it off, so that a long run's memory stays flat.
  void KeepFrames(bool keep) { keepFrames_ = keep; }
  // Keep every trace event in traces() (on by default); off for a caller that streams them.
  void KeepTraces(bool keep) { keepTraces_ = keep; }
  // Called with every presented display and its emulated time, before it is copied.
  std::function<void(const screen::Display&, double)> onPresent;
  // Called with every trace event.
  std::function<void(const screen::TraceEvent&)> onTrace;

  const std::vector<DisplayCopy>& frames() const { return frames_; }
  const std::vector<screen::TraceEvent>& traces() const { return traces_; }
  double elapsed() const { return elapsed_; }
  bool stoppedByLimit() const { return stoppedByLimit_; }

  double Now() override { return start_ + elapsed_; }
  void PollInput(std::vector<screen::InputEvent>& events) override;
  void Present(const screen::Display& display) override;
  void WaitUntil(double deadline) override;
  bool Watched() const override { return false; }
  void Trace(const screen::TraceEvent& event) override;

 private:
  double start_;
  double elapsed_ = 0;
  std::vector<ScriptedEvent> script_;  // in time order, not yet delivered
  std::size_t next_ = 0;
  double limit_ = 3600;
  int limitStatus_ = 124;
  bool stoppedByLimit_ = false;
  bool keepFrames_ = true;
  bool keepTraces_ = true;
  std::vector<DisplayCopy> frames_;
  std::vector<screen::TraceEvent> traces_;
};

}  // namespace host
