// The animation as a looping GIF, written frame by frame as the pictures are shown, as they are
// or enlarged to square pixels at 4:3.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "host/kit/picture.hpp"

struct GifFileType;

namespace host {

// Each picture is held until the next one (or Hide, or Finish) says how long it was shown; its
// delay is the difference of the two times rounded to hundredths, so the delays add up to the
// rounded total and never drift. A picture shown for less than half a hundredth is left out,
// and a picture equal to the one before only lengthens it.
class GifRecorder {
 public:
  // `scale` 0 writes the pictures as they are; N writes them N times as wide and as tall as
  // 4:3 needs, with square pixels (as ScaledForDisplay).
  explicit GifRecorder(std::FILE* file, int scale = 0) : file_(file), scale_(scale) {}
  ~GifRecorder();
  GifRecorder(const GifRecorder&) = delete;
  GifRecorder& operator=(const GifRecorder&) = delete;

  // `picture` is on the display from `at` emulated seconds on.
  void Show(const Picture& picture, double at);
  // The animation is off the display from `at` on (the program went back to text).
  void Hide(double at);
  // Ends the animation at `at` and completes the file; false with `error` when it could not be
  // written or nothing was ever shown.
  bool Finish(double at, std::string& error);

  int framesWritten() const { return framesWritten_; }
  bool anyShown() const { return last_.has_value(); }

 private:
  // Writes the held picture if it was shown for at least half a hundredth.
  void Flush(double end);
  bool Begin(const Picture& first);
  void Write(const Picture& picture, long long delay);
  void Fail(int code);

  std::FILE* file_;
  int scale_;
  GifFileType* gif_ = nullptr;
  int width_ = 0, height_ = 0;
  std::vector<screen::Rgb> globalPalette_;
  std::optional<Picture> pending_;
  double pendingSince_ = 0;
  std::optional<Picture> last_;  // the latest picture shown, written or not
  double lastSince_ = 0;
  int framesWritten_ = 0;
  int errorCode_ = 0;
  std::string error_;
};

// The GIF pixel-aspect byte for pixels of `perUnitX` : `perUnitY` (0 for square pixels).
int GifAspectByte(uint32_t perUnitX, uint32_t perUnitY);

}  // namespace host
