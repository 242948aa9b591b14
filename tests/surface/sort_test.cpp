// The depth sort: painting order on keys with ties and all equal, the exchanges it reports, the
// smaller part first, and the default surface sorted back to front.
#include <algorithm>
#include <functional>
#include <numeric>

#include "screen/services.hpp"
#include "surface_fixture.hpp"

namespace {

using Pairs = std::vector<std::pair<int16_t, int16_t>>;
using testing_support::RecordProgress;
using testing_support::reported;

class DepthSort : public testing_support::SurfaceTest {
 protected:
  std::vector<int16_t> Order() const {
    return {state::tileOrder.Data(), state::tileOrder.Data() + state::tileCount};
  }

  void ExpectSortedPermutation() const {
    std::vector<int16_t> order = Order();
    for (std::size_t k = 1; k < order.size(); ++k)
      EXPECT_LE(state::tiles[order[k - 1]].depth, state::tiles[order[k]].depth) << "position " << k;
    std::sort(order.begin(), order.end());
    std::vector<int16_t> identity(order.size());
    std::iota(identity.begin(), identity.end(), int16_t{0});
    EXPECT_EQ(order, identity);
  }

  // Seeds the generator with the first seed whose first draws satisfy `wanted`, in order.
  static void SeedSoThat(const std::vector<std::function<bool(float)>>& wanted) {
    for (double seed = 0;; seed += 1) {
      screen::SeedRandom(seed);
      bool all = true;
      for (const auto& test : wanted) all = all && test(screen::RandomFraction());
      if (all) {
        screen::SeedRandom(seed);
        return;
      }
    }
  }
};

TEST_F(DepthSort, OneOrNoEntriesAndTwoEqualKeysAreLeftAloneUnreported) {
  UseDepths({3, 1, 1, 2});
  surface::SortTilesByDepth(2, 2, RecordProgress);
  surface::SortTilesByDepth(3, 1, RecordProgress);
  surface::SortTilesByDepth(1, 2, RecordProgress);  // two equal keys
  EXPECT_EQ(Order(), (std::vector<int16_t>{0, 1, 2, 3}));
  EXPECT_TRUE(reported.empty());
  surface::SortTilesByDepth(2, 3, RecordProgress);  // 1 then 2: in order already
  EXPECT_TRUE(reported.empty());
  surface::SortTilesByDepth(0, 1, RecordProgress);  // 3 then 1: one report, one exchange
  EXPECT_EQ(Order(), (std::vector<int16_t>{1, 0, 2, 3}));
  EXPECT_EQ(reported, (Pairs{{1, 0}}));
}

TEST_F(DepthSort, ReportsEveryExchangeAndSortsTheSmallerPartFirst) {
  // Depths of tiles 0..6. The pivots drawn: position 3 of 0..6 (depth 3), then position 3 of
  // 3..6 and position 4 of 4..6.
  UseDepths({2, 1, 7, 3, 6, 5, 4});
  SeedSoThat({[](float r) { return r >= 3.0F / 7 && r < 4.0F / 7; },
              [](float r) { return r < 0.25F; }, [](float r) { return r < 1.0F / 3; }});
  surface::SortTilesByDepth(0, 6, RecordProgress);
  const Pairs expected = {
      {6, 0}, {6, 0},          // 0..6: the pivot exchange, no exchange in the round, its place
      {1, 0},                  // the smaller left range 0..1 first: two entries out of order
      {6, 3}, {6, 3},          // then 3..6: the pivot exchange and its place
      {6, 4}, {6, 4}, {6, 4},  // 4..6: the pivot exchange, one exchange in a first round, and
                               // after a second round the pivot's place
  };
  EXPECT_EQ(reported, expected);
  EXPECT_EQ(Order(), (std::vector<int16_t>{1, 0, 3, 6, 5, 4, 2}));
  // Ranges from position 0 leave the pair blank; the last one reported stays on the status line.
  EXPECT_EQ(TextAt(23, 60, 78), "Tile    6   4      ");
}

TEST_F(DepthSort, KeysWithTiesComeOutInOrderForManySeeds) {
  std::vector<float> depths(60);
  for (int k = 0; k < 60; ++k) depths[k] = static_cast<float>((k * 7) % 5) - 2.0F;
  for (double seed : {1.0, 2.5, 3600.0, 86399.9}) {
    SCOPED_TRACE(seed);
    state::tiles.Discard();
    state::tileOrder.Discard();
    UseDepths(depths);
    screen::SeedRandom(seed);
    surface::SortTilesByDepth(0, static_cast<int16_t>(depths.size() - 1), RecordProgress);
    ExpectSortedPermutation();
  }
}

TEST_F(DepthSort, AllKeysEqualEndEachPartitionWithThePivotLast) {
  constexpr int kEntries = 10;
  UseDepths(std::vector<float>(kEntries, 1.5F));
  screen::SeedRandom(7);
  surface::SortTilesByDepth(0, kEntries - 1, RecordProgress);
  ExpectSortedPermutation();
  // No exchange in any round: each range of three or more reports its pivot exchange and the
  // pivot's place at the end, then goes on with all but its last position; two entries report
  // nothing.
  Pairs expected;
  for (int16_t high = kEntries - 1; high >= 2; --high) {
    expected.emplace_back(high, 0);
    expected.emplace_back(high, 0);
  }
  EXPECT_EQ(reported, expected);
}

TEST_F(DepthSort, AllKeysEqualStillMoveEntriesThroughThePivotExchange) {
  constexpr int kEntries = 10;
  bool moved = false;
  for (double seed = 0; seed < 20 && !moved; seed += 1) {
    state::tiles.Discard();
    state::tileOrder.Discard();
    UseDepths(std::vector<float>(kEntries, 0.0F));
    screen::SeedRandom(seed);
    surface::SortTilesByDepth(0, kEntries - 1, RecordProgress);
    ExpectSortedPermutation();
    std::vector<int16_t> identity(kEntries);
    std::iota(identity.begin(), identity.end(), int16_t{0});
    moved = Order() != identity;
  }
  EXPECT_TRUE(moved);
}

TEST_F(DepthSort, SortsTheDefaultSurfaceBackToFront) {
  UseGrid(8, 14);
  surface::ComputeTileGeometry(state::tiles, RecordProgress);
  reported.clear();
  screen::SeedRandom(12345);
  surface::SortTilesByDepth(0, static_cast<int16_t>(state::tileCount - 1), RecordProgress);
  ExpectSortedPermutation();
  ASSERT_FALSE(reported.empty());
  for (const auto& [high, low] : reported) {
    EXPECT_GE(low, 0);
    EXPECT_LT(low, high);
    EXPECT_LT(high, state::tileCount);
  }
  // The farthest tile first, the nearest last: the ring's points pair up through its centre, so
  // the two extremes are opposite.
  EXPECT_NEAR(state::tiles[state::tileOrder[111]].depth, -state::tiles[state::tileOrder[0]].depth,
              1e-5);
  EXPECT_GT(state::tiles[state::tileOrder[111]].depth, 1.0F);
}

}  // namespace
