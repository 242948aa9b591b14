// Tile storage under a tight memory budget: the out-of-memory rows, the key wait, the lowered
// counts, repeated reductions, and the end when a count reaches zero.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "driver/halvo.hpp"
#include "driver/storage.hpp"
#include "host/headless/headless.hpp"
#include "screen/machine.hpp"
#include "screen/services.hpp"
#include "state/state.hpp"
#include "surface/tile.hpp"

namespace {

using screen::TraceEvent;

// Budget bytes one tile takes: its tileOrder entry and its record.
constexpr int32_t kBytesPerTile = static_cast<int32_t>(sizeof(int16_t) + sizeof(surface::Tile));
// The record takes 46 of these bytes and the order entry 2. The budgets below scale with the sum,
// so the assert serves to make a change in the record's size show up at build time.
static_assert(kBytesPerTile == 48);

// A budget that holds `fits` tiles with some room to spare, but not `failsAt` tiles.
constexpr int32_t BudgetBetween(int fits, int failsAt) {
  // The midpoint plus one tile: BudgetBetween(91, 112) is (4368 + 5376) / 2 + 48 = 4920 bytes,
  // room for 102 tiles. The result stays under failsAt tiles only when the two counts lie more
  // than two apart; at a gap of two it would hold failsAt tiles exactly.
  return (fits * kBytesPerTile + failsAt * kBytesPerTile) / 2 + kBytesPerTile;
}

const std::string kOutOfMemoryRow = "Out of memory";
// The trailing space is part of the text. It makes this row 28 characters and the sections row 32,
// the lengths that the padding and cursor checks below count on.
const std::string kPanels8To7 = "Reducing panels from 8 to 7 ";
const std::string kSections14To13 = "Reducing sections from 14 to 13 ";

std::string Blanks(std::size_t count) { return std::string(count, ' '); }

// Rows count from 1 as on the screen, while the cells lie row after row from 0: with 80 columns,
// row 23 starts at cell 1760.
std::string RowOf(const host::DisplayCopy& frame, int row) {
  std::string text;
  for (int c = 0; c < frame.textColumns; ++c)
    text.push_back(static_cast<char>(
        frame.text[static_cast<std::size_t>((row - 1) * frame.textColumns + c)].character));
  return text;
}

// The text screen as it stood when the program left it for the picture.
std::vector<std::string> TextLeftForThePicture(const host::HeadlessHost& host) {
  std::vector<std::string> rows;
  const auto& traces = host.traces();
  // Each match replaces the one before, so the last successful switch to a nonzero mode that is
  // directly followed by a text trace wins. Comparing i + 1 with the size keeps an empty trace
  // list from wrapping round. Without a match the result is empty, so callers must check the size
  // before indexing.
  for (std::size_t i = 0; i + 1 < traces.size(); ++i)
    if (traces[i].kind == TraceEvent::Kind::Mode && traces[i].ok && traces[i].mode != 0 &&
        traces[i + 1].kind == TraceEvent::Kind::Text)
      rows = traces[i + 1].rows;
  return rows;
}

const host::DisplayCopy* FirstGraphicsFrame(const host::HeadlessHost& host) {
  for (const host::DisplayCopy& frame : host.frames())
    if (frame.mode != 0) return &frame;
  return nullptr;
}

// Each distinct panels row shown on row 23 while text frames were presented, with the time it
// first appeared.
std::vector<std::pair<std::string, double>> PanelsMessagesShown(const host::HeadlessHost& host) {
  std::vector<std::pair<std::string, double>> shown;
  for (const host::DisplayCopy& frame : host.frames()) {
    // Text frames too short to hold the sections row below this one are passed over too.
    if (frame.mode != 0 || frame.textRows < 24) continue;
    const std::string row = RowOf(frame, 23);
    if (row.rfind("Reducing panels from", 0) != 0) continue;
    // A message can stand over many frames, so only a change from the last one recorded adds an
    // entry. The cut at 28 characters keeps the rest of the row, where a status line may appear,
    // from making one message look like two.
    if (shown.empty() || shown.back().first != row.substr(0, 28))
      shown.emplace_back(row.substr(0, 28), frame.at);
  }
  return shown;
}

// Comparing a sorted copy with 0 to count - 1 catches a wrong size, a gap, a duplicate and an
// index out of range in one step: {0, 0, 2} fails for a count of 3. The order of the entries does
// not matter.
bool HoldsEachIndexOnce(const screen::Array<int16_t>& order, int count) {
  std::vector<int16_t> sorted(order.Data(), order.Data() + order.Size());
  std::sort(sorted.begin(), sorted.end());
  std::vector<int16_t> expected(static_cast<std::size_t>(count));
  std::iota(expected.begin(), expected.end(), int16_t{0});
  return sorted == expected;
}

// --- The storage on its own -------------------------------------------------------------------

class TileStorage : public ::testing::Test {
 protected:
  // The counts and arrays in state are shared by all tests and outlive each of them, so every test
  // calls this before it allocates; otherwise it could start from the lowered counts of the test
  // before.
  void PowerOn(int32_t memoryBytes) {
    screen::MachineConfig config;
    config.memoryBytes = memoryBytes;
    screen::PowerOn(config, host_);
    state::ResetSharedState();
  }
  static std::string Row(int row) {
    // A row of 0 turns into a huge index, which at() refuses with an exception.
    return screen::TextRows().at(static_cast<std::size_t>(row - 1));
  }

  host::HeadlessHost host_{0};
};

TEST_F(TileStorage, WithEnoughMemoryBothArraysHoldEveryTileAndNothingIsShown) {
  PowerOn(screen::kDefaultMemory);
  driver::AllocateTileStorage();
  EXPECT_EQ(state::panels, 8);
  EXPECT_EQ(state::sections, 14);
  EXPECT_EQ(state::tileCount, 112);
  EXPECT_EQ(state::tiles.Size(), 112);
  EXPECT_EQ(state::tileOrder.Size(), 112);
  for (const std::string& row : screen::TextRows()) EXPECT_EQ(row, Blanks(80));
  // 112 * 48 = 5376 bytes, so the two arrays are the whole charge against the budget.
  EXPECT_EQ(screen::TheMachine().memoryInUse, 112 * kBytesPerTile);
}

TEST_F(TileStorage, OneShortageShowsThreeRowsTakesAPendingKeyAndLowersBothCounts) {
  // 4920 bytes: the 112 tiles of 8 by 14 need 5376 and fail, the 91 of 7 by 13 need 4368 and fit.
  PowerOn(BudgetBetween(91, 112));
  screen::TheMachine().keyboard.push_back("k");
  driver::AllocateTileStorage();

  EXPECT_EQ(Row(22), kOutOfMemoryRow + Blanks(80 - 13));
  EXPECT_EQ(Row(23), kPanels8To7 + Blanks(80 - 28));
  EXPECT_EQ(Row(24), kSections14To13 + Blanks(80 - 32));
  EXPECT_EQ(screen::TheMachine().text.cursorRow, 24);
  // The sections row is 32 characters long with its trailing space, which leaves the cursor in
  // column 33.
  EXPECT_EQ(screen::TheMachine().text.cursorColumn, 33);
  EXPECT_TRUE(screen::TheMachine().keyboard.empty());
  EXPECT_EQ(host_.elapsed(), 0.0);  // the key was already there: no wait

  EXPECT_EQ(state::panels, 7);
  EXPECT_EQ(state::sections, 13);
  EXPECT_EQ(state::tileCount, 91);
  EXPECT_EQ(state::tiles.Size(), 91);
  EXPECT_EQ(state::tileOrder.Size(), 91);
  // The first attempt's tileOrder was given back before the second was made.
  EXPECT_EQ(screen::TheMachine().memoryInUse, 91 * kBytesPerTile);
}

TEST_F(TileStorage, ASecondShortageWritesOverTheFirstRowsWithTheNewCounts) {
  // 3960 bytes: 112 and 91 tiles (4368 bytes) both fail, and 72 tiles (3456 bytes) fit. That makes
  // two messages, hence the two keys queued below.
  PowerOn(BudgetBetween(72, 91));
  screen::TheMachine().keyboard.push_back("a");
  screen::TheMachine().keyboard.push_back("b");
  driver::AllocateTileStorage();

  EXPECT_EQ(Row(22), kOutOfMemoryRow + Blanks(80 - 13));
  EXPECT_EQ(Row(23), "Reducing panels from 7 to 6 " + Blanks(80 - 28));
  EXPECT_EQ(Row(24), "Reducing sections from 13 to 12 " + Blanks(80 - 32));
  // Blank rows on both sides show that the second message neither scrolled the first one up nor
  // went below it.
  EXPECT_EQ(Row(21), Blanks(80));
  EXPECT_EQ(Row(25), Blanks(80));
  EXPECT_EQ(state::panels, 6);
  EXPECT_EQ(state::sections, 12);
  EXPECT_EQ(state::tileCount, 72);
  EXPECT_EQ(state::tiles.Size(), 72);
}

// --- Whole runs --------------------------------------------------------------------------------

screen::MachineConfig WithMemory(int32_t bytes) {
  screen::MachineConfig config;
  config.memoryBytes = bytes;
  return config;
}

TEST(TileStorageRun, EnoughMemoryNeedsNoMessageAndNoWait) {
  host::HeadlessHost host(0);
  host.KeyAt(1.0, "x");
  EXPECT_EQ(driver::RunHalvo({}, host).status, 0);
  EXPECT_EQ(state::tileCount, 112);
  const std::vector<std::string> rows = TextLeftForThePicture(host);
  ASSERT_EQ(rows.size(), 25U);
  EXPECT_EQ(rows[21], Blanks(80));
  const host::DisplayCopy* picture = FirstGraphicsFrame(host);
  ASSERT_NE(picture, nullptr);
  // The only key comes at 1.0, so a picture this early cannot have waited for it.
  EXPECT_LT(picture->at, 0.1);
}

TEST(TileStorageRun, OneShortageWaitsForTheKeyThenDrawsSevenByThirteenTiles) {
  host::HeadlessHost host(0);
  host.KeyAt(1.0, "k");  // acknowledges the message
  host.KeyAt(3.0, "x");  // ends the animation
  const screen::RunResult result = driver::RunHalvo(WithMemory(BudgetBetween(91, 112)), host);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.report, "");

  // The rows as the switch to the picture found them (the status line may stand from column 60).
  const std::vector<std::string> rows = TextLeftForThePicture(host);
  ASSERT_EQ(rows.size(), 25U);
  EXPECT_EQ(rows[21], kOutOfMemoryRow + Blanks(80 - 13));
  EXPECT_EQ(rows[22].substr(0, 59), kPanels8To7 + Blanks(59 - 28));
  EXPECT_EQ(rows[23].substr(0, 59), kSections14To13 + Blanks(59 - 32));

  // Shown before the key came, with the cursor after the last count.
  const auto shown = PanelsMessagesShown(host);
  ASSERT_EQ(shown.size(), 1U);
  EXPECT_EQ(shown[0].first, kPanels8To7);
  EXPECT_LT(shown[0].second, 1.0);
  bool cursorAfterTheCount = false;
  // Every matching frame sets the flag anew, so the last one before the key decides. If the
  // message never showed, the flag stays false.
  for (const host::DisplayCopy& frame : host.frames())
    if (frame.mode == 0 && frame.at < 1.0 && RowOf(frame, 22).rfind(kOutOfMemoryRow, 0) == 0)
      cursorAfterTheCount = frame.cursorRow == 24 && frame.cursorColumn == 33;
  EXPECT_TRUE(cursorAfterTheCount);

  const host::DisplayCopy* picture = FirstGraphicsFrame(host);
  ASSERT_NE(picture, nullptr);
  // The lower bound shows that the picture waited for the key at 1.0, the upper one that it did
  // not need the key at 3.0.
  EXPECT_GE(picture->at, 1.0);
  EXPECT_LT(picture->at, 2.0);
  EXPECT_EQ(picture->mode, 12);
  EXPECT_EQ(state::panels, 7);
  EXPECT_EQ(state::sections, 13);
  EXPECT_EQ(state::tileCount, 91);
  EXPECT_EQ(state::tiles.Size(), 91);
  EXPECT_TRUE(HoldsEachIndexOnce(state::tileOrder, 91));
  EXPECT_GE(host.elapsed(), 3.0);  // the first key went to the message, not to the animation
}

TEST(TileStorageRun, AKeyPressedBeforeTheMessageIsTakenWithoutAPause) {
  host::HeadlessHost host(0);
  host.KeyAt(0.0, "a");
  host.KeyAt(2.0, "x");
  EXPECT_EQ(driver::RunHalvo(WithMemory(BudgetBetween(91, 112)), host).status, 0);
  EXPECT_EQ(state::tileCount, 91);
  // at() throws on an empty result, so a run that never reached the picture fails here and not by
  // a read past the end.
  EXPECT_EQ(TextLeftForThePicture(host).at(21), kOutOfMemoryRow + Blanks(80 - 13));
  const host::DisplayCopy* picture = FirstGraphicsFrame(host);
  ASSERT_NE(picture, nullptr);
  EXPECT_LT(picture->at, 0.1);
  EXPECT_GE(host.elapsed(), 2.0);  // the pending key was used up by the message
}

TEST(TileStorageRun, RepeatedShortagesLowerBothCountsOnceForEachKey) {
  host::HeadlessHost host(0);
  host.KeyAt(1.0, "1");
  host.KeyAt(2.0, "2");
  host.KeyAt(3.0, "3");
  host.KeyAt(5.0, "x");
  // 3096 bytes: 112, 91 and 72 tiles (3456 bytes) fail and 55 (2640 bytes) fit. Three messages
  // take the first three keys, and the fourth ends the animation.
  EXPECT_EQ(driver::RunHalvo(WithMemory(BudgetBetween(55, 72)), host).status, 0);

  const auto shown = PanelsMessagesShown(host);
  ASSERT_EQ(shown.size(), 3U);
  EXPECT_EQ(shown[0].first, kPanels8To7);
  EXPECT_EQ(shown[1].first, "Reducing panels from 7 to 6 ");
  EXPECT_EQ(shown[2].first, "Reducing panels from 6 to 5 ");
  EXPECT_LT(shown[0].second, 1.0);
  // The second message cannot come before the key at 1.0 has answered the first, nor the third
  // before the key at 2.0.
  EXPECT_GE(shown[1].second, 1.0);
  EXPECT_GE(shown[2].second, 2.0);
  const std::vector<std::string> rows = TextLeftForThePicture(host);
  ASSERT_EQ(rows.size(), 25U);
  EXPECT_EQ(rows[23].substr(0, 32), "Reducing sections from 12 to 11 ");

  EXPECT_EQ(state::panels, 5);
  EXPECT_EQ(state::sections, 11);
  EXPECT_EQ(state::tileCount, 55);
  EXPECT_EQ(state::tiles.Size(), 55);
  const host::DisplayCopy* picture = FirstGraphicsFrame(host);
  ASSERT_NE(picture, nullptr);
  EXPECT_GE(picture->at, 3.0);
}

TEST(TileStorageRun, ReductionsDownToZeroTilesEndInTheUnguardedReport) {
  host::HeadlessHost host(0);
  // Eight reductions use eight of these keys; the rest are spare, so the run cannot stall for want
  // of one.
  for (int k = 1; k <= 12; ++k) host.KeyAt(k, "k");
  // Too little for even one panel of seven sections.
  const screen::RunResult result = driver::RunHalvo(WithMemory(7 * kBytesPerTile - 1), host);

  EXPECT_EQ(result.status, 255);
  EXPECT_NE(result.report.find("Subscript out of range"), std::string::npos) << result.report;
  EXPECT_NE(result.report.find("tileOrder"), std::string::npos) << result.report;
  EXPECT_EQ(state::panels, 0);
  EXPECT_EQ(state::sections, 6);
  // The last size that could fail is 1 by 7: it needs 336 bytes and the budget is 335. The next is
  // 0 by 6, and no tiles need no memory, so the reductions stop there and the run ends on a
  // tileOrder subscript instead.
  EXPECT_EQ(state::tileCount, 0);
  EXPECT_EQ(PanelsMessagesShown(host).size(), 8U);
  EXPECT_EQ(PanelsMessagesShown(host).back().first, "Reducing panels from 1 to 0 ");
  EXPECT_EQ(FirstGraphicsFrame(host), nullptr);

  // The comparison is made within single rows, so it holds only while the whole report fits on
  // one.
  bool reportOnScreen = false;
  for (const std::string& row : screen::TextRows())
    reportOnScreen = reportOnScreen || row.rfind(result.report, 0) == 0;
  EXPECT_TRUE(reportOnScreen);
}

}  // namespace
