// Display probing: finds the start-up text rows and the best graphics mode the adapter accepts
// by trying them, best first, and leaves the display in text mode 0, 80 x 25.
#include "driver/probe.hpp"

#include <array>
#include <cstdint>
#include <string_view>

#include "screen/failure.hpp"
#include "screen/services.hpp"
#include "state/state.hpp"

namespace driver {

namespace {

// One graphics mode the probe tries, and the modes an adapter that accepts it offers.
struct ModeCandidate {
  int16_t mode;
  std::string_view modes;  // one hexadecimal digit per mode, increasing
};

// Best first; a failed candidate gives way to the next one.
constexpr std::array<ModeCandidate, 6> kModeCandidates{{
    {12, "12789BCD"},
    {13, "12BD"},
    {9, "12789"},
    {1, "12"},
    {10, "A"},
    {3, "3"},
}};

constexpr std::string_view kNoGraphicsMessage = "Sorry. Graphics not available. Can't run Halvo.";

// What a mode-9 adapter without a second page of mode 8 offers.
constexpr std::string_view kModesWithoutSecondPage = "12789";

// Rows 50, then 43; a screen the cursor cannot reach at row 43 counts as 25 rows.
screen::Resume TextRowsFailed() {
  if (state::startTextRows == 50) {
    state::startTextRows = 43;
    return screen::Resume::Repeat;
  }
  state::startTextRows = 25;
  return screen::Resume::Next;
}

// The failed candidate gives way to the next; when the last one fails the program ends.
screen::Resume ModeFailed() {
  for (std::size_t i = 0; i + 1 < kModeCandidates.size(); ++i) {
    if (kModeCandidates[i].mode == state::probedMode) {
      state::probedMode = kModeCandidates[i + 1].mode;
      state::availableModes = kModeCandidates[i + 1].modes;
      return screen::Resume::Repeat;
    }
  }
  // The text screen is still the one found at start, so the message goes where its cursor is.
  screen::PrintText(kNoGraphicsMessage, true);
  screen::EndProgram();
}

// No second page of mode 8: the picture is drawn in mode 8 instead of 9.
screen::Resume SecondPageFailed() {
  state::probedMode = 8;
  state::availableModes = kModesWithoutSecondPage;
  return screen::Resume::Next;
}

}  // namespace

void ProbeDisplay() {
  // Each guarded operation reads the shared values anew, so a handler's change takes effect
  // when it asks for the operation to be repeated.
  state::startTextRows = 50;
  screen::Guarded([] { screen::MoveCursor(state::startTextRows, 1); }, TextRowsFailed);

  state::probedMode = kModeCandidates.front().mode;
  state::availableModes = kModeCandidates.front().modes;
  screen::Guarded([] { screen::SetScreenMode(state::probedMode); }, ModeFailed);

  if (state::probedMode == 9) {
    screen::Guarded([] { screen::SetScreenMode(8, 1); }, SecondPageFailed);
  }

  screen::SetScreenMode(0, 0);
  screen::SetTextSize(80, 25);
}

}  // namespace driver
