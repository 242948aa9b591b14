// The depth sort: painting order on keys with ties and all equal, the exchanges it reports, the
// smaller part first, and the default surface sorted back to front.
#include <algorithm>
#include <functional>
#include <numeric>

#include "screen/services.hpp"
#include "surface_fixture.hpp"

namespace {

using Pairs = std::vector<std::pair<int16_t, int16_t>>;
using surface_test::reported;

class DepthSort : public surface_test::SurfaceTest {
 protected:
  std::vector<int16_t> Order() const {
    std::vector<int16_t> order;
    for (int k = 0; k < driver::tileCount; ++k) order.push_back(driver::tileOrder[k]);
    return order;
  }

  void ExpectSortedPermutation() const {
    std::vector<int16_t> order = Order();
    for (std::size_t k = 1; k < order.size(); ++k)
      EXPECT_LE(driver::tiles[order[k - 1]].depth, driver::tiles[order[k]].depth) << "position " << k;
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
  surface::SortTilesByDepth(2, 2);
  surface::SortTilesByDepth(3, 1);
  surface::SortTilesByDepth(1, 2);  // two equal keys
  EXPECT_EQ(Order(), (std::vector<int16_t>{0, 1, 2, 3}));
  EXPECT_TRUE(reported.empty());
  surface::SortTilesByDepth(2, 3);  // 1 then 2: in order already
  EXPECT_TRUE(reported.empty());
  surface::SortTilesByDepth(0, 1);  // 3 then 1: one report, one exchange
  EXPECT_EQ(Order(), (std::vector<int16_t>{1, 0, 2, 3}));
  EXPECT_EQ(reported, (Pairs{{1, 0}}));
}

TEST_F(DepthSort, ReportsEveryExchangeWithTheRangeUpperPositionFirst) {
  // Depths of tiles 0..4; the pivots drawn are position 2 of 0..4 and position 1 of 0..2.
  UseDepths({5, 1, 4, 2, 3});
  SeedSoThat({[](float r) { return r >= 0.4F && r < 0.6F; },
              [](float r) { return r >= 1.0F / 3 && r < 2.0F / 3; }});
  surface::SortTilesByDepth(0, 4);
  // 0..4: pivot exchange, one exchange in the first round, the pivot into place; then the
  // smaller right part (4..4) and the left part 0..2: pivot exchange, pivot into place, and its
  // right part 1..2 (two entries, out of order).
  EXPECT_EQ(reported, (Pairs{{4, 0}, {4, 0}, {4, 0}, {2, 0}, {2, 0}, {2, 1}}));
  EXPECT_EQ(Order(), (std::vector<int16_t>{1, 3, 4, 2, 0}));
  // Ranges from position 0 leave the pair blank; the last one reported stays on the status line.
  EXPECT_EQ(TextAt(23, 60, 78), "Tile    2   1      ");
}

TEST_F(DepthSort, KeysWithTiesComeOutInOrderForManySeeds) {
  std::vector<float> depths;
  for (int k = 0; k < 60; ++k) depths.push_back(static_cast<float>((k * 7) % 5) - 2.0F);
  for (double seed : {1.0, 2.5, 3600.0, 86399.9}) {
    SCOPED_TRACE(seed);
    driver::tiles.Discard();
    driver::tileOrder.Discard();
    UseDepths(depths);
    screen::SeedRandom(seed);
    surface::SortTilesByDepth(0, static_cast<int16_t>(depths.size() - 1));
    ExpectSortedPermutation();
  }
}

TEST_F(DepthSort, AllKeysEqualEndEachPartitionWithThePivotLast) {
  constexpr int kEntries = 10;
  UseDepths(std::vector<float>(kEntries, 1.5F));
  screen::SeedRandom(7);
  surface::SortTilesByDepth(0, kEntries - 1);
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
    driver::tiles.Discard();
    driver::tileOrder.Discard();
    UseDepths(std::vector<float>(kEntries, 0.0F));
    screen::SeedRandom(seed);
    surface::SortTilesByDepth(0, kEntries - 1);
    ExpectSortedPermutation();
    std::vector<int16_t> identity(kEntries);
    std::iota(identity.begin(), identity.end(), int16_t{0});
    moved = Order() != identity;
  }
  EXPECT_TRUE(moved);
}

TEST_F(DepthSort, SortsTheDefaultSurfaceBackToFront) {
  UseGrid(8, 14);
  surface::ComputeTileGeometry(driver::tiles);
  reported.clear();
  screen::SeedRandom(12345);
  surface::SortTilesByDepth(0, static_cast<int16_t>(driver::tileCount - 1));
  ExpectSortedPermutation();
  ASSERT_FALSE(reported.empty());
  for (const auto& [high, low] : reported) {
    EXPECT_GE(low, 0);
    EXPECT_LT(low, high);
    EXPECT_LT(high, driver::tileCount);
  }
  // The farthest tile first, the nearest last: the ring's points pair up through its centre, so
  // the two extremes are opposite.
  EXPECT_NEAR(driver::tiles[driver::tileOrder[111]].depth, -driver::tiles[driver::tileOrder[0]].depth,
              1e-5);
  EXPECT_GT(driver::tiles[driver::tileOrder[111]].depth, 1.0F);
}

}  // namespace
