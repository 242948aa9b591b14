// Following the pointer: off X by SDL's relative reports, the one after an arrival or a shift
// of the window skipped; on X by its place on the screen, read once for the reports handled
// together, so that a window moving under a still pointer moves nothing and a warp, whatever
// SDL's relative report says of it, moves as far as the pointer went.
#include "host/window/pointer.hpp"

#include <gtest/gtest.h>

namespace {

using host::window::Pointer;
using host::window::PointerMove;
using host::window::ScreenPlace;

// The pointer's place on a pretend screen (none: on another screen), and how often it was read.
std::optional<ScreenPlace> screenPlace;
int placeReads = 0;
std::optional<ScreenPlace> ReadPlace() {
  ++placeReads;
  return screenPlace;
}

void ExpectMove(const std::optional<PointerMove>& move, int dx, int dy) {
  ASSERT_TRUE(move.has_value());
  EXPECT_EQ(move->dx, dx);
  EXPECT_EQ(move->dy, dy);
}

TEST(PointerOffX, FollowsReportsButTheFirstAndThoseAfterAShift) {
  Pointer pointer(false, ReadPlace);
  placeReads = 0;
  EXPECT_FALSE(pointer.Reported(40, 30));  // where the pointer was when the window opened
  const std::optional<PointerMove> move = pointer.Reported(3, -2);
  ExpectMove(move, 3, -2);
  EXPECT_FALSE(move->onScreen);
  EXPECT_FALSE(pointer.Reported(0, 0));
  pointer.Shifted();
  EXPECT_FALSE(pointer.Reported(-120, 0));  // the window's shift, not the pointer's
  ExpectMove(pointer.Reported(1, 1), 1, 1);
  pointer.Arrived();
  EXPECT_FALSE(pointer.Reported(5, 5));
  ExpectMove(pointer.Reported(0, 4), 0, 4);
  EXPECT_FALSE(pointer.Follow());
  EXPECT_EQ(placeReads, 0);
}

TEST(PointerOnX, FollowsThePlaceOnTheScreenOncePerBatchOfReports) {
  placeReads = 0;
  screenPlace = {100, 100};
  Pointer pointer(true, ReadPlace);
  EXPECT_FALSE(pointer.Follow());  // nothing reported: not even read
  EXPECT_EQ(placeReads, 0);
  EXPECT_FALSE(pointer.Reported(5, 5));
  EXPECT_FALSE(pointer.Follow());  // the first place known is no move
  screenPlace = {110, 95};
  EXPECT_FALSE(pointer.Reported(4, 0));
  EXPECT_FALSE(pointer.Reported(6, -5));
  const std::optional<PointerMove> move = pointer.Follow();
  ExpectMove(move, 10, -5);
  EXPECT_TRUE(move->onScreen);
  EXPECT_EQ(move->from.x, 100);
  EXPECT_EQ(move->from.y, 100);
  EXPECT_EQ(placeReads, 2);
  EXPECT_FALSE(pointer.Follow());
  EXPECT_EQ(placeReads, 2);
  // Reported where it already was: no move.
  EXPECT_FALSE(pointer.Reported(0, 0));
  EXPECT_FALSE(pointer.Follow());
}

TEST(PointerOnX, AWindowShiftingUnderAStillPointerMovesNothing) {
  screenPlace = {200, 150};
  Pointer pointer(true, ReadPlace);
  pointer.Reported(0, 0);
  pointer.Follow();
  pointer.Shifted();
  EXPECT_FALSE(pointer.Reported(-50, 20));  // SDL's report says the window moved
  EXPECT_FALSE(pointer.Follow());
  screenPlace = {203, 150};
  pointer.Reported(3, 0);
  ExpectMove(pointer.Follow(), 3, 0);
}

TEST(PointerOnX, WhereThePointerArrivesIsNoMove) {
  screenPlace = {10, 10};
  Pointer pointer(true, ReadPlace);
  pointer.Reported(0, 0);
  pointer.Follow();
  screenPlace = {500, 400};  // left the window and came back elsewhere
  pointer.Arrived();
  EXPECT_FALSE(pointer.Follow());
  screenPlace = {498, 401};
  pointer.Reported(-2, 1);
  ExpectMove(pointer.Follow(), -2, 1);
}

TEST(PointerOnX, AWarpMovesAsFarAsThePointerWentWhateverSdlSays) {
  screenPlace = ScreenPlace{900, 500};
  Pointer pointer(true, ReadPlace);
  pointer.Arrived();
  // A program puts the pointer elsewhere: SDL's relative report of it is measured from a place
  // SDL has not kept up with, and a warp within the same screen place says no motion at all.
  screenPlace = ScreenPlace{300, 300};
  EXPECT_FALSE(pointer.Reported(-340, -205));
  ExpectMove(pointer.Follow(), -600, -200);
  screenPlace = ScreenPlace{308, 300};
  EXPECT_FALSE(pointer.Reported(0, 0));
  ExpectMove(pointer.Follow(), 8, 0);
}

TEST(PointerOnX, APlaceOnAnotherScreenIsNoMoveThereNorBack) {
  screenPlace = ScreenPlace{100, 100};
  Pointer pointer(true, ReadPlace);
  pointer.Arrived();
  screenPlace.reset();
  pointer.Reported(50, 0);
  EXPECT_FALSE(pointer.Follow());
  screenPlace = ScreenPlace{700, 20};
  pointer.Reported(1, 0);
  EXPECT_FALSE(pointer.Follow());  // back from elsewhere: where it is now, not a move
  screenPlace = ScreenPlace{701, 20};
  pointer.Reported(1, 0);
  ExpectMove(pointer.Follow(), 1, 0);
}

}  // namespace
