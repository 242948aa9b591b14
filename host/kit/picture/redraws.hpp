// Redraws between two pictures in turn, copied from what is kept of both rather than converted
// (the scaling itself is scale.hpp's).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "host/kit/picture/layout.hpp"
#include "host/kit/picture/scale.hpp"

namespace host {

// Redraws that go back and forth between two pictures: the two-colour modes draw their outlines
// again at every step, in the background's colour and then in their own, so the window shows
// the same two pictures in turn. Once a redraw returns to the picture shown before the last one,
// the output pixels in which the two differ are kept as each picture shows them, and from then on
// a redraw between the two copies them from what is kept, with no conversion, and pushes areas
// fitted to those pixels alone. Any other redraw is ScaleChanged's.
class Redraws {
 public:
  // The window shows `indices` whole, as a conversion with the lookup and map of the next Draw.
  void Showing(std::span<const uint8_t> indices);
  // Writes the outputs that show differently once `indices` replace the picture shown (all
  // map.sourceWidth * map.sourceHeight), the rest being left as they were: what a whole
  // conversion of `indices` gives when the window shows shown() with the same `lookup` and map.
  // `areas` receives the window areas written (none when nothing changed).
  void Draw(std::span<const uint8_t> indices, const std::array<uint32_t, 256>& lookup,
            const ScaleMap& map, const Target& target, std::vector<Rect>& areas);
  // The indices the window shows, as of the last Showing or Draw.
  std::span<const uint8_t> shown() const;
  // Whether the last Draw was copied from the kept pair (for the tests and benchmarks).
  bool copied() const { return copied_; }
  // Which of the kept pair the window shows whole: 1 the first, 2 the second, 0 neither (no pair
  // kept, or another picture). With pairVersion(), which changes whenever another pair is kept,
  // it names a picture whose pixels stay the same for as long as both do.
  int pairShown() const {
    return !havePair_ ? 0 : showing_ == Shows::First ? 1 : showing_ == Shows::Second ? 2 : 0;
  }
  uint32_t pairVersion() const { return pairVersion_; }
  // Output pixels the pair holds per picture.
  std::size_t keptPixels() const { return firstPixels_.size(); }
  std::size_t keptSpans() const { return kept_.size(); }

 private:
  // What a picture's conversion depends on besides its indices.
  struct Conversion {
    std::array<uint32_t, 256> lookup{};
    Rect place;
    int sourceWidth = 0, sourceHeight = 0;
  };
  // Whether the pair's pixels are still what `conversion` gives: the same place, and the same
  // colours for the attributes the pair shows (palette steps move others).
  bool PairHolds(const Conversion& conversion) const;
  // Output columns x0..x1 of row y, whose pixels are kept from `at` on.
  struct KeptSpan {
    int y, x0, x1;
    std::size_t at;
  };
  void Keep(std::span<const uint8_t> before, std::span<const uint8_t> indices,
            const std::array<uint32_t, 256>& lookup, const ScaleMap& map, const Target& target);
  void CopyKept(const std::vector<uint32_t>& pixels, const ScaleMap& map,
                const Target& target) const;

  ChangedOutputs outputs_;
  Conversion conversion_;  // of the pair, and of `earlier_`
  bool havePair_ = false, copied_ = false;
  uint32_t pairVersion_ = 0;
  // Which picture the window shows: one of the pair's (which then need no copy), or shown_.
  enum class Shows { Other, First, Second } showing_ = Shows::Other;
  std::vector<uint8_t> shown_;
  std::vector<uint8_t> first_, second_;  // the pair: first shown, then second
  std::array<bool, 256> pairShows_{};    // the attributes in either
  std::vector<KeptSpan> kept_;
  std::vector<uint32_t> firstPixels_, secondPixels_;  // the kept spans in each
  std::vector<Rect> keptAreas_;
  std::vector<uint8_t> earlier_;  // the picture shown before the last one that was converted
  std::vector<uint8_t> was_;      // working space: the picture shown before a conversion
  std::vector<uint32_t> before_;  // working space: the spans as shown before a conversion
  std::vector<Rect> written_;     // working space: the areas a conversion wrote
};

}  // namespace host
