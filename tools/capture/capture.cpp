// halvo-capture's run: the options and every output checked before the program starts, the
// outputs opened as it starts, the run on the headless host, and the pictures and trace
// written whole at the end.
#include "tools/capture/capture.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

#include "driver/halvo.hpp"
#include "host/headless/headless.hpp"
#include "host/kit/cli/quote.hpp"
#include "host/kit/files/gif.hpp"
#include "host/kit/files/output_file.hpp"
#include "host/kit/files/png.hpp"
#include "host/kit/files/trace.hpp"
#include "host/kit/input/clock.hpp"
#include "host/kit/picture/display_copy.hpp"
#include "host/kit/picture/picture.hpp"
#include "screen/machine.hpp"
#include "tools/capture/options.hpp"

namespace tools {

namespace {

constexpr std::string_view kPrefix = "halvo-capture: ";
constexpr double kLimitAfterLastEvent = 60;  // emulated seconds a run may go on after its input
constexpr int kUsageStatus = 2;
constexpr int kLimitStatus = 124;

// The input the run gets: the script, or the one key at --seconds.
std::optional<std::string> InputEvents(const CaptureOptions& options,
                                       std::vector<host::ScriptedEvent>& events,
                                       std::ostream& err) {
  if (options.inputPath.empty()) {
    events.push_back({options.keySeconds, screen::InputEvent::Keystroke(" ")});
    return std::nullopt;
  }
  return ReadEventScript(options.inputPath, events, kScriptSilence,
                         [&err](const std::string& line) { err << kPrefix << line << std::endl; });
}

// The headless host, with the keys held back while `holdKeys` says so and the program is not
// waiting for one: the one key of a run that writes a GIF waits until the animation has come
// round to where its loop began.
class KeyHoldingHost final : public host::HeadlessHost {
 public:
  using HeadlessHost::HeadlessHost;
  std::function<bool()> holdKeys;

  void WaitingForKey(bool waiting) override { waiting_ = waiting; }

  void PollInput(std::vector<screen::InputEvent>& events) override {
    std::vector<screen::InputEvent> arrived;
    HeadlessHost::PollInput(arrived);
    const bool hold = !waiting_ && holdKeys && holdKeys();
    if (!hold) {
      events.insert(events.end(), held_.begin(), held_.end());
      held_.clear();
    }
    for (screen::InputEvent& event : arrived)
      (hold && event.kind == screen::InputEvent::Kind::Key ? held_ : events)
          .push_back(std::move(event));
  }

 private:
  std::vector<screen::InputEvent> held_;
  bool waiting_ = false;
};

// A picture file: the last picture as a PNG, or the animation as a GIF, each at its scale.
struct PictureOutput {
  enum class Kind : uint8_t { Png, Gif };

  PictureOutput(Kind what, int times, const std::string& path)
      : kind(what), scale(times), file(path) {}

  Kind kind;
  int scale;  // 0: the pictures as they are; N: N times as wide, with square pixels at 4:3
  host::OutputFile file;
  std::optional<host::GifRecorder> gif;  // a GIF's recorder, from the run's start
};

// The output files: checked before the run, opened as it starts (a temporary for a file, the
// device itself for a device), and completed whole at its end.
struct Outputs {
  std::deque<PictureOutput> pictures;  // in the order they are checked, opened and written
  std::optional<host::TraceWriter> trace;

  template <typename Step>
  std::optional<std::string> Each(const Step& step) {
    std::string error;
    for (PictureOutput& picture : pictures)
      if (!step(picture.file, error)) return error;
    if (trace && !step(*trace, error)) return error;
    return std::nullopt;
  }
  bool Animated() const {
    return std::ranges::any_of(pictures,
                               [](const PictureOutput& output) { return output.gif.has_value(); });
  }
};

void NameOutputs(const CaptureOptions& options, Outputs& outputs) {
  using Kind = PictureOutput::Kind;
  for (const auto& [kind, path] :
       {std::pair{Kind::Png, options.pngPath}, std::pair{Kind::Gif, options.gifPath}}) {
    if (path.empty()) continue;
    outputs.pictures.emplace_back(kind, 0, path);
    if (options.scale > 0)
      outputs.pictures.emplace_back(kind, options.scale, ScaledPath(path, options.scale));
  }
  if (!options.tracePath.empty()) outputs.trace.emplace(options.tracePath);
}

// What the display showed last, in graphics and in text, kept as displays and turned into
// pictures only at the end (a long run presents a million palette steps).
struct Shown {
  std::optional<host::DisplayCopy> lastGraphics;
  std::optional<host::DisplayCopy> lastText;
  double lastTextAt = 0;

  void Note(const screen::Display& display, double at) {
    std::optional<host::DisplayCopy>& last = display.mode != 0 ? lastGraphics : lastText;
    if (last) {
      host::UpdateCopy(*last, display, at);
    } else {
      last = host::CopyDisplay(display, at);
    }
    if (display.mode == 0) lastTextAt = at;
  }
};

// `picture` on a `width` x `height` canvas showing the same 4:3 screen, each pixel the nearest
// of the picture's.
host::Picture ResampledTo(const host::Picture& picture, int width, int height) {
  if (picture.width == width && picture.height == height) return picture;
  host::Picture out;
  out.width = width;
  out.height = height;
  out.palette = picture.palette;
  out.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    const int from = y * picture.height / height;
    for (int x = 0; x < width; ++x)
      out.pixels[static_cast<std::size_t>(y * width + x)] =
          picture
              .pixels[static_cast<std::size_t>(from * picture.width + x * picture.width / width)];
  }
  host::DisplayAspect(width, height, out.pixelsPerUnitX, out.pixelsPerUnitY);
  return out;
}

// The pictures of a paced run's GIF, which holds the whole run: a GIF has one size, so the text
// screens shown before the first graphics screen wait for it and take its size, as does every
// picture after it. A run that never leaves the text screen keeps the text screen's size.
class WholeRunPictures {
 public:
  explicit WholeRunPictures(std::function<void(const host::Picture&, double)> show)
      : show_(std::move(show)) {}

  void Note(host::Picture picture, bool graphics, double at) {
    if (!canvas_ && !graphics) {
      waiting_.emplace_back(std::move(picture), at);
      return;
    }
    if (!canvas_) {
      canvas_ = {picture.width, picture.height};
      for (const auto& [text, when] : waiting_) show_(Fitted(text), when);
      waiting_.clear();
    }
    show_(Fitted(picture), at);
  }
  // Shows what still waits (a run that never left the text screen).
  void Finish() {
    for (const auto& [text, when] : waiting_) show_(text, when);
    waiting_.clear();
  }

 private:
  host::Picture Fitted(const host::Picture& picture) const {
    return ResampledTo(picture, canvas_->first, canvas_->second);
  }
  std::function<void(const host::Picture&, double)> show_;
  std::optional<std::pair<int, int>> canvas_;
  std::vector<std::pair<host::Picture, double>> waiting_;
};

// Commits `file` when its encoder succeeded, else abandons it (`error` is the encoder's reason,
// unless a failed write says more); false after a line on `err`.
bool Complete(host::OutputFile& file, bool encoded, std::string error, std::ostream& err) {
  if (!encoded) {
    const std::string cause = file.WriteError();
    file.Abandon();
    err << kPrefix
        << (cause.empty() ? "cannot write " + host::Shown(file.path()) + ": " + error : cause)
        << "\n";
    return false;
  }
  if (!file.Commit(error)) {
    err << kPrefix << error << "\n";
    return false;
  }
  return true;
}

bool WritePicture(host::OutputFile& file, const host::Picture& picture, std::ostream& err) {
  std::string error;
  const bool encoded = host::WritePng(picture, file.stream(), error);
  return Complete(file, encoded, error, err);
}

bool FinishGif(host::GifRecorder& gif, host::OutputFile& file, double end, std::ostream& err) {
  std::string error;
  const bool encoded = gif.Finish(end, error);
  return Complete(file, encoded, error, err);
}

// Writes --help's or --version's text; when `out` cannot take it (a full disk, /dev/full), says
// so and ends with status 1 as other tools do.
int WriteText(const std::string& text, std::ostream& out, std::ostream& err) {
  errno = 0;
  out << text << std::flush;
  if (out) return 0;
  err << kPrefix
      << "cannot write to standard output: " << host::FileErrorCause(errno != 0 ? errno : EIO)
      << "\n";
  return 1;
}

// Bytes an output grows by per emulated second of animation, by adapter (in the adapters'
// order), measured over 20 seconds of each; for the estimate stated before a long run.
constexpr std::array<double, 8> kGifBytesPerSecond{101e3, 96e3, 81e3, 51e3, 7e3, 63e3, 66e3, 0};
constexpr std::array<double, 8> kTraceBytesPerSecond{11e3, 131e3, 10e3, 10e3, 1e3, 1e3, 1e3, 1e3};
constexpr double kLargeOutput = 1e9;  // bytes: a run that would write more is announced

// "10.4 GB", "320 MB": a size as a person reads it.
std::string Size(double bytes) {
  char text[32];
  if (bytes >= 1e9) std::snprintf(text, sizeof text, "%.1f GB", bytes / 1e9);
  else std::snprintf(text, sizeof text, "%.0f MB", bytes / 1e6);
  return text;
}

// "1 h 05 min", "3 min 20 s", "12 s".
std::string Duration(double seconds) {
  const long long whole = std::llround(seconds);
  char text[48];
  if (whole >= 3600)
    std::snprintf(text, sizeof text, "%lld h %02lld min", whole / 3600, whole / 60 % 60);
  else if (whole >= 60)
    std::snprintf(text, sizeof text, "%lld min %02lld s", whole / 60, whole % 60);
  else std::snprintf(text, sizeof text, "%lld s", whole);
  return text;
}

// Says, before a run that would write more than kLargeOutput, about how much it would write
// over `seconds` of emulated time.
void AnnounceSize(const CaptureOptions& options, double seconds, std::ostream& err) {
  const auto adapter = static_cast<std::size_t>(options.machine.adapter);
  if (adapter >= kGifBytesPerSecond.size()) return;
  const double gif = kGifBytesPerSecond[adapter] * seconds;
  const double scaledGif = gif * options.scale * options.scale;
  double total = 0;
  std::string parts;
  const auto add = [&](const std::string& option, const std::string& path, double bytes) {
    if (path.empty()) return;
    total += bytes;
    parts +=
        (parts.empty() ? "" : ", ") + option + " " + host::Shown(path) + " about " + Size(bytes);
  };
  add("--gif", options.gifPath, gif);
  if (options.scale > 0 && !options.gifPath.empty())
    add("--scale", ScaledPath(options.gifPath, options.scale), scaledGif);
  add("--trace", options.tracePath, kTraceBytesPerSecond[adapter] * seconds);
  if (total <= kLargeOutput) return;
  err << kPrefix << "this run of up to " << Duration(seconds)
      << " of emulated time will write about " << Size(total) << " (" << parts
      << "); end it sooner with --seconds or --limit\n";
}

// The run's progress on standard error, a line rewritten in place, when that is a terminal and
// the run has taken a second: emulated time done, how much faster than real time, time left.
class Progress {
 public:
  Progress(bool shown, double expectedEnd, std::ostream& err, const RealClock& clock)
      : shown_(shown), end_(expectedEnd), err_(err), clock_(clock), start_(clock()) {}

  void At(double emulated) {
    if (!shown_ || ++calls_ % kCallsPerLook != 0) return;
    const auto now = clock_();
    const double real = std::chrono::duration<double>(now - start_).count();
    if (real < 1 || now - lastShown_ < std::chrono::milliseconds(500)) return;
    lastShown_ = now;
    const double rate = emulated / real;
    std::string line =
        std::string(kPrefix) + Duration(emulated) + " of " + Duration(end_) + " emulated";
    char speed[32];
    std::snprintf(speed, sizeof speed, ", %.0fx real time", rate);
    line += speed;
    if (rate > 0 && end_ > emulated)
      line += ", about " + Duration((end_ - emulated) / rate) + " left";
    err_ << "\r" << line << std::string(width_ > line.size() ? width_ - line.size() : 0, ' ')
         << std::flush;
    width_ = line.size();
  }
  // Clears the line before the run's own messages.
  void Done() {
    if (width_ > 0) err_ << "\r" << std::string(width_, ' ') << "\r" << std::flush;
    width_ = 0;
  }

 private:
  static constexpr unsigned kCallsPerLook = 64;  // the clock is read every so many events
  bool shown_;
  double end_;
  std::ostream& err_;
  const RealClock& clock_;
  std::chrono::steady_clock::time_point start_, lastShown_;
  unsigned calls_ = 0;
  std::size_t width_ = 0;
};

}  // namespace

int RunCapture(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return RunCapture(args, out, err, false);
}

int RunCapture(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               bool progressOnTerminal, const RealClock& clock) {
  CaptureOptions options;
  if (auto error = ParseCaptureArguments(args, options)) {
    err << kPrefix << *error << "\n";
    return kUsageStatus;
  }
  if (options.help) return WriteText(CaptureUsage(), out, err);
  if (options.version)
    return WriteText(std::string("halvo-capture ") + HALVO_VERSION + "\n", out, err);
  std::vector<host::ScriptedEvent> events;
  if (auto error = InputEvents(options, events, err)) {
    err << kPrefix << *error << "\n";
    return kUsageStatus;
  }
  const bool wantPictures = !options.pngPath.empty() || !options.gifPath.empty();
  host::ConsoleFonts fonts;
  if (wantPictures) {
    std::string error;
    auto loaded = host::LoadConsoleFonts(error);
    if (!loaded) {
      err << kPrefix << error << "\n";
      return kUsageStatus;
    }
    fonts = std::move(*loaded);
  }
  Outputs outputs;
  NameOutputs(options, outputs);
  if (auto error =
          outputs.Each([](auto& file, std::string& message) { return file.Check(message); })) {
    err << kPrefix << *error << "\n";
    return kUsageStatus;
  }

  double lastEvent = 0;
  for (const host::ScriptedEvent& event : events) lastEvent = std::max(lastEvent, event.at);
  KeyHoldingHost machineHost(options.startTime ? *options.startTime : host::LocalTimeOfDay());
  for (host::ScriptedEvent& event : events) machineHost.At(event.at, std::move(event.event));
  const double limit = options.limit ? *options.limit : lastEvent + kLimitAfterLastEvent;
  machineHost.StopAfter(limit, kLimitStatus);
  // The run ends on its input as a rule (the key, the script's last event), at the limit else.
  const double expectedEnd = std::min(limit, lastEvent > 0 ? lastEvent : limit);
  AnnounceSize(options, expectedEnd, err);
  machineHost.KeepFrames(false);
  machineHost.KeepTraces(false);

  // The run starts here: the outputs are opened.
  if (auto error =
          outputs.Each([](auto& file, std::string& message) { return file.Open(message); })) {
    err << kPrefix << *error << "\n";
    return kUsageStatus;
  }
  for (PictureOutput& output : outputs.pictures)
    if (output.kind == PictureOutput::Kind::Gif)
      output.gif.emplace(output.file.stream(), output.scale);
  const bool animated = outputs.Animated();
  // A paced run's GIF is the whole run from its first picture, the text screen and the painting
  // included, and so cannot loop seamlessly: its key comes when it was asked for.
  const bool wholeRun = options.machine.pace != screen::Pace::Instant;
  // The one key of a GIF's run comes when the palette has come round (whole cycles, so that the
  // GIF loops seamlessly); a script's own times stand.
  if (animated && options.inputPath.empty() && !wholeRun) {
    for (PictureOutput& output : outputs.pictures)
      if (output.gif) output.gif->LoopFrom(options.keySeconds);
    // Before the picture the key is held too, so that a key due at once still waits for it.
    machineHost.holdKeys = [&outputs] {
      return std::ranges::any_of(outputs.pictures, [](const PictureOutput& output) {
        return output.gif && (!output.gif->anyShown() || output.gif->loopOpen());
      });
    };
  }
  Shown shown;
  Progress progress(progressOnTerminal, expectedEnd, err, clock);
  WholeRunPictures wholeRunPictures([&outputs](const host::Picture& picture, double at) {
    for (PictureOutput& output : outputs.pictures)
      if (output.gif) output.gif->Show(picture, at);
  });
  machineHost.onPresent = [&](const screen::Display& display, double at) {
    progress.At(at);
    if (!wantPictures) return;
    shown.Note(display, at);
    if (!animated) return;
    if (wholeRun) {
      wholeRunPictures.Note(host::PictureOfDisplay(display, fonts), display.mode != 0, at);
    } else if (display.mode != 0) {
      const host::Picture picture = host::PictureOfDisplay(display, fonts);
      for (PictureOutput& output : outputs.pictures)
        if (output.gif) output.gif->Show(picture, at);
    } else {
      for (PictureOutput& output : outputs.pictures)
        if (output.gif) output.gif->Hide(at);
    }
  };
  if (outputs.trace)
    machineHost.onTrace = [&](const screen::TraceEvent& event) {
      progress.At(event.seconds);
      outputs.trace->Write(event);
    };

  screen::RunResult result;
  try {
    result = driver::RunHalvo(options.machine, machineHost);
  } catch (const std::exception& failure) {
    progress.Done();
    err << kPrefix << "the run broke off: " << failure.what() << "\n";
    return 1;
  }
  progress.Done();
  const double end = machineHost.elapsed();
  wholeRunPictures.Finish();

  bool written = true;
  const bool lastNeeded = std::ranges::any_of(outputs.pictures, [](const PictureOutput& output) {
    return !output.gif || !output.gif->anyShown();
  });
  if (lastNeeded) {
    const std::optional<host::DisplayCopy>& lastFrame =
        shown.lastGraphics ? shown.lastGraphics : shown.lastText;
    const host::Picture last = host::PictureOfDisplay(
        lastFrame ? host::DisplayOf(*lastFrame, options.machine.adapter) : screen::Snapshot(),
        fonts);
    // A run that never left the text screen has its text screen as the one frame.
    const double lastAt = shown.lastGraphics ? 0 : shown.lastTextAt;
    for (PictureOutput& output : outputs.pictures) {
      if (output.gif) {
        if (!output.gif->anyShown()) output.gif->Show(last, lastAt);
      } else {
        const host::Picture scaled =
            output.scale > 0 ? host::ScaledForDisplay(last, output.scale) : last;
        written = WritePicture(output.file, scaled, err) && written;
      }
    }
  }
  for (PictureOutput& output : outputs.pictures)
    if (output.gif) written = FinishGif(*output.gif, output.file, end, err) && written;
  if (outputs.trace) {
    std::string error;
    if (!outputs.trace->Close(error)) {
      err << kPrefix << error << "\n";
      written = false;
    }
  }

  if (!result.report.empty())
    err << kPrefix << "the program stopped on a failure: " << result.report << "\n";
  if (machineHost.stoppedByLimit())
    err << kPrefix << "the run was still going after " << limit
        << " emulated seconds and was stopped (status 124); end it with a key from --seconds or an "
           "--input script (a run that asks for several keys needs a script with each of them), or "
           "give a later --limit\n";
  return written ? result.status : kUsageStatus;
}

}  // namespace tools
