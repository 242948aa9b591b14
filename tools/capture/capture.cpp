// halvo-capture's run: the options and every output checked before the program starts, the
// outputs opened as it starts, the run on the headless host, and the pictures and trace
// written whole at the end.
#include "tools/capture/capture.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <exception>
#include <optional>
#include <utility>

#include "driver/halvo.hpp"
#include "host/headless/headless.hpp"
#include "host/kit/clock.hpp"
#include "host/kit/display_copy.hpp"
#include "host/kit/gif.hpp"
#include "host/kit/output_file.hpp"
#include "host/kit/picture.hpp"
#include "host/kit/png.hpp"
#include "host/kit/trace.hpp"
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
                                       std::vector<host::ScriptedEvent>& events) {
  if (options.inputPath.empty()) {
    events.push_back({options.keySeconds, screen::InputEvent::Keystroke(" ")});
    return std::nullopt;
  }
  return ReadEventScript(options.inputPath, events);
}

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

// Commits `file` when its encoder succeeded, else abandons it (`error` is the encoder's reason,
// unless a failed write says more); false after a line on `err`.
bool Complete(host::OutputFile& file, bool encoded, std::string error, std::ostream& err) {
  if (!encoded) {
    const std::string cause = file.WriteError();
    file.Abandon();
    err << kPrefix << (cause.empty() ? "cannot write " + file.path() + ": " + error : cause)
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

}  // namespace

int RunCapture(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  CaptureOptions options;
  if (auto error = ParseCaptureArguments(args, options)) {
    err << kPrefix << *error << "\n";
    return kUsageStatus;
  }
  if (options.help) return WriteText(CaptureUsage(), out, err);
  if (options.version)
    return WriteText(std::string("halvo-capture ") + HALVO_VERSION + "\n", out, err);
  std::vector<host::ScriptedEvent> events;
  if (auto error = InputEvents(options, events)) {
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
  host::HeadlessHost machineHost(options.startTime ? *options.startTime : host::LocalTimeOfDay());
  for (host::ScriptedEvent& event : events) machineHost.At(event.at, std::move(event.event));
  const double limit = options.limit ? *options.limit : lastEvent + kLimitAfterLastEvent;
  machineHost.StopAfter(limit, kLimitStatus);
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
  Shown shown;
  machineHost.onPresent = [&](const screen::Display& display, double at) {
    if (!wantPictures) return;
    shown.Note(display, at);
    if (!animated) return;
    if (display.mode != 0) {
      const host::Picture picture = host::PictureOfDisplay(display, fonts);
      for (PictureOutput& output : outputs.pictures)
        if (output.gif) output.gif->Show(picture, at);
    } else {
      for (PictureOutput& output : outputs.pictures)
        if (output.gif) output.gif->Hide(at);
    }
  };
  if (outputs.trace)
    machineHost.onTrace = [&](const screen::TraceEvent& event) { outputs.trace->Write(event); };

  screen::RunResult result;
  try {
    result = driver::RunHalvo(options.machine, machineHost);
  } catch (const std::exception& failure) {
    err << kPrefix << "the run broke off: " << failure.what() << "\n";
    return 1;
  }
  const double end = machineHost.elapsed();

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
