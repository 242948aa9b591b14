// The two pictures a two-colour mode redraws in turn, kept on the X server: once Redraws copies
// between its pair, both pictures are converted once, uploaded as pixmaps with a clip of the
// pixels in which they differ (x11::KeepPictures), and each redraw between them is then one copy
// the server makes, with nothing converted, copied or sent by the program. The window's surface
// keeps the picture it held when the pair went to the server; whoever draws on it next brings it
// to the picture the window shows first (Leave).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "host/kit/picture/colour_keys.hpp"
#include "host/kit/picture/layout.hpp"
#include "host/kit/picture/redraws.hpp"
#include "host/kit/picture/scale.hpp"

namespace host::window {

class ServerPair {
 public:
  ServerPair() = default;
  ~ServerPair();
  ServerPair(const ServerPair&) = delete;
  ServerPair& operator=(const ServerPair&) = delete;

  // Whether the server shows the pair's redraws now.
  bool active() const { return active_; }
  // The window's surface took a redraw of `indices`, `copied` from Redraws' pair or not, with
  // `lookup` and `map`. Two copied redraws in a row, to two pictures, put both on the server.
  void Drawn(bool copied, std::span<const uint8_t> indices, const std::array<uint32_t, 256>& lookup,
             const ScaleMap& map);
  // What Show did.
  enum class Shown : uint8_t {
    Yes,     // the window shows `indices`
    Not,     // not one of the pair, or in other colours: nothing done
    Failed,  // the server failed: the window may show neither, and the pair is dropped
  };
  // While active: shows `indices` through the server when it is one of the pair and `lookup`
  // gives the pair's attributes their colours as kept.
  Shown Show(std::span<const uint8_t> indices, const std::array<uint32_t, 256>& lookup);
  // Stops showing through the server. What the window shows when the surface holds the other
  // picture, to be drawn there with lookup() (empty when the surface holds what is shown).
  std::span<const uint8_t> Leave();
  // The colours the pair was converted with.
  const std::array<uint32_t, 256>& lookup() const { return lookup_; }
  // Stops, the surface being drawn whole anyway.
  void Drop();
  // The clip's areas, in the picture (for the timing line).
  const std::vector<Rect>& differ() const { return differ_; }

 private:
  bool Keep(const ScaleMap& map);

  bool active_ = false;
  bool lastCopied_ = false;             // the last redraw was copied: candidate_ holds it
  std::vector<uint8_t> candidate_;      // its indices
  std::vector<uint8_t> pictures_[2];    // the pair, as indices
  int surfaceHolds_ = 0, shows_ = 0;    // which of them the surface holds, the window shows
  std::array<uint32_t, 256> lookup_{};  // as converted
  std::array<bool, 256> pairShows_{};   // the attributes either shows
  std::vector<Rect> differ_;
  std::vector<uint32_t> converted_[2];  // working space: the pair converted
};

// The areas that cover where two pictures of `width` x `height` 32-bit pixels differ, banded:
// each block of `rows` rows covered by the stretches of the columns in which any of its rows
// differs (equal runs of up to `gap` columns inside a stretch included), blocks with the same
// stretches joined.
void DifferingAreas(const uint32_t* first, const uint32_t* second, int width, int height, int rows,
                    int gap, std::vector<Rect>& areas);
// The differing areas that cost the server's copy least: rectangles against pixels copied.
void ClipAreas(const uint32_t* first, const uint32_t* second, int width, int height,
               std::vector<Rect>& areas);

}  // namespace host::window
