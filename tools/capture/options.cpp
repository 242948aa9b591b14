// halvo-capture's options, checked before anything runs, and the event scripts it plays.
#include "tools/capture/options.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>

#include "host/kit/cli/quote.hpp"
#include "host/kit/cli/settings.hpp"
#include "host/kit/files/output_file.hpp"

namespace tools {

namespace {

// CaptureUsage puts the shared table's help for the machine options between this text and the next
// one. The texts spell out limits that the code keeps as constants further down (604800 seconds,
// scales 1 to 16, 1 MiB), so a change to one of those has to be made here as well.
constexpr std::string_view kUsageBeforeMachine = R"(Usage: halvo-capture [options]

Runs Halvo once on an emulated machine without a display and renders what it showed to files.
Time is emulated: by default a key is pressed 2 seconds after the start and ends the animation.
halvo-capture exits with the program's own exit status (0 after the animation, 255 after a
failure), 124 when the run was still going at --limit, and 2 for a bad command line or an
output that cannot be written.

The machine (halvo-capture reads no HALVO_ variable: its command line sets the whole run):
)";

// The machine's options come from the shared table, between the two parts.
constexpr std::string_view kUsageAfterMachine = R"(
The run:
  --start-time SECONDS  the emulated time of day at the start, in seconds since midnight
                        (fractions allowed, below 86400); with it every output is the same,
                        byte for byte, on every run. Default: the time of day now
  --seconds T           press a key T emulated seconds after the start (default 2); with --gif
                        the key waits from T until the palette has come round to where the
                        animation began, so T is rounded up to whole palette cycles
  --input FILE          play a script of timed events instead, one a line:
                          T key CHAR        a keystroke: one character, ESC, SPACE or ENTER
                          T move DX DY      pointer motion in the mouse driver's virtual pixels
                          T press BUTTON    BUTTON is left, right or middle
                          T release BUTTON
                        T is in emulated seconds after the start; blank lines and lines
                        starting with # are skipped; a script holds at most 1 MiB
  --limit SECONDS       stop a run still going after SECONDS emulated seconds (status 124);
                        default: 60 seconds after the key or the script's last event
                        Every time (--seconds, --limit, T) is at most 604800, one emulated week

The outputs, each written whole or not at all:
  --png FILE            the last picture shown before the return to text mode (the text screen
                        for a run that never left it): an indexed PNG whose pixel values are
                        the attributes, with the display's palette and the mode's pixel aspect
                        (which most viewers ignore, showing ega and cga squashed: add --scale 1
                        for a 4:3 copy with square pixels to share, shot-x1.png for shot.png)
  --gif FILE            the animation as a GIF that loops seamlessly: whole palette cycles
                        from the first step, one frame per presented change of the graphics
                        screen, each shown for its emulated time and none under 2 hundredths
                        (with --input, the script's times; the text screen when the run never
                        left it)
  --scale N             also write the picture and the animation N times larger (1-16), as
                        FILE with -xN before the extension (shot-x2.png, anim-x2.gif): the PNG
                        with square pixels showing 4:3 (640x350 and 640x200 come out 640x480
                        at 1); the GIF N times as wide with each row repeated the whole number
                        of times nearest 4:3, so every pixel is an even block (640x200 at 1 is
                        640x400, 640x350 at 2 is 1280x1050)
  --trace FILE          the run's trace as JSON Lines: every mode request, the text screen when
                        it is left and at the end, palette changes, colour sets, the exit status
  An existing file is replaced only when the run is over, keeping its permissions; a symbolic
  link keeps pointing at the file, which then holds the output. A device or fifo (/dev/null,
  /dev/stdout) is written to as it is; a folder is refused. No two outputs, and no output and
  the --input script, may be the same file.

  --help                show this text
  --version             show the version

Example:
  halvo-capture --adapter ega --start-time 43200 --seconds 3 \
      --png ega.png --scale 2 --gif ega.gif --trace ega.jsonl
  printf '1.5 move 40 0\n' > events.txt && halvo-capture --input events.txt --png moved.png
)";

// The keys a script names, beside a single character.
struct NamedKey {
  // Compared exactly, capitals included: "esc" matches no entry and, being longer than one
  // character, is refused.
  std::string_view name;
  // The text delivered as the keystroke; ENTER is a carriage return, not a newline.
  std::string_view keystroke;
};
// SPACE has to have a name because Words splits a line at blanks, so a literal space could never
// arrive as the key's word.
constexpr std::array<NamedKey, 3> kNamedKeys{{{"ESC", "\x1b"}, {"SPACE", " "}, {"ENTER", "\r"}}};

// The forms of a script line, as the message about a malformed one lists them: every key name
// from the table the lines are read with.
std::string ScriptForms() {
  // With the present table this grows to "CHAR|ESC|SPACE|ENTER".
  std::string keys = "CHAR";
  for (const NamedKey& key : kNamedKeys) keys.append("|").append(key.name);
  return "expected 'T key " + keys + "', 'T move DX DY', 'T press|release left|right|middle'";
}

// An exclusive bound for --start-time: 86399.5 is accepted, 86400 is not.
constexpr double kSecondsPerDay = 86400;
// 7 * 86400 = 604800, inclusive. LongestRun and the usage text write the figure out, so they must
// change with it.
constexpr double kLongestRun = 7 * kSecondsPerDay;  // emulated seconds; far past any useful run
// 1048576 bytes, inclusive: a script of exactly this size is still read.
constexpr std::size_t kMaxScriptBytes = 1 << 20;
// The range 1 to 16 is also written out in kOwnOptions, in the refusal in TakeValue and in the
// usage text.
constexpr int kMaxScale = 16;

// "604800 emulated seconds (one week)", the longest run as the refusals name it.
std::string LongestRun() { return "604800 emulated seconds (one week)"; }

using host::Quoted;

// A whole decimal number (no signs beyond a leading minus, no trailing text).
std::optional<double> Number(std::string_view text) {
  double value = 0;
  // The empty test must come first, since front() on an empty view is undefined.
  if (text.empty() || text.front() == '+') return std::nullopt;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use, so "2.5s" is caught by the end not
  // being reached. It also accepts "inf" and "nan", which the last test refuses. An exponent is
  // fine: "1e3" is 1000.
  if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

std::optional<double> Seconds(std::string_view text) {
  const auto value = Number(text);
  // A comparison with zero would let -0 through, because -0 equals 0.
  if (!value || std::signbit(*value)) return std::nullopt;  // -0 too: a time has no sign
  return value;
}

// Splits at runs of spaces and tabs, so "1.5  move 40 0" gives four words and a blank line gives
// none. The words are views into the caller's text and must not outlive it.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    const std::size_t start = at;
    while (at < line.size() && line[at] != ' ' && line[at] != '\t') ++at;
    // After trailing blanks the start is already the end of the line; without this test an empty
    // word would be added and upset the word counts in ScriptLine.
    if (at > start) words.push_back(line.substr(start, at - start));
  }
  return words;
}

// One script line's event, or nothing when it is malformed.
std::optional<host::ScriptedEvent> ScriptLine(const std::vector<std::string_view>& words) {
  // Guards the access to the verb, the second word.
  if (words.size() < 2) return std::nullopt;
  const auto at = Seconds(words[0]);
  if (!at) return std::nullopt;
  const std::string_view verb = words[1];
  // Each form asks for its exact number of words, so a line with one too many falls through to the
  // end and counts as malformed.
  if (verb == "key" && words.size() == 3) {
    // The names are tried before the single character; they are all longer than one character, so
    // the two cannot be confused.
    if (const auto* named = std::ranges::find(kNamedKeys, words[2], &NamedKey::name);
        named != kNamedKeys.end())
      return host::ScriptedEvent{*at, screen::InputEvent::Keystroke(std::string(named->keystroke))};
    // The size is in bytes: a character that takes two bytes in UTF-8, such as é, is refused.
    if (words[2].size() == 1)
      return host::ScriptedEvent{*at, screen::InputEvent::Keystroke(std::string(words[2]))};
    return std::nullopt;
  }
  if (verb == "move" && words.size() == 4) {
    // Number and not Seconds, because a movement may be negative.
    const auto dx = Number(words[2]);
    const auto dy = Number(words[3]);
    if (!dx || !dy) return std::nullopt;
    return host::ScriptedEvent{*at, screen::InputEvent::Move(*dx, *dy)};
  }
  if ((verb == "press" || verb == "release") && words.size() == 3) {
    // These are the button numbers handed to InputEvent::Press: the middle button is 2, after the
    // right one.
    static const std::map<std::string_view, int> kButtons{{"left", 0}, {"right", 1}, {"middle", 2}};
    const auto button = kButtons.find(words[2]);
    if (button == kButtons.end()) return std::nullopt;
    // One kind of event serves both verbs; the flag is true for a press and false for a release.
    return host::ScriptedEvent{*at, screen::InputEvent::Press(button->second, verb == "press")};
  }
  return std::nullopt;
}

// halvo-capture's own options; the machine's and --trace, --help, --version are the shared ones.
constexpr std::array<host::OptionInfo, 7> kOwnOptions{{
    {"--start-time", "SECONDS", "seconds since midnight"},
    {"--seconds", "T", "a number of seconds"},
    {"--input", "FILE", "a file name", true},
    {"--limit", "SECONDS", "a number of seconds"},
    {"--png", "FILE", "a file name", true},
    {"--scale", "N", "a whole number from 1 to 16"},
    {"--gif", "FILE", "a file name", true},
}};

std::string SeeHelp() { return "; see halvo-capture --help"; }

// Checks one of halvo-capture's own options' value into `options`.
host::Result<> TakeValue(std::string_view option, const std::string& value,
                         CaptureOptions& options) {
  // Times and scales are stored only after their checks, so a refused one leaves its field as it
  // was. A name not listed here changes nothing.
  if (option == "--start-time") {
    const auto seconds = Seconds(value);
    if (!seconds || *seconds >= kSecondsPerDay)
      return host::Error{"--start-time: " + Quoted(value) +
                         " is not a time of day; give seconds since midnight from 0 to below "
                         "86400 (e.g. 43200 for noon)"};
    options.startTime = *seconds;
  } else if (option == "--seconds" || option == "--limit") {
    // Both times share the checks. For --limit, emplace() first fills the optional and returns a
    // reference to its value, which lets one assignment serve either field.
    const auto seconds = Seconds(value);
    if (!seconds)
      return host::Error{std::string(option) + ": " + Quoted(value) +
                         " is not a time; give emulated seconds, a number of 0 or more (e.g. 2.5)"};
    // Exactly 604800 is still accepted.
    if (*seconds > kLongestRun)
      return host::Error{std::string(option) + ": " + Quoted(value) +
                         " is longer than the longest run, " + LongestRun() +
                         "; give a shorter time"};
    (option == "--seconds" ? options.keySeconds : options.limit.emplace()) = *seconds;
  } else if (option == "--input") {
    options.inputPath = value;
  } else if (option == "--png") {
    options.pngPath = value;
  } else if (option == "--gif") {
    options.gifPath = value;
  } else if (option == "--scale") {
    const auto scale = Number(value);
    // The value is read as a double, so "2.0" passes as 2 while "2.5" differs from its floor and
    // is refused. The range test comes before the cast to int, and it keeps out 0, which elsewhere
    // means that no scaled copy was asked for.
    if (!scale || *scale != std::floor(*scale) || *scale < 1 || *scale > kMaxScale)
      return host::Error{"--scale: " + Quoted(value) +
                         " is not a scale; give a whole number from 1 to 16"};
    options.scale = static_cast<int>(*scale);
  }
  // An empty path means "option not given" to the rest of the program, so an empty name let
  // through here would silently drop the output or the script.
  if (value.empty() && (option == "--input" || option == "--png" || option == "--gif"))
    return host::Error{std::string(option) + " needs a file name" + SeeHelp()};
  return {};
}

// Two outputs that would overwrite each other, or an output that would replace the script: the
// same file however it is spelt (another relative path, a symbolic or a hard link). A
// character device is written, never replaced, and may take several outputs.
host::Result<> SharedOutput(const CaptureOptions& options) {
  // One file of the run: the option to blame, the path as it was spelt for the message, and the
  // identity that finds the same file behind another spelling.
  struct Named {
    std::string_view option;
    std::string path;
    host::FileIdentity identity;
  };
  std::vector<Named> files;
  const auto add = [&](std::string_view option, const std::string& path) {
    // Options not given are left out; otherwise two empty paths would count as the same file.
    if (!path.empty()) files.push_back({option, path, host::IdentityOf(path)});
  };
  // The scaled copies are listed under the names that ScaledPath gives, the same that NameOutputs
  // in capture.cpp uses. So --png a.png --scale 2 --gif a-x2.png is refused, although no two paths
  // on the command line are equal.
  add("--png", options.pngPath);
  if (options.scale > 0 && !options.pngPath.empty())
    add("--scale", ScaledPath(options.pngPath, options.scale));
  add("--gif", options.gifPath);
  if (options.scale > 0 && !options.gifPath.empty())
    add("--scale", ScaledPath(options.gifPath, options.scale));
  add("--trace", options.tracePath);
  add("--input", options.inputPath);
  // Compares each pair once and reports the first clash in the order of the list.
  for (std::size_t i = 0; i < files.size(); ++i)
    for (std::size_t j = i + 1; j < files.size(); ++j) {
      const Named& a = files[i];
      const Named& b = files[j];
      // Both sides must be character devices for the exemption. It is tested before the paths are
      // compared, so --png /dev/null --gif /dev/null is allowed.
      const bool device = a.identity.characterDevice && b.identity.characterDevice;
      // An equal spelling is enough by itself, whatever the identities say.
      if (device || (a.path != b.path && !host::SameFile(a.identity, b.identity))) continue;
      const std::string both = std::string(a.option) + " and " + std::string(b.option);
      if (a.path == b.path)
        return host::Error{both + " both name " + host::Shown(a.path) +
                           "; give each a file of its own"};
      return host::Error{both + " name the same file (" + host::Shown(a.path) + " and " +
                         host::Shown(b.path) + "); give each a file of its own"};
    }
  return {};
}

}  // namespace

// The machine options appear in the order of this list, and their text comes from the shared
// table.
std::string CaptureUsage() {
  using host::Setting;
  constexpr Setting kMachine[] = {Setting::Adapter, Setting::TextRows, Setting::Memory,
                                  Setting::NoMouse, Setting::Pace};
  return std::string(kUsageBeforeMachine) + host::OptionHelp(host::Program::Capture, kMachine) +
         std::string(kUsageAfterMachine) + "\n" + std::string(host::EndingKeysHelp());
}

// The span refers to a constant that lives as long as the program, so a caller may keep it.
std::span<const host::OptionInfo> CaptureOwnOptions() { return kOwnOptions; }

// Reads the options first and then checks them against one another, which needs them all. For a
// usual run main goes through this twice, first with throwaway options in AsksForNoOutput and then
// in RunCapture, so it must not create files or leave other lasting effects.
host::Result<> ParseCaptureArguments(const std::vector<std::string>& args,
                                     CaptureOptions& options) {
  // keySeconds holds a time even when --seconds is absent, so its value cannot tell whether the
  // option was given; this flag can.
  bool keySecondsGiven = false;
  // The handler refers to locals and to the caller's options, so it must not be kept beyond this
  // call.
  const host::ExtraOptions own{kOwnOptions, [&](std::string_view option, const std::string& value) {
                                 if (option == "--seconds") keySecondsGiven = true;
                                 return TakeValue(option, value, options);
                               }};
  host::Settings settings;
  // The caller's machine is the starting point, so what the command line leaves out keeps the
  // value it had in `options`.
  settings.machine = options.machine;
  // On a refusal the shared settings are not copied back, but values that TakeValue has already
  // stored remain, so `options` may be half filled after an error.
  if (host::Result<> read = host::ReadCommandLine(host::Program::Capture, args, {}, own, settings);
      !read)
    return read;
  options.machine = settings.machine;
  options.tracePath = settings.tracePath;
  options.help = settings.help;
  options.version = settings.version;
  // Returns before the cross-checks, so --help together with a lone --scale shows the help and not
  // a refusal.
  if (options.help || options.version) return {};
  if (keySecondsGiven && !options.inputPath.empty())
    return host::Error{"--seconds and --input both say when the run is ended; give one of them"};
  if (options.scale > 0 && options.pngPath.empty() && options.gifPath.empty())
    return host::Error{
        "--scale enlarges the --png picture and the --gif animation; give --png "
        "FILE or --gif FILE as well"};
  // Comes last because it needs the final paths and scale, and because it looks at the file
  // system.
  return SharedOutput(options);
}

// Reads the whole script or refuses it at the first bad line, with a message that begins like a
// compiler's, as in "events.txt:3: ". A script of nothing but blank lines and comments is accepted
// and gives no events.
host::Result<> ParseEventScript(std::string_view text, std::string_view name,
                                std::vector<host::ScriptedEvent>& events) {
  std::vector<host::ScriptedEvent> parsed;
  int number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a newline is taken whole and ends the loop. Without the npos case, end +
    // 1 would wrap to 0 and the same line would be read again forever.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Counted before blank lines and comments are skipped, so the number matches the one an editor
    // shows.
    ++number;
    // Words splits at spaces and tabs only, so the carriage return of a CRLF line would stay on
    // the last word and "left" would not be recognised.
    if (line.ends_with('\r')) line.remove_suffix(1);
    const std::vector<std::string_view> words = Words(line);
    // Only the first word can start a comment, so "1 key #" still presses the # key.
    if (words.empty() || words.front().starts_with('#')) continue;
    const std::string where = host::Shown(name) + ":" + std::to_string(number) + ": ";
    // ScriptLine does not know the upper limit, so it has to be tested here. A time that is no
    // number passes on to ScriptLine, whose refusal lists the expected forms.
    if (const auto at = Seconds(words.front()); at && *at > kLongestRun)
      return host::Error{where + "the time " + host::Shown(words.front()) +
                         " is later than the longest run, " + LongestRun() +
                         "; give an earlier time"};
    auto event = ScriptLine(words);
    if (!event) return host::Error{where + ScriptForms()};
    // Events stay in the order of the lines and their times may go back; RunCapture searches for
    // the latest one and does not take the last.
    parsed.push_back(std::move(*event));
  }
  // Assigned after the last line has passed, so an error leaves the caller's events untouched.
  events = std::move(parsed);
  return {};
}

namespace {

// How long a fifo may be silent before the capture says it is waiting for it.
constexpr std::chrono::milliseconds kQuietWait{200};

// Reads `descriptor`, a fifo or pipe opened without blocking, into `text` until its writer
// closes it or `text` is full, as long as no wait for it is longer than `silence`; the error
// number of a failed read, ETIMEDOUT when it stayed silent.
int ReadWhileWritten(int descriptor, std::string& text, std::size_t& got,
                     std::chrono::milliseconds silence, const std::function<void()>& waiting) {
  // Keeps the notice to one per call, however many pauses the writer makes.
  bool told = false;
  // A full buffer ends the reading without an error; ReadEventScript sees from the count that the
  // script is too long.
  while (got < text.size()) {
    const ssize_t read = ::read(descriptor, text.data() + got, text.size() - got);
    if (read > 0) {
      got += static_cast<std::size_t>(read);
      continue;
    }
    if (read < 0 && errno == EINTR) continue;
    // Before a writer has come, a fifo reads as ended, as it does after the writer has gone:
    // only poll tells them apart (a hang-up once one has come and gone).
    if (read < 0 && errno != EAGAIN) return errno;
    // An end after some bytes means that the writer has closed and the script is complete. An end
    // with nothing read yet is ambiguous and goes on to poll.
    if (read == 0 && got > 0) return 0;
    // Set anew for each wait: the silence limits one gap in the writing, not the whole transfer.
    const auto deadline = std::chrono::steady_clock::now() + silence;
    pollfd wanted{descriptor, POLLIN, 0};
    int ready = 0;
    // Waits in two slices so that the notice comes early. With a silence of 5 seconds, the first
    // poll lasts 200 ms, then `waiting` is called, and the second poll takes the remaining 4.8
    // seconds.
    for (;;) {
      // Worked out again on each round, so signals that interrupt poll do not lengthen the wait.
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      const auto wait = told ? left : std::min(left, kQuietWait);
      // The time left can drop below zero after an interruption, and poll takes a negative timeout
      // as "wait forever", hence the floor of 0.
      ready = poll(&wanted, 1, static_cast<int>(std::max<long long>(wait.count(), 0)));
      if (ready < 0 && errno == EINTR) continue;
      // Leaves on data, a hang-up or an error, or when the slice just waited was the last one.
      if (ready != 0 || left <= wait) break;
      if (!told && waiting) waiting();
      told = true;
    }
    if (ready < 0) return errno;
    if (ready == 0) return ETIMEDOUT;
    // Also reached when a writer pauses after some lines and then closes: what was read so far
    // stands as the script. A hang-up that comes with data still to read goes round to read again.
    if ((wanted.revents & POLLIN) == 0) return 0;  // the writer came and went, writing nothing
  }
  return 0;
}

}  // namespace

// The kind of file decides how it is read: a fifo under a time limit for silence, anything else
// with blocking reads. Both ways fill the same buffer, share the error and length checks, and end
// in ParseEventScript.
host::Result<> ReadEventScript(const std::string& path, std::vector<host::ScriptedEvent>& events,
                               std::chrono::milliseconds silence,
                               const std::function<void(const std::string&)>& waiting) {
  // Without blocking: a fifo with no writer would otherwise hold the open itself forever.
  const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0)
    return host::Error{"--input: cannot read " + host::Shown(path) + ": " +
                       host::FileErrorCause(errno)};
  struct stat status {};
  // Opening a folder for reading succeeds, so it has to be recognised here to get a message of its
  // own.
  if (fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode)) {
    close(descriptor);
    return host::Error{"--input: " + host::Shown(path) + " is a folder; give a script file"};
  }
  // One byte past the limit tells a script that is too long (or endless, like /dev/zero).
  std::string text(kMaxScriptBytes + 1, '\0');
  std::size_t got = 0;
  int reason = 0;
  if (S_ISFIFO(status.st_mode)) {
    char seconds[32];
    // %g drops needless zeros: 5 seconds print as "5" and 200 ms as "0.2". The notice and the
    // timeout message share this text.
    std::snprintf(seconds, sizeof seconds, "%g", std::chrono::duration<double>(silence).count());
    reason = ReadWhileWritten(descriptor, text, got, silence, [&] {
      if (waiting)
        waiting("--input: waiting for a program to write the script to " + host::Shown(path) +
                " (up to " + seconds + " seconds)");
    });
    close(descriptor);
    if (reason == ETIMEDOUT)
      return host::Error{"--input: nothing was written to " + host::Shown(path) + " for " +
                         seconds +
                         " seconds; start the program that writes the script, or give a script "
                         "file"};
  } else {
    // A file, or a device such as a terminal, which is read as it comes.
    fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    // From here the stream owns the descriptor and fclose closes it; if fdopen fails, it is still
    // ours to close.
    std::FILE* file = fdopen(descriptor, "rb");
    if (file == nullptr) {
      // Saved before close, which may change errno.
      reason = errno;
      close(descriptor);
    } else {
      // fread goes on until the buffer is full, the input ends or an error occurs, so input that
      // arrives line by line is gathered whole.
      got = std::fread(text.data(), 1, text.size(), file);
      // A short count alone does not tell an error from the end of the file. errno is taken before
      // fclose can change it.
      reason = std::ferror(file) != 0 ? errno : 0;
      std::fclose(file);
    }
  }
  if (reason != 0)
    return host::Error{"--input: cannot read " + host::Shown(path) + ": " +
                       host::FileErrorCause(reason)};
  // The buffer holds 1048577 bytes, so the count passes the limit just when the script has at
  // least one byte too many.
  if (got > kMaxScriptBytes)
    return host::Error{"--input: " + host::Shown(path) +
                       " is longer than a script may be, 1 MiB (1048576 bytes); give "
                       "a shorter script"};
  // Cuts off the unused zero bytes, which would otherwise be parsed as part of a last line.
  text.resize(got);
  // The text dies with this call, which is fine because the events hold strings of their own and
  // not views into it.
  return ParseEventScript(text, path, events);
}

// SharedOutput, NameOutputs and AnnounceSize all get their names here, so the file that is checked
// is the one that is written. For example, shot.png at 2 becomes shot-x2.png.
std::string ScaledPath(const std::string& path, int scale) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  // A dot in a folder's name does not count: in "out.d/shot" the dot is at 3 and the name starts
  // at 6, giving "out.d/shot-x2". For ".png" the two positions are equal, giving ".png-x2".
  const bool hasExtension = dot != std::string::npos && dot > nameStart;  // not a hidden name's dot
  const std::string suffix = "-x" + std::to_string(scale);
  if (!hasExtension) return path + suffix;
  // The last dot splits the name, so "a.tar.gz" becomes "a.tar-x2.gz".
  return path.substr(0, dot) + suffix + path.substr(dot);
}

}  // namespace tools
