// The window's title: the adapter and mode, "press a key" while the program waits for one, a
// notice in its place for a while, and no new title when nothing it says changed.
#include "host/window/title.hpp"

#include <gtest/gtest.h>

namespace {

using host::window::Title;
using host::window::TitleOf;
using screen::Adapter;

// Mode 0 is written as "text" and other modes by number. The last argument adds the waiting words
// after the mode.
TEST(TitleOf, NamesTheAdapterAndTheMode) {
  EXPECT_EQ(TitleOf(Adapter::Ega, 9, false), "Halvo \u2014 ega, mode 9");
  EXPECT_EQ(TitleOf(Adapter::Vga, 0, false), "Halvo \u2014 vga, text");
  EXPECT_EQ(TitleOf(Adapter::Vga, 13, true), "Halvo \u2014 vga, mode 13 \u2014 press a key");
}

// Only the dash U+2014 is replaced. The accented letter in the path is outside ASCII too and must
// survive, so dropping every byte above 127 would fail here.
TEST(PlainTitle, TurnsDashesIntoHyphensAndKeepsTheRest) {
  EXPECT_EQ(host::window::PlainTitle("Halvo \u2014 vga, mode 13 \u2014 press a key"),
            "Halvo - vga, mode 13 - press a key");
  EXPECT_EQ(host::window::PlainTitle("Halvo \u2014 screenshot saved to /home/\u00e9/a.png"),
            "Halvo - screenshot saved to /home/\u00e9/a.png");
}

// Update compares what it would say with what it last gave, so its first call gives a title and an
// identical second call gives nothing. SetWaitingForKey shows its effect at the next Update. With
// no notice set, noticeEnds stays empty and NoticeOver is false however late the time.
TEST(Title, GivesANewTitleOnlyWhenWhatItSaysChanges) {
  Title title;
  EXPECT_EQ(title.Update(0.0, Adapter::Vga, 0), "Halvo \u2014 vga, text");
  EXPECT_EQ(title.Update(0.1, Adapter::Vga, 0), std::nullopt);
  EXPECT_EQ(title.Update(0.2, Adapter::Vga, 12), "Halvo \u2014 vga, mode 12");
  title.SetWaitingForKey(true);
  EXPECT_EQ(title.Update(0.3, Adapter::Vga, 12), "Halvo \u2014 vga, mode 12 \u2014 press a key");
  title.SetWaitingForKey(false);
  EXPECT_EQ(title.Update(0.4, Adapter::Vga, 12), "Halvo \u2014 vga, mode 12");
  EXPECT_FALSE(title.noticeEnds());
  EXPECT_FALSE(title.NoticeOver(100.0));
}

TEST(Title, ShowsANoticeUntilItEndsThenTheTitleAgain) {
  Title title;
  // This result is dropped on purpose: it makes the plain title the one last given, so the notice
  // counts as a change.
  title.Update(0.0, Adapter::Ega, 9);
  title.Notice("Halvo \u2014 screenshot saved to /tmp/a.png", 3.0);
  EXPECT_EQ(title.noticeEnds(), 3.0);
  EXPECT_EQ(title.Update(1.0, Adapter::Ega, 9), "Halvo \u2014 screenshot saved to /tmp/a.png");
  EXPECT_EQ(title.Update(1.5, Adapter::Ega, 9), std::nullopt);
  // The mode changing under the notice leaves the notice up.
  EXPECT_EQ(title.Update(2.0, Adapter::Ega, 8), std::nullopt);
  EXPECT_FALSE(title.NoticeOver(2.9));
  // The end time itself counts as over: 2.9 is too early, 3.0 is not. The Update at 3.0 then drops
  // the notice and shows mode 8, the change that was held back at 2.0.
  EXPECT_TRUE(title.NoticeOver(3.0));
  EXPECT_EQ(title.Update(3.0, Adapter::Ega, 8), "Halvo \u2014 ega, mode 8");
  EXPECT_FALSE(title.noticeEnds());
  EXPECT_FALSE(title.NoticeOver(4.0));
}

TEST(Title, ANewNoticeReplacesTheOneShown) {
  Title title;
  title.Update(0.0, Adapter::Cga, 2);
  title.Notice("Halvo \u2014 no screenshot: full", 2.0);
  EXPECT_EQ(title.Update(0.5, Adapter::Cga, 2), "Halvo \u2014 no screenshot: full");
  // The new notice brings its own end time, so the first one's 2.0 no longer matters.
  title.Notice("Halvo \u2014 screenshot saved to /tmp/b.png", 3.0);
  EXPECT_EQ(title.Update(1.0, Adapter::Cga, 2), "Halvo \u2014 screenshot saved to /tmp/b.png");
  EXPECT_EQ(title.Update(2.5, Adapter::Cga, 2), std::nullopt);  // the second still stands
  EXPECT_EQ(title.Update(3.0, Adapter::Cga, 2), "Halvo \u2014 cga, mode 2");
}

}  // namespace
