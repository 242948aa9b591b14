// The animation as a looping GIF, written frame by frame as the pictures are shown, as they are
// or enlarged to square pixels at 4:3.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "host/kit/picture/picture.hpp"
#include "host/kit/result.hpp"

struct GifFileType;

namespace host {

// Each picture is held until the next one (or Hide, or Finish) says how long it was shown; its
// delay is the difference of the two times rounded to hundredths, so the delays add up to the
// rounded total and never drift. No delay is below two hundredths (browsers show 0 and 1 as
// ten): a picture shown for less gives its time to the next one, and a picture equal to the one
// before only lengthens it.
class GifRecorder {
 public:
  // `scale` 0 writes the pictures as they are; N writes them N times as wide and a whole number
  // of times as tall, nearest 4:3 (as EvenlyScaled).
  explicit GifRecorder(std::FILE* file, int scale = 0) : file_(file), scale_(scale) {}
  ~GifRecorder();
  GifRecorder(const GifRecorder&) = delete;
  GifRecorder& operator=(const GifRecorder&) = delete;

  // Makes the animation a seamless loop: the first picture (shown only until the first step,
  // a part of one) is left out once a second one comes, and the loop closes at the first
  // picture from `from` on that looks like the one it began with, which is not written: the
  // last frame then leads into the first as any step does. Until it closes, a Hide or Finish
  // ends the animation as without a loop.
  void LoopFrom(double from);
  // A loop has begun (the first picture is shown) and not yet closed.
  bool loopOpen() const { return loopFrom_ && (leadIn_ || loopStart_) && !closed_; }

  // `picture` is on the display from `at` emulated seconds on.
  void Show(const Picture& picture, double at);
  // The animation is off the display from `at` on (the program went back to text).
  void Hide(double at);
  // Ends the animation at `at` and completes the file; an error when it could not be written
  // or nothing was ever shown.
  Result<> Finish(double at);

  int framesWritten() const { return framesWritten_; }
  bool anyShown() const { return last_.has_value(); }

 private:
  // Writes the held picture if it was shown for at least the shortest delay.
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
  std::optional<double> loopFrom_;    // set: the animation is made a seamless loop
  std::optional<Picture> loopStart_;  // the picture the loop began with
  bool leadIn_ = false;               // the held picture is the first one, left out in a loop
  bool closed_ = false;
  int errorCode_ = 0;
  std::string error_;
};

// The GIF pixel-aspect byte for pixels of `perUnitX` : `perUnitY` (0 for square pixels).
int GifAspectByte(uint32_t perUnitX, uint32_t perUnitY);

}  // namespace host
