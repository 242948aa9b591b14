// GIF output through giflib: a global colour table from the first picture, a local one for each
// picture whose palette differs from it, a graphics control block with each delay, and the
// NETSCAPE2.0 block that makes viewers loop the animation.
#include "host/kit/files/gif.hpp"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace host {

namespace {

constexpr int kMaxDelay = 65535;         // hundredths a graphics control block can hold
constexpr long long kShortestDelay = 2;  // browsers show a delay of 0 or 1 as 10 hundredths

int WriteToFile(GifFileType* gif, const GifByteType* bytes, int length) {
  auto* file = static_cast<std::FILE*>(gif->UserData);
  return static_cast<int>(std::fwrite(bytes, 1, static_cast<std::size_t>(length), file));
}

long long Hundredths(double seconds) { return std::llround(seconds * 100.0); }

// A colour table for `palette`, padded with black to the power of two GIF needs (at least 2).
ColorMapObject* ColourTable(const std::vector<screen::Rgb>& palette) {
  int size = 2;
  while (size < static_cast<int>(palette.size())) size *= 2;
  std::vector<GifColorType> colours(static_cast<std::size_t>(size), GifColorType{0, 0, 0});
  for (std::size_t i = 0; i < palette.size(); ++i)
    colours[i] = GifColorType{screen::EightBit(palette[i].r), screen::EightBit(palette[i].g),
                              screen::EightBit(palette[i].b)};
  return GifMakeMapObject(size, colours.data());
}

// `picture`'s pixels on a `width` x `height` canvas (cropped, or padded with index 0).
std::vector<GifPixelType> PixelsOn(const Picture& picture, int width, int height) {
  if (picture.width == width && picture.height == height)
    return {picture.pixels.begin(), picture.pixels.end()};
  std::vector<GifPixelType> pixels(static_cast<std::size_t>(width * height), 0);
  for (int y = 0; y < std::min(height, picture.height); ++y)
    for (int x = 0; x < std::min(width, picture.width); ++x)
      pixels[static_cast<std::size_t>(y * width + x)] =
          picture.pixels[static_cast<std::size_t>(y * picture.width + x)];
  return pixels;
}

bool SameLook(const Picture& a, const Picture& b) {
  return a.width == b.width && a.height == b.height && a.pixels == b.pixels &&
         a.palette == b.palette;
}

}  // namespace

int GifAspectByte(uint32_t perUnitX, uint32_t perUnitY) {
  if (perUnitX == perUnitY || perUnitX == 0 || perUnitY == 0) return 0;
  // The byte states width / height of a pixel as (byte + 15) / 64.
  const double ratio = static_cast<double>(perUnitY) / static_cast<double>(perUnitX);
  return static_cast<int>(std::clamp(std::lround(ratio * 64.0 - 15.0), 1L, 255L));
}

GifRecorder::~GifRecorder() {
  if (gif_ != nullptr) {
    int code = 0;
    EGifCloseFile(gif_, &code);
  }
}

void GifRecorder::Fail(int code) {
  if (errorCode_ == 0) errorCode_ = code == 0 ? E_GIF_ERR_WRITE_FAILED : code;
}

bool GifRecorder::Begin(const Picture& first) {
  int code = 0;
  gif_ = EGifOpen(file_, WriteToFile, &code);
  if (gif_ == nullptr) {
    Fail(code);
    return false;
  }
  width_ = first.width;
  height_ = first.height;
  EGifSetGifVersion(gif_, true);
  gif_->AspectByte =
      static_cast<GifByteType>(GifAspectByte(first.pixelsPerUnitX, first.pixelsPerUnitY));
  ColorMapObject* global = ColourTable(first.palette);
  const int colourResolution = 6;  // the DAC's bits per component
  const bool described =
      EGifPutScreenDesc(gif_, width_, height_, colourResolution, 0, global) == GIF_OK;
  GifFreeMapObject(global);
  if (!described) {
    Fail(gif_->Error);
    return false;
  }
  // Loop for ever: the application block "NETSCAPE2.0" with sub-block 1 and a count of 0.
  static constexpr std::array<GifByteType, 11> kApplication{'N', 'E', 'T', 'S', 'C', 'A',
                                                            'P', 'E', '2', '.', '0'};
  static constexpr std::array<GifByteType, 3> kLoop{1, 0, 0};
  if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
      EGifPutExtensionBlock(gif_, kApplication.size(), kApplication.data()) != GIF_OK ||
      EGifPutExtensionBlock(gif_, kLoop.size(), kLoop.data()) != GIF_OK ||
      EGifPutExtensionTrailer(gif_) != GIF_OK) {
    Fail(gif_->Error);
    return false;
  }
  globalPalette_ = first.palette;
  return true;
}

void GifRecorder::Write(const Picture& shown, long long delay) {
  if (errorCode_ != 0) return;
  const Picture scaled = scale_ > 0 ? EvenlyScaled(shown, scale_) : Picture{};
  const Picture& picture = scale_ > 0 ? scaled : shown;
  if (gif_ == nullptr && !Begin(picture)) return;
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;
  control.UserInputFlag = false;
  control.DelayTime = static_cast<int>(std::clamp<long long>(delay, 0, kMaxDelay));
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  std::array<GifByteType, 4> block{};
  EGifGCBToExtension(&control, block.data());
  if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(block.size()),
                       block.data()) != GIF_OK) {
    Fail(gif_->Error);
    return;
  }
  ColorMapObject* local =
      picture.palette == globalPalette_ ? nullptr : ColourTable(picture.palette);
  // giflib keeps its own copy of a frame's local colour table until the next frame passes one;
  // a frame that passes none would lose that copy, so it is freed here first.
  if (local == nullptr && gif_->Image.ColorMap != nullptr) {
    GifFreeMapObject(gif_->Image.ColorMap);
    gif_->Image.ColorMap = nullptr;
  }
  const bool described = EGifPutImageDesc(gif_, 0, 0, width_, height_, false, local) == GIF_OK;
  GifFreeMapObject(local);
  if (!described) {
    Fail(gif_->Error);
    return;
  }
  std::vector<GifPixelType> pixels = PixelsOn(picture, width_, height_);
  if (EGifPutLine(gif_, pixels.data(), width_ * height_) != GIF_OK) {
    Fail(gif_->Error);
    return;
  }
  ++framesWritten_;
}

void GifRecorder::Flush(double end) {
  if (!pending_) return;
  const long long delay = Hundredths(end) - Hundredths(pendingSince_);
  if (delay >= kShortestDelay) Write(*pending_, delay);
  pending_.reset();
}

void GifRecorder::LoopFrom(double from) { loopFrom_ = from; }

void GifRecorder::Show(const Picture& picture, double at) {
  if (closed_ || (pending_ && SameLook(*pending_, picture))) return;
  if (loopFrom_ && leadIn_) {
    // The first step: the loop begins here, without the part-step before it.
    pending_.reset();
    leadIn_ = false;
    loopStart_ = picture;
  } else if (loopFrom_ && loopStart_ && at >= *loopFrom_ && SameLook(*loopStart_, picture)) {
    Flush(at);
    closed_ = true;
    return;
  }
  if (pending_ && Hundredths(at) - Hundredths(pendingSince_) < kShortestDelay) {
    pending_ = picture;  // the short picture's time goes to this one
  } else {
    Flush(at);
    pending_ = picture;
    pendingSince_ = at;
  }
  if (!last_ && loopFrom_) leadIn_ = true;
  last_ = picture;
  lastSince_ = at;
}

void GifRecorder::Hide(double at) {
  if (closed_) return;
  leadIn_ = false;
  Flush(at);
}

Result<> GifRecorder::Finish(double at) {
  if (!closed_) Flush(at);
  if (framesWritten_ == 0 && last_)
    Write(*last_, std::max(kShortestDelay, Hundredths(at) - Hundredths(lastSince_)));
  if (gif_ == nullptr && errorCode_ == 0) return Error{"nothing was shown"};
  if (gif_ != nullptr) {
    int code = 0;
    const bool closed = EGifCloseFile(gif_, &code) == GIF_OK;
    gif_ = nullptr;
    if (!closed) Fail(code);
  }
  if (errorCode_ != 0) {
    const char* reason = GifErrorString(errorCode_);
    return Error{std::string("the GIF encoder failed: ") +
                 (reason != nullptr ? reason : "unknown error")};
  }
  return {};
}

}  // namespace host
