// halvo-capture's run: the options and every output checked before the program starts, the
// outputs opened as it starts, the run on the headless host, and the pictures and trace
// written whole at the end.
#include "tools/capture/capture.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>

#include "driver/halvo.hpp"
#include "host/headless/headless.hpp"
#include "host/kit/clock.hpp"
#include "host/kit/display_copy.hpp"
#include "host/kit/output_file.hpp"
#include "host/kit/trace.hpp"
#include "screen/machine.hpp"
#include "host/kit/gif.hpp"
#include "tools/capture/options.hpp"
#include "host/kit/picture.hpp"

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

// The output files: checked before the run, opened as it starts (a temporary for a file, the
// device itself for a device), and completed whole at its end.
struct Outputs {
  std::optional<host::OutputFile> png, scaledPng, gif, scaledGif;
  std::optional<host::TraceWriter> trace;

  template <typename Step>
  std::optional<std::string> Each(const Step& step) {
    std::string error;
    for (auto* file : {&png, &scaledPng, &gif, &scaledGif})
      if (*file && !step(**file, error)) return error;
    if (trace && !step(*trace, error)) return error;
    return std::nullopt;
  }
};

void NameOutputs(const CaptureOptions& options, Outputs& outputs) {
  const auto name = [](std::optional<host::OutputFile>& file, const std::string& path) {
    if (!path.empty()) file.emplace(path);
  };
  name(outputs.png, options.pngPath);
  name(outputs.gif, options.gifPath);
  if (options.scale > 0) {
    if (!options.pngPath.empty()) name(outputs.scaledPng, ScaledPath(options.pngPath, options.scale));
    if (!options.gifPath.empty()) name(outputs.scaledGif, ScaledPath(options.gifPath, options.scale));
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
    err << kPrefix << (cause.empty() ? "cannot write " + file.path() + ": " + error : cause) << "\n";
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

}  // namespace

int RunCapture(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  CaptureOptions options;
  if (auto error = ParseCaptureArguments(args, options)) {
    err << kPrefix << *error << "\n";
    return kUsageStatus;
  }
  if (options.help) {
    out << CaptureUsage();
    return 0;
  }
  if (options.version) {
    out << "halvo-capture " << HALVO_VERSION << "\n";
    return 0;
  }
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
  if (auto error = outputs.Each([](auto& file, std::string& message) { return file.Check(message); })) {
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
  if (auto error = outputs.Each([](auto& file, std::string& message) { return file.Open(message); })) {
    err << kPrefix << *error << "\n";
    return kUsageStatus;
  }
  std::optional<host::GifRecorder> gif, scaledGif;
  if (outputs.gif) gif.emplace(outputs.gif->stream());
  if (outputs.scaledGif) scaledGif.emplace(outputs.scaledGif->stream(), options.scale);
  Shown shown;
  machineHost.onPresent = [&](const screen::Display& display, double at) {
    if (!wantPictures) return;
    shown.Note(display, at);
    if (!gif && !scaledGif) return;
    if (display.mode != 0) {
      const host::Picture picture = host::PictureOfDisplay(display, fonts);
      if (gif) gif->Show(picture, at);
      if (scaledGif) scaledGif->Show(picture, at);
    } else {
      if (gif) gif->Hide(at);
      if (scaledGif) scaledGif->Hide(at);
    }
  };
  if (outputs.trace) machineHost.onTrace = [&](const screen::TraceEvent& event) { outputs.trace->Write(event); };

  screen::RunResult result;
  try {
    result = driver::RunHalvo(options.machine, machineHost);
  } catch (const std::exception& failure) {
    err << kPrefix << "the run broke off: " << failure.what() << "\n";
    return 1;
  }
  const double end = machineHost.elapsed();

  bool written = true;
  const bool gifEmpty = (gif && !gif->anyShown()) || (scaledGif && !scaledGif->anyShown());
  if (outputs.png || gifEmpty) {
    const std::optional<host::DisplayCopy>& lastFrame = shown.lastGraphics ? shown.lastGraphics : shown.lastText;
    const host::Picture last = host::PictureOfDisplay(
        lastFrame ? host::DisplayOf(*lastFrame, options.machine.adapter) : screen::Snapshot(), fonts);
    if (outputs.png) written = WritePicture(*outputs.png, last, err) && written;
    if (outputs.scaledPng)
      written = WritePicture(*outputs.scaledPng, host::ScaledForDisplay(last, options.scale), err) && written;
    // A run that never left the text screen has its text screen as the one frame.
    const double lastAt = shown.lastGraphics ? 0 : shown.lastTextAt;
    if (gif && !gif->anyShown()) gif->Show(last, lastAt);
    if (scaledGif && !scaledGif->anyShown()) scaledGif->Show(last, lastAt);
  }
  if (gif) written = FinishGif(*gif, *outputs.gif, end, err) && written;
  if (scaledGif) written = FinishGif(*scaledGif, *outputs.scaledGif, end, err) && written;
  if (outputs.trace) {
    std::string error;
    if (!outputs.trace->Close(error)) {
      err << kPrefix << error << "\n";
      written = false;
    }
  }

  if (!result.report.empty()) err << kPrefix << "the program stopped on a failure: " << result.report << "\n";
  if (machineHost.stoppedByLimit())
    err << kPrefix << "the run was still going after " << limit
        <<  " emulated seconds and was stopped (status 124); end it with a key from --seconds or an "
           "--input script (a run that asks for several keys needs a script with each of them), or "
           "give a later --limit\n";
  return written ? result.status : kUsageStatus;
}

}  // namespace tools
