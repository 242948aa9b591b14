// Palette steps on the scaled picture: only the pixels of the attributes whose colour changed
// are written again (the scaling itself is scale.hpp's).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "host/kit/picture/layout.hpp"
#include "host/kit/picture/scale.hpp"

namespace host {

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
