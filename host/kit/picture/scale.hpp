// Scaling the indexed picture into 32-bit pixels through a colour lookup table, for the window
// and for the page's canvas alike. Each source pixel becomes a uniform block of the output; where
// a block edge falls inside an output pixel, that one pixel blends the two source pixels by how
// much of it each covers. So the picture is a whole-number nearest-neighbour enlargement with the
// small remainder resampled smoothly, and no source row or column is dropped or shown twice as
// often as its neighbours. A palette step recolours only the blocks of the attributes whose colour
// changed, and a redraw converts only the blocks of the source pixels that changed, or, going
// back and forth between two pictures, copies the pixels in which they differ from what is kept
// of both.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "host/kit/picture/layout.hpp"

namespace host {

// One axis of the scaling.
struct AxisMap {
  std::vector<int> source;     // per output pixel: the source pixel it starts in
  std::vector<uint16_t> next;  // per output pixel: the weight (0-256) of source + 1 in it
  bool whole = false;          // a whole-number factor: every output pixel is pure
  // Per source pixel, the first and last output pixels that read it (as the pixel they start in
  // or as the one they blend in); last < first for one that shrinking leaves out. The outputs
  // that read any of source pixels a..b are first[a]..last[b].
  std::vector<int> first, last;
};

// An axis of `sourceSize` pixels shown in `size` output pixels. Enlarging, every output pixel
// takes its colour by area from the one or two source pixels under it; shrinking, the one
// under its centre.
AxisMap MakeAxisMap(int sourceSize, int size);

// The maps for a `sourceWidth` x `sourceHeight` picture shown in `place`.
struct ScaleMap {
  Rect place;
  int sourceWidth = 0, sourceHeight = 0;
  AxisMap columns, rows;
};
ScaleMap MakeScaleMap(int sourceWidth, int sourceHeight, const Rect& place);

// Where a window's pixels are written: rows of `pitch` bytes, 32 bits a pixel with 8 bits a
// component (the blend works on the bytes, whatever their order).
struct Target {
  uint8_t* pixels = nullptr;
  int pitch = 0;
};

// Writes the whole picture `indices` (map.sourceWidth * map.sourceHeight) at map.place.
void ScaleIndexed(std::span<const uint8_t> indices, const std::array<uint32_t, 256>& lookup,
                  const ScaleMap& map, const Target& target);

// Writes the outputs that read a source pixel where `indices` differs from `before` (both
// map.sourceWidth * map.sourceHeight), the rest being left as they were: what a whole conversion
// of `indices` gives when the window showed `before` with the same `lookup`. `areas` receives the
// window areas written, a few merged rectangles as a palette step writes (none when nothing
// changed).
void ScaleChanged(std::span<const uint8_t> before, std::span<const uint8_t> indices,
                  const std::array<uint32_t, 256>& lookup, const ScaleMap& map,
                  const Target& target, std::vector<Rect>& areas);

// The outputs that read a changed source pixel, found once and written: what ScaleChanged does,
// with its working space kept between calls.
class ChangedOutputs {
 public:
  // Output columns x0..x1 of row y; `from` is an output row above that shows the same source
  // row (and so the same columns), already written, or y itself when the columns are converted.
  struct OutputSpan {
    int y, x0, x1, from;
  };
  // Finds the outputs that read a source pixel where `indices` differs from `before`.
  void Find(std::span<const uint8_t> before, std::span<const uint8_t> indices, const ScaleMap& map);
  // Writes them from `indices`; `areas` as ScaleChanged gives them.
  void Write(std::span<const uint8_t> indices, const std::array<uint32_t, 256>& lookup,
             const ScaleMap& map, const Target& target, std::vector<Rect>& areas) const;
  std::vector<OutputSpan> spans;  // by row, then column, none overlapping

 private:
  std::vector<std::pair<int, int>> sourceSpans_, row_, both_;
  std::vector<std::size_t> rowSpans_;
};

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

// An output pixel's colour as a mix of up to four attributes' colours: its column blends two
// source columns and its row two source rows (a weight of 0 takes the first alone).
struct Mix {
  uint8_t topLeft = 0, topRight = 0, bottomLeft = 0, bottomRight = 0;
  uint8_t columnWeight = 0, rowWeight = 0;  // of 256, of the right and of the bottom pixels
};
// The colour a mix shows with `lookup`'s colours, exactly as the whole conversion computes it.
uint32_t MixColour(const Mix& mix, const std::array<uint32_t, 256>& lookup);

// Every output pixel of the picture described by a key, for palette steps: keys 0-255 are pure
// attributes, the others mixes, of which a picture has few (its weights come from a handful of
// fractions, and a blend of equal attributes is pure). The output is linear in the palette, so a
// palette step recomputes the mixes' colours and writes only the pixels whose key involves an
// attribute whose colour changed: pure runs as fills, the short stretches between them gathered
// from the keys. What a set of changed attributes writes is planned once, at its first step.
class ColourKeys {
 public:
  // Describes `indices` (map.sourceWidth * map.sourceHeight) as shown in map.place.
  void Build(std::span<const uint8_t> indices, const ScaleMap& map);
  // Writes, with `lookup`'s colours, every pixel whose key involves an attribute `changed`
  // marks or one whose colour moved since the last call (a whole conversion may come between);
  // `areas` receives the window areas written, a few merged rectangles (none when nothing
  // changed).
  void Recolour(const std::array<uint32_t, 256>& lookup, const std::array<bool, 256>& changed,
                const Target& target, std::vector<Rect>& areas);
  // Distinct mixes in the picture, and what the current plan writes per step (for the benchmarks).
  std::size_t mixes() const { return mixes_.size(); }
  std::size_t plannedWrites() const { return ops_.size(); }

 private:
  // Output columns x0..x1 of one key.
  struct Run {
    uint16_t x0, x1;
    uint32_t key;
  };
  // Output rows y0..y1 that show the same keys: runs_[firstRun, firstRun + runCount).
  struct Group {
    int y0, y1;
    uint32_t firstRun, runCount;
  };
  // A palette step's write in a row: columns x0..x1 of one colour `key` (a fill) or of the keys
  // from gatherKeys_[key] on (a gather).
  struct Write {
    uint16_t x0, x1;
    uint32_t key;
    bool gather;
  };
  // The writes ops_[firstWrite, firstWrite + count) in each of the rows y0..y1, done a row at a
  // time so that the window's memory is written in order.
  struct PlannedRows {
    int y0, y1;
    uint32_t firstWrite, count;
  };
  void Plan();
  bool Involved(uint32_t key) const;

  Rect place_;
  std::vector<Group> groups_;
  std::vector<Run> runs_;
  std::vector<Mix> mixes_;
  std::vector<uint32_t> colours_;    // per key, as of the last step
  std::array<bool, 256> planned_{};  // the attributes the plan covers
  bool havePlan_ = false;
  std::vector<Write> ops_;
  std::vector<PlannedRows> planRows_;
  std::vector<uint32_t> gatherKeys_;
  std::vector<uint32_t> plannedMixes_;  // the mixes that involve a planned attribute
  std::vector<bool> mixPlanned_;
  std::vector<Rect> planAreas_;  // in the window
};

}  // namespace host
