// The display probe on every adapter: the mode it settles on, the modes it lists, the profile and
// pace that follow, the picture's mode, the start-up rows it finds, and the end when no graphics
// mode works.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "driver/halvo.hpp"
#include "driver/probe.hpp"
#include "host/headless/headless.hpp"
#include "screen/failure.hpp"
#include "screen/machine.hpp"
#include "screen/services.hpp"
#include "state/state.hpp"

namespace {

using screen::Adapter;
using screen::TraceEvent;

constexpr std::string_view kNoGraphics = "Sorry. Graphics not available. Can't run Halvo.";

// One traced mode request, cut down to the fields the tests compare. The defaulted equality covers
// all three, so a right mode with a wrong page or outcome still fails.
struct ModeRequest {
  int mode;
  int page;
  bool ok;
  friend bool operator==(const ModeRequest&, const ModeRequest&) = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of its
// type. {8, 1, false} prints as (8, page 1, refused).
void PrintTo(const ModeRequest& request, std::ostream* out) {
  *out << "(" << request.mode << ", page " << request.page << (request.ok ? ", ok)" : ", refused)");
}

struct ProbeCase {
  Adapter adapter;
  std::string_view name;
  int16_t probedMode;
  // One character per mode, with A to D for 10 to 13: "12BD" lists modes 1, 2, 11 and 13.
  std::string_view availableModes;
  state::ModeProfile profile;
  float frameDelay;
  std::vector<ModeRequest> probeRequests;  // up to and including the return to text mode
  std::vector<int16_t> startRows;          // the text screens this adapter can start from
};

void PrintTo(const ProbeCase& probe, std::ostream* out) { *out << probe.name; }

// A local static is built on first use, so the suite below can read it during test registration
// without depending on initialisation order. In the table, ega and ega64 both accept mode 9, but
// mode 8 on page 1 is then granted on ega, which settles on 9, and refused on ega64, which settles
// on 8.
const std::vector<ProbeCase>& ProbeCases() {
  // clang-format off
  static const std::vector<ProbeCase> cases = {
      {Adapter::Vga, "vga", 12, "12789BCD", {12, 216, 16}, 0.05F,
       {{12, 0, true}, {0, 0, true}}, {25, 43, 50}},
      {Adapter::Mcga, "mcga", 13, "12BD", {13, 216, 256}, 0.0F,
       {{12, 0, false}, {13, 0, true}, {0, 0, true}}, {25}},
      {Adapter::Ega, "ega", 9, "12789", {9, 64, 16}, 0.05F,
       {{12, 0, false}, {13, 0, false}, {9, 0, true}, {8, 1, true}, {0, 0, true}}, {25, 43}},
      {Adapter::Ega64, "ega64", 8, "12789", {8, 16, 16}, 0.05F,
       {{12, 0, false}, {13, 0, false}, {9, 0, true}, {8, 1, false}, {0, 0, true}}, {25, 43}},
      {Adapter::Cga, "cga", 1, "12", {1, 0, 4}, 0.3F,
       {{12, 0, false}, {13, 0, false}, {9, 0, false}, {1, 0, true}, {0, 0, true}}, {25}},
      {Adapter::EgaMono, "egamono", 10, "A", {10, 0, 2}, 0.0F,
       {{12, 0, false}, {13, 0, false}, {9, 0, false}, {1, 0, false}, {10, 0, true}, {0, 0, true}},
       {25, 43}},
      {Adapter::Hercules, "hercules", 3, "3", {3, 0, 2}, 0.0F,
       {{12, 0, false},
        {13, 0, false},
        {9, 0, false},
        {1, 0, false},
        {10, 0, false},
        {3, 0, true},
        {0, 0, true}},
       {25}},
  };
  // clang-format on
  return cases;
}

// Mode requests in the order made, up to and including the first request for text mode.
std::vector<ModeRequest> ProbeRequests(const host::HeadlessHost& host) {
  std::vector<ModeRequest> requests;
  for (const TraceEvent& event : host.traces()) {
    if (event.kind != TraceEvent::Kind::Mode) continue;
    requests.push_back({event.mode, event.page, event.ok});
    // The break comes after the push, so the return to text mode is part of the list. Without such
    // a request the list runs to the end of the trace.
    if (event.mode == 0) break;
  }
  return requests;
}

// The text screen as it stood when the program last left it for a graphics mode.
std::vector<std::string> TextLeftForThePicture(const host::HeadlessHost& host) {
  std::vector<std::string> rows;
  const auto& traces = host.traces();
  // Testing i + 1 against the size keeps traces[i + 1] in range and skips an empty trace, where
  // size() - 1 would wrap round to a huge unsigned number.
  for (std::size_t i = 0; i + 1 < traces.size(); ++i) {
    const TraceEvent& event = traces[i];
    // A text trace counts only when it directly follows an accepted graphics mode. Later matches
    // overwrite earlier ones, so the modes tried by the probe give way to the picture's.
    if (event.kind == TraceEvent::Kind::Mode && event.ok && event.mode != 0 &&
        traces[i + 1].kind == TraceEvent::Kind::Text)
      rows = traces[i + 1].rows;
  }
  return rows;
}

// Gives -1 when no frame was shown in a graphics mode. Text frames are passed over, so the text
// screen put back at shutdown doesn't hide the picture's mode.
int LastGraphicsMode(const host::HeadlessHost& host) {
  int mode = -1;
  for (const host::DisplayCopy& frame : host.frames())
    if (frame.mode != 0) mode = frame.mode;
  return mode;
}

class ProbeOutcome : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(ProbeOutcome, SettlesOnTheBestModeAndRestoresTheStartUpRows) {
  const ProbeCase& expected = GetParam();
  for (const int16_t rows : expected.startRows) {
    SCOPED_TRACE("start-up rows " + std::to_string(rows));
    host::HeadlessHost host(0);
    host.KeyAt(1.0, "x");
    screen::MachineConfig config;
    config.adapter = expected.adapter;
    config.textRows = rows;
    const screen::RunResult result = driver::RunHalvo(config, host);

    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.report, "");
    EXPECT_EQ(state::probedMode, expected.probedMode);
    EXPECT_EQ(state::availableModes, expected.availableModes);
    EXPECT_EQ(state::profile.mode, expected.profile.mode);
    EXPECT_EQ(state::profile.paletteSize, expected.profile.paletteSize);
    EXPECT_EQ(state::profile.colourCount, expected.profile.colourCount);
    EXPECT_EQ(state::frameDelay, expected.frameDelay);
    EXPECT_EQ(LastGraphicsMode(host), expected.profile.mode);
    EXPECT_EQ(ProbeRequests(host), expected.probeRequests);

    // The probe leaves 80 x 25 whatever the screen had at start; shutdown brings the rows back.
    const std::vector<std::string> computed = TextLeftForThePicture(host);
    EXPECT_EQ(computed.size(), 25U);
    if (!computed.empty()) {
      EXPECT_EQ(computed.front().size(), 80U);
    }
    EXPECT_EQ(state::startTextRows, rows);
    const screen::Machine& machine = screen::TheMachine();
    EXPECT_EQ(machine.video.mode, 0);
    EXPECT_EQ(machine.text.columns, 80);
    EXPECT_EQ(machine.text.rows, rows);
    ASSERT_FALSE(host.frames().empty());
    EXPECT_EQ(host.frames().back().mode, 0);
    EXPECT_EQ(host.frames().back().textRows, rows);
  }
}

INSTANTIATE_TEST_SUITE_P(Adapters, ProbeOutcome, ::testing::ValuesIn(ProbeCases()),
                         [](const ::testing::TestParamInfo<ProbeCase>& adapter) {
                           return std::string(adapter.param.name);
                         });

// Searches row by row, so a text broken across two rows is not found. Moving on by one character
// counts overlapping matches too.
int Occurrences(const std::vector<std::string>& rows, std::string_view text) {
  int count = 0;
  for (const std::string& row : rows)
    for (std::size_t at = row.find(text); at != std::string::npos; at = row.find(text, at + 1))
      ++count;
  return count;
}

TEST(DisplayProbe, WithoutAnyGraphicsModeSaysSoOnceAndEndsWithStatusZero) {
  host::HeadlessHost host(0);
  host.KeyAt(1.0, "x");
  screen::MachineConfig config;
  config.adapter = Adapter::Mda;
  const screen::RunResult result = driver::RunHalvo(config, host);

  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.report, "");
  // No request for text mode ends this list, since no graphics mode was entered. ProbeRequests
  // therefore returns the whole trace, and the comparison also shows that no mode was requested
  // after the sixth refusal.
  const std::vector<ModeRequest> everyCandidateRefused = {
      {12, 0, false}, {13, 0, false}, {9, 0, false}, {1, 0, false}, {10, 0, false}, {3, 0, false}};
  EXPECT_EQ(ProbeRequests(host), everyCandidateRefused);

  // The start-up screen is kept: the message on its first row, where the cursor stood, then a
  // line end; nothing else is written and nothing after the probe runs.
  const std::vector<std::string> rows = screen::TextRows();
  ASSERT_EQ(rows.size(), 25U);
  EXPECT_EQ(Occurrences(rows, kNoGraphics), 1);
  EXPECT_EQ(rows[0], std::string(kNoGraphics) + std::string(80 - kNoGraphics.size(), ' '));
  for (std::size_t r = 1; r < rows.size(); ++r) EXPECT_EQ(rows[r], std::string(80, ' ')) << r;
  EXPECT_EQ(screen::TheMachine().text.cursorRow, 2);
  EXPECT_EQ(screen::TheMachine().text.cursorColumn, 1);
  EXPECT_EQ(state::tileCount, 0);
  EXPECT_EQ(state::tiles.Size(), 0);
  EXPECT_EQ(LastGraphicsMode(host), -1);
  ASSERT_FALSE(host.frames().empty());
  const host::DisplayCopy& shown = host.frames().back();
  // Reads the host's last display copy rather than the machine's memory, to check that the message
  // was really shown. The cells run row by row, so the first textColumns of them are row 1.
  std::string firstRow;
  for (int c = 0; c < shown.textColumns; ++c)
    firstRow.push_back(static_cast<char>(shown.text[static_cast<std::size_t>(c)].character));
  EXPECT_EQ(firstRow.substr(0, kNoGraphics.size()), kNoGraphics);
}

// Calls the probe directly instead of RunHalvo, because the cursor has to be moved after the
// machine is powered on and before the probe starts.
TEST(DisplayProbe, TheFatalMessageGoesWhereverTheCursorStands) {
  host::HeadlessHost host(0);
  screen::MachineConfig config;
  config.adapter = Adapter::Mda;
  screen::PowerOn(config, host);
  state::ResetSharedState();
  screen::MoveCursor(5, 10);

  // Stays -1 if ProbeDisplay returns instead of throwing ProgramEnd, so the check below fails in
  // that case too.
  int status = -1;
  try {
    driver::ProbeDisplay();
  } catch (const screen::ProgramEnd& end) {
    status = end.status;
  }
  EXPECT_EQ(status, 0);
  const std::vector<std::string> rows = screen::TextRows();
  EXPECT_EQ(Occurrences(rows, kNoGraphics), 1);
  // rows[4] is screen row 5. Index 9 is column 10, so columns 1 to 9 stay blank and the message
  // fills columns 10 to 56.
  EXPECT_EQ(rows[4].substr(0, 9), std::string(9, ' '));
  EXPECT_EQ(rows[4].substr(9, kNoGraphics.size()), kNoGraphics);
  EXPECT_EQ(screen::TheMachine().text.cursorRow, 6);
  EXPECT_EQ(screen::TheMachine().text.cursorColumn, 1);
  EXPECT_EQ(screen::TheMachine().video.mode, 0);
}

// With a graphics mode available the probe returns normally, so the screen is seen before any
// shutdown: 25 rows, while startTextRows keeps the 43 that shutdown will need.
TEST(DisplayProbe, LeavesTextModeEightyByTwentyFiveWithTheRowsItFound) {
  host::HeadlessHost host(0);
  screen::MachineConfig config;
  config.textRows = 43;
  screen::PowerOn(config, host);
  state::ResetSharedState();
  driver::ProbeDisplay();
  EXPECT_EQ(state::startTextRows, 43);
  const screen::Machine& machine = screen::TheMachine();
  EXPECT_EQ(machine.video.mode, 0);
  EXPECT_EQ(machine.video.activePage, 0);
  EXPECT_EQ(machine.text.columns, 80);
  EXPECT_EQ(machine.text.rows, 25);
}

}  // namespace
