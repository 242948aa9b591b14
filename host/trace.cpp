// JSON Lines formatting of trace events, and files that appear at their path only when whole.
#include "host/trace.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

#include "host/cp437.hpp"

namespace host {

namespace {

// A JSON string of machine text: quotes and backslashes escaped, control bytes (and DEL) as
// \u00XX, bytes above 127 as their code page 437 characters in UTF-8.
void AppendString(std::string& out, const std::string& text) {
  constexpr std::string_view kHex = "0123456789abcdef";
  out.push_back('"');
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '"' || byte == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (byte < 0x20 || byte == 0x7F) {
      out += "\\u00";
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0xF]);
    } else {
      AppendUtf8(out, Cp437ToUnicode(byte));
    }
  }
  out.push_back('"');
}

// Emulated seconds to the microsecond, without trailing zeros ("0", "1.5", "0.054926").
void AppendSeconds(std::string& out, double seconds) {
  // JSON has no spelling for infinity or NaN, so such a time is written as 0.
  if (!std::isfinite(seconds)) seconds = 0;
  std::array<char, 64> buffer{};
  const auto result =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), seconds, std::chars_format::fixed, 6);
  std::string_view text(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data()));
  while (text.ends_with('0')) text.remove_suffix(1);
  // The six decimals guarantee a point, which stops the loop above from eating zeros of the whole
  // part: "100.000000" becomes "100." and then "100".
  if (text.ends_with('.')) text.remove_suffix(1);
  // A tiny negative time such as -0.0000001 rounds to "-0.000000", which the trimming leaves as
  // "-0".
  if (text == "-0") text = "0";
  out += text;
}

// The comma comes first, so something must already stand in the object; `name` goes in unescaped
// and must need no escaping.
void AppendField(std::string& out, std::string_view name, long long value) {
  out += ",\"";
  out += name;
  out += "\":";
  out += std::to_string(value);
}

// The temporaries being written, as plain buffers a signal handler can read. A path too long
// for a slot, or more files than slots, only loses the clean-up on a signal.
constexpr std::size_t kUnfinishedSlots = 8;
constexpr std::size_t kPathRoom = 4096;
// Static storage starts zeroed, and a slot whose first byte is zero is free.
char unfinished[kUnfinishedSlots][kPathRoom];

void NoteUnfinished(const std::string& temporary) {
  // The terminator needs a byte too, so the longest path kept has 4095 characters.
  if (temporary.size() >= kPathRoom) return;
  for (char* slot : unfinished) {
    if (slot[0] != '\0') continue;
    std::memcpy(slot, temporary.c_str(), temporary.size() + 1);
    return;
  }
}

void NoteFinished(const std::string& temporary) {
  for (char* slot : unfinished)
    if (temporary == slot) slot[0] = '\0';
}

std::string Reason(int error) { return std::strerror(error); }

std::string CannotWrite(const std::string& path, int error) {
  return "cannot write " + path + ": " + Reason(error) +
         " (check that its folder exists and is writable)";
}

}  // namespace

std::string FormatTraceEvent(const screen::TraceEvent& event) {
  using Kind = screen::TraceEvent::Kind;
  // Each case adds the event's name and then fields that bring their own commas, so the time can
  // follow any of them: {"event":"palette","attribute":1,"colour":4,"t":1.5}.
  std::string out = "{\"event\":";
  switch (event.kind) {
    case Kind::Mode:
      out += "\"mode\"";
      AppendField(out, "mode", event.mode);
      AppendField(out, "page", event.page);
      out += event.ok ? ",\"ok\":true" : ",\"ok\":false";
      break;
    case Kind::Text:
      out += "\"text\",\"rows\":[";
      for (std::size_t i = 0; i < event.rows.size(); ++i) {
        if (i > 0) out.push_back(',');
        AppendString(out, event.rows[i]);
      }
      out.push_back(']');
      break;
    case Kind::Palette:
      out += "\"palette\"";
      AppendField(out, "attribute", event.attribute);
      AppendField(out, "colour", event.colour);
      break;
    case Kind::ColourSet:
      out += "\"colourset\"";
      AppendField(out, "set", event.set);
      break;
    case Kind::Exit:
      out += "\"exit\"";
      AppendField(out, "status", event.status);
      break;
  }
  out += ",\"t\":";
  AppendSeconds(out, event.seconds);
  out.push_back('}');
  return out;
}

WholeFile::WholeFile(std::string path) : path_(std::move(path)) {}

WholeFile::~WholeFile() { Abandon(); }

bool WholeFile::Open(std::string& error) {
  // Opening again drops a temporary not yet committed.
  Abandon();
  if (path_.empty()) {
    error = "an output file needs a name";
    return false;
  }
  const std::size_t slash = path_.find_last_of('/');
  // The folder keeps its slash: "out/run.txt" splits into "out/" and "run.txt". Without a slash it
  // stays empty, and the temporary lands in the current directory.
  const std::string folder = slash == std::string::npos ? std::string() : path_.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path_ : path_.substr(slash + 1);
  if (name.empty()) {
    error = "cannot write " + path_ + ": it names a folder, not a file";
    return false;
  }
  // The temporary lies beside its target because rename cannot cross file systems. mkstemp
  // overwrites the X's in place, hence a writable, terminated buffer.
  std::vector<char> pattern(folder.begin(), folder.end());
  const std::string suffix = "." + name + ".XXXXXX";
  pattern.insert(pattern.end(), suffix.begin(), suffix.end());
  pattern.push_back('\0');
  const int descriptor = mkstemp(pattern.data());
  if (descriptor < 0) {
    error = CannotWrite(path_, errno);
    return false;
  }
  // mkstemp makes the file private; the finished file gets the usual permissions.
  const mode_t mask = umask(0);
  // The mask can only be read by setting it, so it is put back at once; a mask of 022 gives mode
  // 0644.
  umask(mask);
  (void)fchmod(descriptor, static_cast<mode_t>(0666 & ~mask));
  temporary_ = pattern.data();
  NoteUnfinished(temporary_);
  file_ = fdopen(descriptor, "wb");
  if (file_ == nullptr) {
    // Saved first, since close and unlink may change errno.
    const int reason = errno;
    close(descriptor);
    unlink(temporary_.c_str());
    NoteFinished(temporary_);
    temporary_.clear();
    error = CannotWrite(path_, reason);
    return false;
  }
  return true;
}

bool WholeFile::Commit(std::string& error) {
  if (file_ == nullptr) {
    error = "cannot write " + path_ + ": it was never opened";
    return false;
  }
  // A stream's error mark stays set, so this one check covers earlier failed writes. It carries no
  // errno, hence EIO.
  const bool written = std::ferror(file_) == 0;
  int reason = written ? 0 : EIO;
  if (std::fflush(file_) != 0 && reason == 0) reason = errno;
  // fclose stands first in the condition so that the stream is closed even after a failure;
  // `reason` keeps the first error.
  if (std::fclose(file_) != 0 && reason == 0) reason = errno;
  file_ = nullptr;
  // The rename replaces the target in one step, and only after every write succeeded; otherwise an
  // existing file at the path stays as it was.
  if (reason == 0 && std::rename(temporary_.c_str(), path_.c_str()) != 0) reason = errno;
  NoteFinished(temporary_);
  if (reason != 0) {
    unlink(temporary_.c_str());
    temporary_.clear();
    error = CannotWrite(path_, reason);
    return false;
  }
  // With no name left, a later Abandon, the destructor's included, removes nothing.
  temporary_.clear();
  return true;
}

void WholeFile::Abandon() {
  if (file_ != nullptr) {
    std::fclose(file_);
    file_ = nullptr;
  }
  if (!temporary_.empty()) {
    unlink(temporary_.c_str());
    NoteFinished(temporary_);
    temporary_.clear();
  }
}

// Works from the fixed buffers with unlink alone, which POSIX allows in a signal handler; it
// allocates nothing and closes no stream.
void RemoveUnfinishedFiles() noexcept {
  for (char* slot : unfinished)
    if (slot[0] != '\0') unlink(slot);
}

void TraceWriter::Write(const screen::TraceEvent& event) {
  std::FILE* stream = file_.stream();
  // Without an open stream the event is dropped silently.
  if (stream == nullptr) return;
  const std::string line = FormatTraceEvent(event) + "\n";
  std::fwrite(line.data(), 1, line.size(), stream);
}

}  // namespace host
