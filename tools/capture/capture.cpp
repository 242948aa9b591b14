// halvo-capture's run: the options checked and every output file opened before the program
// starts, the run on the headless host, and the pictures and trace written whole at the end.
#include "tools/capture/capture.hpp"

#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>

#include "driver/halvo.hpp"
#include "host/headless.hpp"
#include "host/trace.hpp"
#include "screen/machine.hpp"
#include "tools/capture/gif.hpp"
#include "tools/capture/options.hpp"
#include "tools/capture/picture.hpp"

namespace tools {

namespace {

constexpr std::string_view kPrefix = "halvo-capture: ";
constexpr double kLimitAfterLastEvent = 60;  // emulated seconds a run may go on after its input
constexpr int kUsageStatus = 2;
constexpr int kLimitStatus = 124;

// The host's time of day in seconds since midnight, with its fraction.
double TimeOfDayNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  const double seconds = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec +
                         static_cast<double>(now.tv_nsec) / 1e9;
  return std::min(seconds, 86399.99);
}

// The whole of a file, or an error line naming it.
std::optional<std::string> ReadWholeFile(const std::string& path, std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr)
    return "cannot read " + path + ": " + std::strerror(errno);
  std::string contents;
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) contents.append(buffer, got);
  const int reason = std::ferror(file) != 0 ? errno : 0;
  std::fclose(file);
  if (reason != 0) return "cannot read " + path + ": " + std::strerror(reason);
  text = std::move(contents);
  return std::nullopt;
}

// The input the run gets: the script, or the one key at --seconds.
std::optional<std::string> InputEvents(const CaptureOptions& options,
                                       std::vector<host::ScriptedEvent>& events) {
  if (options.inputPath.empty()) {
    events.push_back({options.keySeconds, screen::InputEvent::Keystroke(" ")});
    return std::nullopt;
  }
  std::string script;
  if (auto error = ReadWholeFile(options.inputPath, script)) return error;
  return ParseEventScript(script, options.inputPath, events);
}

// The output files, each under a temporary name until the run is over.
struct Outputs {
  std::optional<host::WholeFile> png, scaledPng, gif;
  std::optional<host::TraceWriter> trace;
};

std::optional<std::string> OpenOutputs(const CaptureOptions& options, Outputs& outputs) {
  std::string error;
  const auto open = [&](std::optional<host::WholeFile>& file, const std::string& path) {
    if (path.empty()) return true;
    file.emplace(path);
    return file->Open(error);
  };
  if (!open(outputs.png, options.pngPath)) return error;
  if (options.scale > 0 && !open(outputs.scaledPng, ScaledPath(options.pngPath, options.scale)))
    return error;
  if (!open(outputs.gif, options.gifPath)) return error;
  if (!options.tracePath.empty()) {
    outputs.trace.emplace(options.tracePath);
    if (!outputs.trace->Open(error)) return error;
  }
  return std::nullopt;
}

// What the display showed, as the outputs need it.
struct Shown {
  std::optional<Picture> lastGraphics;
  std::optional<Picture> lastText;
  double lastTextAt = 0;
};

bool WritePicture(host::WholeFile& file, const Picture& picture, std::ostream& err) {
  std::string error;
  if (!WritePng(picture, file.stream(), error)) {
    file.Abandon();
    err << kPrefix << "cannot write " << file.path() << ": " << error << "\n";
    return false;
  }
  if (!file.Commit(error)) {
    err << kPrefix << error << "\n";
    return false;
  }
  return true;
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
  if (auto error = OpenOutputs(options, outputs)) {
    err << kPrefix << *error << "\n";
    return kUsageStatus;
  }

  double lastEvent = 0;
  for (const host::ScriptedEvent& event : events) lastEvent = std::max(lastEvent, event.at);
  host::HeadlessHost machineHost(options.startTime ? *options.startTime : TimeOfDayNow());
  for (host::ScriptedEvent& event : events) machineHost.At(event.at, std::move(event.event));
  const double limit = options.limit ? *options.limit : lastEvent + kLimitAfterLastEvent;
  machineHost.StopAfter(limit, kLimitStatus);
  machineHost.KeepFrames(false);

  std::optional<GifRecorder> gif;
  if (outputs.gif) gif.emplace(outputs.gif->stream());
  Shown shown;
  machineHost.onPresent = [&](const screen::Display& display, double at) {
    if (!wantPictures) return;
    Picture picture = PictureOfDisplay(display, fonts);
    if (display.mode != 0) {
      if (gif) gif->Show(picture, at);
      shown.lastGraphics = std::move(picture);
    } else {
      if (gif) gif->Hide(at);
      shown.lastText = std::move(picture);
      shown.lastTextAt = at;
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
  if (outputs.png || (gif && !gif->anyShown())) {
    const Picture last = shown.lastGraphics ? *shown.lastGraphics
                         : shown.lastText   ? *shown.lastText
                                            : PictureOfDisplay(screen::Snapshot(), fonts);
    if (outputs.png) written = WritePicture(*outputs.png, last, err) && written;
    if (outputs.scaledPng)
      written = WritePicture(*outputs.scaledPng, ScaledForDisplay(last, options.scale), err) && written;
    // A run that never left the text screen has its text screen as the one frame.
    if (gif && !gif->anyShown()) gif->Show(last, shown.lastGraphics ? 0 : shown.lastTextAt);
  }
  if (gif) {
    std::string error;
    if (!gif->Finish(end, error)) {
      outputs.gif->Abandon();
      err << kPrefix << "cannot write " << outputs.gif->path() << ": " << error << "\n";
      written = false;
    } else if (!outputs.gif->Commit(error)) {
      err << kPrefix << error << "\n";
      written = false;
    }
  }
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
