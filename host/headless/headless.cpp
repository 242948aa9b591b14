// The headless host: virtual time that moves only while the program waits, and scripted input.
#include "host/headless/headless.hpp"

#include <algorithm>

namespace host {

void HeadlessHost::At(double at, screen::InputEvent event) {
  // The search starts at next_, so events already delivered stay put, and upper_bound places a new
  // event after those with the same time: ties arrive in the order they were added.
  const auto later =
      std::upper_bound(script_.begin() + static_cast<std::ptrdiff_t>(next_), script_.end(), at,
                       [](double t, const ScriptedEvent& scripted) { return t < scripted.at; });
  script_.insert(later, ScriptedEvent{at, std::move(event)});
}

void HeadlessHost::PollInput(std::vector<screen::InputEvent>& events) {
  while (next_ < script_.size() && script_[next_].at <= elapsed_)
    events.push_back(script_[next_++].event);
  // Tested after the due events, so input scripted up to the limit is delivered before the stop.
  if (elapsed_ >= limit_) {
    stoppedByLimit_ = true;
    events.push_back(screen::InputEvent::Stop(limitStatus_));
  }
}

void HeadlessHost::Present(const screen::Display& display) {
  if (onPresent) onPresent(display, elapsed_);
  if (keepFrames_) frames_.push_back(CopyDisplay(display, elapsed_));
}

void HeadlessHost::WaitUntil(double deadline) {
  double target = deadline - start_;
  if (next_ < script_.size()) target = std::min(target, script_[next_].at);
  // The deadline is a time of day, the script counts from the start: with start 100, deadline 105
  // and an event at 3, elapsed becomes 3. The inner maxima keep time from running backwards.
  elapsed_ = std::min(std::max(elapsed_, target), std::max(elapsed_, limit_));
}

void HeadlessHost::Trace(const screen::TraceEvent& event) {
  if (onTrace) onTrace(event);
  if (keepTraces_) traces_.push_back(event);
}

}  // namespace host
