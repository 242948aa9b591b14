// The MOUSE module against a scripted driver on interrupt 0x33: what each routine sends, what it
// makes of the answers, and the refusals that never reach the driver. A few cases also run
// against the machine's own driver.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/headless/headless.hpp"
#include "mouse/mouse.hpp"
#include "screen/interrupts.hpp"
#include "screen/machine.hpp"

namespace {

using screen::RegisterRecordX;

// A driver whose answers a test sets: it records the registers of every call as they arrive.
struct ScriptedDriver {
  // One bit per button: 1 is left, 2 is right and 4 is middle, so 5 means left and middle
  // together.
  int16_t buttons = 0, x = 0, y = 0;
  int16_t buttonCount = 2;
  int16_t version = 0x0626;
  int16_t stateSize = 10;
  std::vector<RegisterRecordX> calls;

  // Stores a copy before changing anything, so `calls` holds what the module sent and not what it
  // got back. Functions without a case return with their registers as they came.
  void Answer(RegisterRecordX& r) {
    calls.push_back(r);
    switch (r.ax) {
      case 0x00:
      case 0x21:
        // The two resets share one answer: -1 in ax says a driver is there, and bx carries the
        // number of buttons.
        r.ax = -1;
        r.bx = buttonCount;
        break;
      case 0x03:
        r.bx = buttons;
        r.cx = x;
        r.dx = y;
        break;
      case 0x15: r.bx = stateSize; break;
      case 0x24: r.bx = version; break;
      default: break;
    }
  }
  // Lists only the function numbers, in call order, so a test can check both which calls were made
  // and that no others were.
  std::vector<int16_t> Functions() const {
    std::vector<int16_t> functions;
    for (const RegisterRecordX& call : calls) functions.push_back(call.ax);
    return functions;
  }
};

class MouseModule : public ::testing::Test {
 protected:
  void SetUp() override {
    screen::PowerOn({}, host_);
    mouse::ResetMouseModule();
    // The handler captures the fixture, so it must not outlive it; TearDown removes it while
    // `driver_` still exists.
    screen::OverrideInterrupt(0x33, [this](RegisterRecordX& r) { driver_.Answer(r); });
  }
  void TearDown() override {
    screen::ClearInterruptOverrides();
    mouse::ResetMouseModule();
  }
  // Gives interrupt 0x33 back to the machine's own driver.
  void UseMachineDriver() { screen::OverrideInterrupt(0x33, nullptr); }

  host::HeadlessHost host_{0};
  ScriptedDriver driver_;
};

struct Clicks {
  int16_t left, middle, right;
  // Lets a test compare all three buttons in one EXPECT_EQ.
  friend bool operator==(const Clicks&, const Clicks&) = default;
};

struct ClickCase {
  const char* name;
  // Runs in step with `reported`: the entry at index i is the driver's button state during poll i,
  // and the test first asserts that the lengths match.
  std::vector<int16_t> buttonsAtEachPoll;
  std::vector<Clicks> reported;
};

class ReadMouseClicksCase : public MouseModule, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ReadMouseClicksCase, ReportsEachClickOnceWhenItIsOver) {
  const ClickCase& c = GetParam();
  ASSERT_EQ(c.buttonsAtEachPoll.size(), c.reported.size());
  for (std::size_t poll = 0; poll < c.reported.size(); ++poll) {
    driver_.buttons = c.buttonsAtEachPoll[poll];
    // Starting from 9, a value no case expects, shows that the routine writes all three results,
    // zeros included.
    Clicks got{9, 9, 9};
    mouse::ReadMouseClicks(got.left, got.middle, got.right);
    EXPECT_EQ(got, c.reported[poll]) << c.name << ", poll " << poll;
  }
  // The parentheses build a vector of n elements with the value 3: each poll makes exactly one
  // call, to function 3.
  EXPECT_EQ(driver_.Functions(), std::vector<int16_t>(c.reported.size(), 3));
}

constexpr Clicks kNone{0, 0, 0};

// A click is reported at the first poll that finds no button down, and it names the set seen at
// the poll before. In {1, 3, 2, 0} nothing is reported while something is down; the final 0 then
// reports 2, right alone, although left was down earlier. In {1, 0, 0} the third poll reports
// nothing, because the click has already been given out.
INSTANTIATE_TEST_SUITE_P(
    Sequences, ReadMouseClicksCase,
    ::testing::Values(
        ClickCase{"left down, then up", {1, 0, 0}, {kNone, {1, 0, 0}, kNone}},
        ClickCase{"right held over polls", {2, 2, 2, 0}, {kNone, kNone, kNone, {0, 0, 1}}},
        ClickCase{"the latest set seen down", {1, 3, 2, 0}, {kNone, kNone, kNone, {0, 0, 1}}},
        ClickCase{"left and middle together", {5, 0}, {kNone, {1, 1, 0}}},
        ClickCase{"middle alone", {4, 0}, {kNone, {0, 1, 0}}},
        ClickCase{"nothing ever down", {0, 0, 0}, {kNone, kNone, kNone}},
        ClickCase{"two clicks in a row", {1, 0, 2, 0}, {kNone, {1, 0, 0}, kNone, {0, 0, 1}}}),
    [](const auto& param) {
      // GoogleTest accepts only letters, digits and underscores in a parameter's name, so "left
      // down, then up" becomes "left_down__then_up".
      std::string name = param.param.name;
      for (char& ch : name)
        if (ch == ' ' || ch == ',') ch = '_';
      return name;
    });

TEST_F(MouseModule, HeldButtonsAreForgottenOnceReported) {
  driver_.buttons = 1;
  int16_t l = 0, m = 0, r = 0;
  mouse::ReadMouseClicks(l, m, r);
  // The module keeps the raw button bits between polls; the next poll with nothing down turns them
  // into a click and clears them.
  EXPECT_EQ(mouse::heldButtons, 1);
  driver_.buttons = 0;
  mouse::ReadMouseClicks(l, m, r);
  EXPECT_EQ(l, 1);
  EXPECT_EQ(mouse::heldButtons, 0);
}

TEST_F(MouseModule, ReadMouseButtonsReportsWhatIsDownNow) {
  driver_.buttons = 5;
  int16_t l = 9, m = 9, r = 9;
  mouse::ReadMouseButtons(l, m, r);
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ((Clicks{l, m, r}), (Clicks{1, 1, 0}));
  driver_.buttons = 2;
  mouse::ReadMouseButtons(l, m, r);
  EXPECT_EQ((Clicks{l, m, r}), (Clicks{0, 0, 1}));
}

struct CellCase {
  int16_t pixel, cell;
};

class CellConversion : public MouseModule, public ::testing::WithParamInterface<CellCase> {};

// The whole of pixel / 8 + 1 is rounded, not the quotient alone: pixel 4 gives 1.5 and so cell 2,
// whereas rounding 0.5 first would give cell 1.
TEST_P(CellConversion, APixelComesBackAsTheNearestCellHalvesToEven) {
  driver_.x = GetParam().pixel;
  driver_.y = GetParam().pixel;
  int16_t row = 0, column = 0;
  // The last argument selects the form of the coordinates: 1 for cells counted from 1, 0 for plain
  // pixels.
  mouse::ReadMousePosition(row, column, 1);
  EXPECT_EQ(row, GetParam().cell);
  EXPECT_EQ(column, GetParam().cell);
}

INSTANTIATE_TEST_SUITE_P(Pixels, CellConversion,
                         ::testing::Values(CellCase{0, 1}, CellCase{3, 1}, CellCase{4, 2},
                                           CellCase{7, 2}, CellCase{8, 2}, CellCase{12, 2},
                                           CellCase{20, 4}, CellCase{28, 4}, CellCase{36, 6},
                                           CellCase{639, 81}, CellCase{-4, 0}));

TEST_F(MouseModule, ReadMousePositionTakesRowFromDxAndColumnFromCx) {
  // x and y differ so that swapped registers would show.
  driver_.x = 100;
  driver_.y = 37;
  int16_t row = 0, column = 0;
  mouse::ReadMousePosition(row, column, 0);
  EXPECT_EQ(row, 37);
  EXPECT_EQ(column, 100);
  mouse::ReadMousePosition(row, column, 1);
  EXPECT_EQ(row, 6);      // 37 / 8 + 1 = 5.625
  EXPECT_EQ(column, 14);  // 100 / 8 + 1 = 13.5, to the even 14
}

TEST_F(MouseModule, SetMousePositionSendsColumnInCxAndRowInDx) {
  mouse::SetMousePosition(3, 5, 1);
  mouse::SetMousePosition(30, 50, 0);
  ASSERT_EQ(driver_.calls.size(), 2U);
  EXPECT_EQ(driver_.calls[0].ax, 4);
  // A cell goes out as (cell - 1) * 8, its first pixel: column 5 becomes 32 and row 3 becomes 16.
  // The second call, in pixel form, sends 50 and 30 as they are.
  EXPECT_EQ(driver_.calls[0].cx, 32);
  EXPECT_EQ(driver_.calls[0].dx, 16);
  EXPECT_EQ(driver_.calls[1].cx, 50);
  EXPECT_EQ(driver_.calls[1].dx, 30);
}

TEST_F(MouseModule, SetMouseLimitsSendsTheVerticalRangeFirst) {
  // The arguments run top, left, bottom, right, while the driver takes one range per call:
  // function 8 for rows, then function 7 for columns, with the minimum in cx and the maximum in
  // dx.
  mouse::SetMouseLimits(2, 3, 10, 40, 1);
  ASSERT_EQ(driver_.calls.size(), 2U);
  EXPECT_EQ(driver_.calls[0].ax, 8);
  EXPECT_EQ(driver_.calls[0].cx, 8);   // top
  EXPECT_EQ(driver_.calls[0].dx, 72);  // bottom
  EXPECT_EQ(driver_.calls[1].ax, 7);
  EXPECT_EQ(driver_.calls[1].cx, 16);   // left
  EXPECT_EQ(driver_.calls[1].dx, 312);  // right
}

TEST_F(MouseModule, SetMouseExclusionAreaSendsItsCornersAndForgetsThePointerWasShown) {
  mouse::ShowMouseCursor(1);
  ASSERT_EQ(mouse::cursorShown, 1);
  mouse::SetMouseExclusionArea(1, 2, 3, 4, 1);
  ASSERT_EQ(driver_.calls.size(), 2U);
  const RegisterRecordX& call = driver_.calls[1];
  EXPECT_EQ(call.ax, 0x10);
  EXPECT_EQ(call.cx, 8);   // left
  EXPECT_EQ(call.dx, 0);   // top
  EXPECT_EQ(call.si, 24);  // right
  EXPECT_EQ(call.di, 16);  // bottom
  // Function 0x10 can hide the pointer, so the module must drop its note that it is shown.
  // Otherwise the next ShowMouseCursor(1) would look like no change and be skipped.
  EXPECT_EQ(mouse::cursorShown, 0);
  mouse::ShowMouseCursor(1);  // asks the driver again
  EXPECT_EQ(driver_.Functions(), (std::vector<int16_t>{1, 0x10, 1}));
}

// A routine called with coordinates in cell form, where some are below 1.
struct RefusalCase {
  const char* name;
  // A plain function pointer is enough because the lambdas capture nothing; the same coordinates
  // can then be tried in both forms.
  void (*call)(int16_t inCells);
  // The calls expected once the same values are passed as pixels, where no refusal applies.
  std::vector<int16_t> functionsWhenPixels;
};

class CellRefusal : public MouseModule, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(CellRefusal, ACellBelowOneNeverReachesTheDriverButPixelsGoUnchanged) {
  // Set beforehand so that a refused exclusion area can be seen to leave the flag alone; an
  // accepted one clears it.
  mouse::cursorShown = 1;
  GetParam().call(1);
  EXPECT_TRUE(driver_.calls.empty());
  EXPECT_EQ(mouse::cursorShown, 1);
  GetParam().call(0);
  EXPECT_EQ(driver_.Functions(), GetParam().functionsWhenPixels);
}

// One bad coordinate is enough to refuse the whole call, so limits with only a bad right edge do
// not send the vertical range either. The last case fails at the upper end: (4097 - 1) * 8 is
// 32768, one more than an int16_t holds.
INSTANTIATE_TEST_SUITE_P(
    Routines, CellRefusal,
    ::testing::Values(
        RefusalCase{"position_row_0", [](int16_t c) { mouse::SetMousePosition(0, 5, c); }, {4}},
        RefusalCase{
            "position_column_negative", [](int16_t c) { mouse::SetMousePosition(5, -1, c); }, {4}},
        RefusalCase{
            "limits_top_0", [](int16_t c) { mouse::SetMouseLimits(0, 1, 2, 2, c); }, {8, 7}},
        RefusalCase{
            "limits_right_0", [](int16_t c) { mouse::SetMouseLimits(1, 1, 2, 0, c); }, {8, 7}},
        RefusalCase{"exclusion_bottom_0",
                    [](int16_t c) { mouse::SetMouseExclusionArea(1, 1, 0, 2, c); },
                    {0x10}},
        RefusalCase{"position_beyond_an_int16_pixel",
                    [](int16_t c) { mouse::SetMousePosition(4097, 1, c); },
                    {4}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(MouseModule, RefusedPixelValuesAreSentUnchanged) {
  mouse::SetMousePosition(0, 5, 0);
  ASSERT_EQ(driver_.calls.size(), 1U);
  EXPECT_EQ(driver_.calls[0].cx, 5);
  EXPECT_EQ(driver_.calls[0].dx, 0);
  mouse::SetMousePosition(4096, 4096, 1);  // the last cell whose pixel fits
  ASSERT_EQ(driver_.calls.size(), 2U);
  EXPECT_EQ(driver_.calls[1].cx, 32760);
}

TEST_F(MouseModule, SetMouseTextCursorBuildsThePointerMask) {
  mouse::SetMouseTextCursor(15, 7, 255);
  ASSERT_EQ(driver_.calls.size(), 1U);
  const RegisterRecordX& call = driver_.calls[0];
  EXPECT_EQ(call.ax, 0x0A);
  EXPECT_EQ(call.bx, 0);
  EXPECT_EQ(call.cx, 0);
  // The mask is background * 4096 + foreground * 256 + character: 7, 15 and 255 fill all the bits
  // of 0x7FFF. Likewise 1, 14 and 65 give 0x1E41 below.
  EXPECT_EQ(call.dx, 0x7FFF);
  mouse::SetMouseTextCursor(14, 1, 65);
  ASSERT_EQ(driver_.calls.size(), 2U);
  EXPECT_EQ(driver_.calls[1].dx, 0x1E41);
}

TEST_F(MouseModule, SetMouseTextCursorRefusesValuesAboveTheirBounds) {
  // Each call breaks just one bound, by one: foreground 15, background 7, character 255.
  mouse::SetMouseTextCursor(16, 0, 65);
  mouse::SetMouseTextCursor(0, 8, 65);
  mouse::SetMouseTextCursor(0, 0, 256);
  EXPECT_TRUE(driver_.calls.empty());
}

TEST_F(MouseModule, ShowMouseCursorTalksToTheDriverOnlyOnAChange) {
  mouse::ShowMouseCursor(1);
  mouse::ShowMouseCursor(1);
  EXPECT_EQ(driver_.Functions(), std::vector<int16_t>{1});
  // A value other than 0 or 1 is ignored and leaves the remembered state as it was.
  mouse::ShowMouseCursor(2);
  EXPECT_EQ(driver_.Functions(), std::vector<int16_t>{1});
  EXPECT_EQ(mouse::cursorShown, 1);
  mouse::ShowMouseCursor(0);
  mouse::ShowMouseCursor(0);
  EXPECT_EQ(driver_.Functions(), (std::vector<int16_t>{1, 2}));
  EXPECT_EQ(mouse::cursorShown, 0);
}

TEST_F(MouseModule, RegistersKeepWhatEarlierCallsLeftInThem) {
  mouse::SetMouseExclusionArea(2, 3, 4, 5, 0);
  // Differs from the 3 that the exclusion area leaves in cx, so the column shows which of the two
  // was read.
  driver_.x = 1;
  int16_t row = 0, column = 0;
  mouse::ReadMousePosition(row, column, 0);
  ASSERT_EQ(driver_.calls.size(), 2U);
  const RegisterRecordX& read = driver_.calls[1];
  EXPECT_EQ(read.ax, 3);
  EXPECT_EQ(read.cx, 3);  // left over from the exclusion area
  EXPECT_EQ(read.si, 5);
  EXPECT_EQ(read.di, 4);
  // The results are read from what came back, not from what was sent.
  EXPECT_EQ(column, 1);
}

TEST_F(MouseModule, MouseDriverControlResetsReportTheButtonCount) {
  driver_.buttonCount = 2;
  mouse::cursorShown = 1;
  int16_t request = 0;
  // The argument is both request and result: 0 sends function 0 and 1 sends function 0x21, and
  // either is overwritten with the button count. Both resets also clear the shown flag.
  mouse::MouseDriverControl(request);
  EXPECT_EQ(request, 2);
  EXPECT_EQ(mouse::cursorShown, 0);
  driver_.buttonCount = 3;
  mouse::cursorShown = 1;
  request = 1;
  mouse::MouseDriverControl(request);
  EXPECT_EQ(request, 3);
  EXPECT_EQ(mouse::cursorShown, 0);
  EXPECT_EQ(driver_.Functions(), (std::vector<int16_t>{0, 0x21}));
}

TEST_F(MouseModule, AnUnknownControlRequestChangesNothing) {
  mouse::cursorShown = 1;
  mouse::heldButtons = 2;
  int16_t request = 7;
  mouse::MouseDriverControl(request);
  EXPECT_EQ(request, 7);
  EXPECT_TRUE(driver_.calls.empty());
  EXPECT_EQ(mouse::cursorShown, 1);
  EXPECT_EQ(mouse::heldButtons, 2);
  EXPECT_EQ(mouse::saveAreaA.Size(), 0);
  request = -1;
  mouse::MouseDriverControl(request);
  EXPECT_EQ(request, -1);
  EXPECT_TRUE(driver_.calls.empty());
}

TEST_F(MouseModule, SaveRequestsSizeTheAreaAndPointTheDriverAtItsSecondElement) {
  driver_.stateSize = 10;
  int16_t request = 2;
  // Requests 2 and 3 save to and restore from area A, 4 and 5 do the same with B. A save first
  // asks for the size with 0x15, then passes the area's address in es:dx to 0x16.
  mouse::MouseDriverControl(request);
  EXPECT_EQ(request, 2);
  EXPECT_EQ(mouse::saveAreaA.Size(), 12);  // indices 0 to size + 1
  ASSERT_EQ(driver_.Functions(), (std::vector<int16_t>{0x15, 0x16}));
  const screen::FarAddress second = screen::AddressOf(mouse::saveAreaA, 1);
  EXPECT_NE(second.segment, 0);
  EXPECT_EQ(driver_.calls[1].es, second.segment);
  EXPECT_EQ(driver_.calls[1].dx, second.offset);

  request = 5;  // restore from B: its own address
  mouse::MouseDriverControl(request);
  // Only one call was added: a restore does not ask for the size again.
  ASSERT_EQ(driver_.calls.size(), 3U);
  EXPECT_EQ(driver_.calls[2].ax, 0x17);
  EXPECT_EQ(driver_.calls[2].es, screen::AddressOf(mouse::saveAreaB, 1).segment);
  EXPECT_NE(driver_.calls[2].es, second.segment);
  EXPECT_EQ(mouse::saveAreaB.Size(), 0);  // a restore creates nothing
}

TEST_F(MouseModule, SavingAgainDropsTheAreasOldContent) {
  driver_.stateSize = 6;
  int16_t request = 4;
  mouse::MouseDriverControl(request);
  // The driver is pointed at element 1 and the scripted one writes no state, so only a fresh area
  // can turn this element back to 0.
  mouse::saveAreaB[0] = 77;
  driver_.stateSize = 20;
  request = 4;
  mouse::MouseDriverControl(request);
  EXPECT_EQ(mouse::saveAreaB.Size(), 22);
  EXPECT_EQ(mouse::saveAreaB[0], 0);
}

TEST_F(MouseModule, MouseVersionTextReadsTheMajorAndTwoMinorDigits) {
  std::string text;
  driver_.version = 0x0626;
  mouse::MouseVersionText(text);
  EXPECT_EQ(text, "6.26");
  driver_.version = 0x0805;
  mouse::MouseVersionText(text);
  EXPECT_EQ(text, "8.05");
  // The high byte is the major number, printed in decimal (0x1A is 26); the low byte gives two hex
  // digits, with the leading zero kept.
  driver_.version = 0x1A07;
  mouse::MouseVersionText(text);
  EXPECT_EQ(text, "26.07");
}

TEST_F(MouseModule, MouseDriverPresentTestsTheVectorThenEnablesTheDriver) {
  int16_t present = 9;
  mouse::MouseDriverPresent(present);  // 0x33 is answered (by the scripted driver)
  EXPECT_EQ(present, 1);
  // The segment found for the vector stays in the module's output registers; a nonzero one counts
  // as a driver being present.
  EXPECT_EQ(mouse::mouseOutX.es, screen::kMouseDriverSegment);
  EXPECT_EQ(driver_.Functions(), std::vector<int16_t>{0x20});
}

TEST_F(MouseModule, WithNoDriverTheVectorSegmentIsZeroAndNothingIsEnabled) {
  screen::MachineConfig config;
  config.mouse = false;
  // Powers the machine on a second time, now without a mouse; the scripted driver must also go, or
  // it could answer in place of the missing one.
  screen::PowerOn(config, host_);
  UseMachineDriver();
  int16_t present = 9;
  mouse::MouseDriverPresent(present);
  EXPECT_EQ(present, 0);
  EXPECT_EQ(mouse::mouseOutX.es, 0);
}

// --- The same routines over the machine's own driver -----------------------------------------

TEST_F(MouseModule, TheMachineDriverAnswersTheModule) {
  UseMachineDriver();
  int16_t request = 0;
  mouse::MouseDriverControl(request);
  EXPECT_EQ(request, 3);
  std::string text;
  mouse::MouseVersionText(text);
  EXPECT_EQ(text, "8.05");
  int16_t present = 0;
  mouse::MouseDriverPresent(present);
  EXPECT_EQ(present, 1);
  // Row 3, column 5 is stored as pixels 16 and 32, and 16 / 8 + 1 and 32 / 8 + 1 lead back to the
  // same cell without rounding.
  mouse::SetMousePosition(3, 5, 1);
  int16_t row = 0, column = 0;
  mouse::ReadMousePosition(row, column, 0);
  EXPECT_EQ(row, 16);
  EXPECT_EQ(column, 32);
  mouse::ReadMousePosition(row, column, 1);
  EXPECT_EQ(row, 3);
  EXPECT_EQ(column, 5);
}

TEST_F(MouseModule, SaveAndRestoreBringTheDriversStateBack) {
  UseMachineDriver();
  mouse::SetMouseLimits(2, 2, 10, 20, 1);
  mouse::SetMousePosition(5, 6, 1);
  int16_t request = 2;
  mouse::MouseDriverControl(request);
  // Everything checked later is changed after the save: minY goes from 8 to 0 and maxX from 152 to
  // 632, so the old values can only come from the restore.
  mouse::SetMouseLimits(1, 1, 25, 80, 1);
  mouse::SetMousePosition(20, 70, 1);
  request = 3;
  mouse::MouseDriverControl(request);
  const screen::MouseDriver& driver = screen::TheMachine().mouse;
  EXPECT_EQ(driver.minY, 8);
  EXPECT_EQ(driver.maxX, 152);
  int16_t row = 0, column = 0;
  mouse::ReadMousePosition(row, column, 1);
  EXPECT_EQ(row, 5);
  EXPECT_EQ(column, 6);
}

TEST_F(MouseModule, ARestoreWithNothingSavedLeavesTheDriverAlone) {
  UseMachineDriver();
  mouse::SetMousePosition(4, 9, 1);
  // Both areas are still empty here, so requests 3 and 5 each try a restore with nothing behind
  // it.
  int16_t request = 3;
  mouse::MouseDriverControl(request);
  request = 5;
  mouse::MouseDriverControl(request);
  int16_t row = 0, column = 0;
  mouse::ReadMousePosition(row, column, 1);
  EXPECT_EQ(row, 4);
  EXPECT_EQ(column, 9);
}

TEST_F(MouseModule, WithNoDriverEveryPollGivesTheSameHarmlessAnswer) {
  screen::MachineConfig config;
  config.mouse = false;
  screen::PowerOn(config, host_);
  UseMachineDriver();
  // Movement and a press are queued so that the test shows they do not reach the module when the
  // machine has no mouse.
  host_.At(0, screen::InputEvent::Move(200, 50));
  host_.At(0, screen::InputEvent::Press(0, true));
  int16_t row = 9, column = 9, l = 9, m = 9, r = 9;
  mouse::ReadMousePosition(row, column, 1);
  mouse::ReadMouseClicks(l, m, r);
  // The position reads as pixel 0, and 0 / 8 + 1 is cell 1; a version of 0 likewise becomes
  // "0.00".
  EXPECT_EQ(row, 1);
  EXPECT_EQ(column, 1);
  EXPECT_EQ((Clicks{l, m, r}), kNone);
  std::string text;
  mouse::MouseVersionText(text);
  EXPECT_EQ(text, "0.00");
}

}  // namespace
