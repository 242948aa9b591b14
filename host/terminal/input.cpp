// The terminal's key and mouse sequences decoded into PC keystrokes: printable bytes as
// themselves, the editing and function keys as the kit's PC keys, whose keystrokes (a zero byte
// and their scan code) the kit gives.
#include "host/terminal/input.hpp"

#include <array>
#include <cstdint>

#include "host/kit/input/keyboard.hpp"
#include "host/kit/input/utf8.hpp"
#include "host/kit/picture/cp437.hpp"

namespace host::terminal {

namespace {

constexpr char kEscape = '\x1b';
constexpr std::size_t kLongestSequence = 32;  // anything longer is not a key or mouse report

constexpr KeyModifiers kNoModifiers{}, kShift{true, false, false}, kControl{false, true, false};
constexpr KeyModifiers kAlt{false, false, true};

DecodedInput Key(std::string bytes) { return {DecodedInput::Kind::Key, std::move(bytes), {}}; }

// The keystroke of a PC key with `modifiers`: every key and modifiers the terminal's bytes name
// give one.
DecodedInput Keystroke(host::Key key, KeyModifiers modifiers) {
  return Key(*PcKeystroke(key, modifiers));
}

enum class Status : uint8_t { Complete, Incomplete, Invalid };

struct Parsed {
  Status status = Status::Invalid;
  std::size_t length = 0;             // bytes taken when complete
  std::optional<DecodedInput> input;  // nothing for sequences that mean no key
};

Parsed Incomplete() { return {Status::Incomplete, 0, std::nullopt}; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Parameters stop growing here: far past every key number and terminal cell, and far from the
// largest int, so that a long run of digits stays one harmless large number.
constexpr int kLargestParameter = 65535;

// `value` with one more decimal digit, held at kLargestParameter.
int AppendDigit(int value, char digit) {
  const int grown = value * 10 + (digit - '0');
  return grown > kLargestParameter ? kLargestParameter : grown;
}

// The first number of a CSI parameter list ("15;2" gives 15); 1 when there is none.
int FirstParameter(std::string_view parameters) {
  int value = 0;
  bool any = false;
  for (char c : parameters) {
    if (!IsDigit(c)) break;
    value = AppendDigit(value, c);
    any = true;
  }
  return any ? value : 1;
}

// Keys whose sequence ends in a letter: arrows, Home, End, F1-F4 (CSI or SS3 form).
std::optional<host::Key> LetterKey(char final) {
  switch (final) {
    case 'A': return host::Key::Up;
    case 'B': return host::Key::Down;
    case 'C': return host::Key::Right;
    case 'D': return host::Key::Left;
    case 'H': return host::Key::Home;
    case 'F': return host::Key::End;
    case 'P': return host::Key::F1;
    case 'Q': return host::Key::F2;
    case 'R': return host::Key::F3;
    case 'S': return host::Key::F4;
    default: return std::nullopt;
  }
}

// Keys of the form CSI number ~.
std::optional<host::Key> TildeKey(int number) {
  switch (number) {
    case 1:
    case 7: return host::Key::Home;
    case 2: return host::Key::Insert;
    case 3: return host::Key::Delete;
    case 4:
    case 8: return host::Key::End;
    case 5: return host::Key::PageUp;
    case 6: return host::Key::PageDown;
    case 11: return host::Key::F1;
    case 12: return host::Key::F2;
    case 13: return host::Key::F3;
    case 14: return host::Key::F4;
    case 15: return host::Key::F5;
    case 17: return host::Key::F6;
    case 18: return host::Key::F7;
    case 19: return host::Key::F8;
    case 20: return host::Key::F9;
    case 21: return host::Key::F10;
    case 23: return host::Key::F11;
    case 24: return host::Key::F12;
    default: return std::nullopt;
  }
}

// The Linux console's F1-F5: ESC [ [ A..E.
constexpr std::array<host::Key, 5> kConsoleFunctionKeys = {
    host::Key::F1, host::Key::F2, host::Key::F3, host::Key::F4, host::Key::F5};

// A sequence of `length` bytes that is `key` with `modifiers`, or no key at all.
Parsed Known(std::size_t length, std::optional<host::Key> key,
             KeyModifiers modifiers = kNoModifiers) {
  Parsed parsed{Status::Complete, length, std::nullopt};
  if (key) parsed.input = Keystroke(*key, modifiers);
  return parsed;
}

// ESC [ < code ; column ; row (M|m), starting at `bytes` = "\x1b[<...".
Parsed SgrMouse(std::string_view bytes) {
  std::array<int, 3> values{};
  std::size_t field = 0;
  bool digits = false;
  for (std::size_t i = 3; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (i >= kLongestSequence) return {};
    if (IsDigit(c)) {
      values[field] = AppendDigit(values[field], c);
      digits = true;
    } else if (c == ';' && digits && field < 2) {
      ++field;
      digits = false;
    } else if ((c == 'M' || c == 'm') && digits && field == 2) {
      DecodedInput input{
          DecodedInput::Kind::Mouse, {}, {values[0], values[1], values[2], c == 'm'}};
      return {Status::Complete, i + 1, input};
    } else {
      return {};
    }
  }
  return Incomplete();
}

// ESC [ ... : mouse reports, the Linux console's F1-F5, and the CSI keys.
Parsed ControlSequence(std::string_view bytes) {
  if (bytes.size() < 3) return Incomplete();
  if (bytes[2] == '<') return SgrMouse(bytes);
  if (bytes[2] == 'M') {  // the older mouse form: three bytes, each offset by 32
    if (bytes.size() < 6) return Incomplete();
    const auto value = [&](std::size_t i) {
      return static_cast<int>(static_cast<uint8_t>(bytes[i])) - 32;
    };
    DecodedInput input{DecodedInput::Kind::Mouse, {}, {value(3), value(4), value(5), false}};
    return {Status::Complete, 6, input};
  }
  if (bytes[2] == '[') {  // Linux console: ESC [ [ A..E are F1..F5
    if (bytes.size() < 4) return Incomplete();
    if (bytes[3] >= 'A' && bytes[3] <= 'E')
      return Known(4, kConsoleFunctionKeys[static_cast<std::size_t>(bytes[3] - 'A')]);
    return {};
  }
  for (std::size_t i = 2; i < bytes.size(); ++i) {
    if (i >= kLongestSequence) return {};
    const auto c = static_cast<uint8_t>(bytes[i]);
    if (c >= 0x20 && c <= 0x3F) continue;  // parameters and intermediates
    if (c < 0x40 || c > 0x7E) return {};
    const std::string_view parameters = bytes.substr(2, i - 2);
    // A private marker first is a terminal's report (device attributes, graphics answers, which
    // may come after detection stopped waiting for them), never a key.
    if (!parameters.empty() &&
        (parameters[0] == '?' || parameters[0] == '>' || parameters[0] == '='))
      return Known(i + 1, std::nullopt);
    const char final = static_cast<char>(c);
    if (final == '~') return Known(i + 1, TildeKey(FirstParameter(parameters)));
    if (final == 'Z') return Known(i + 1, host::Key::Tab, kShift);  // Shift+Tab
    return Known(i + 1, LetterKey(final));  // others (focus reports, answers) mean no key
  }
  return Incomplete();
}

// ESC O x: the application-mode cursor keys, F1-F4 and the keypad's Enter.
Parsed ShiftThree(std::string_view bytes) {
  if (bytes.size() < 3) return Incomplete();
  if (bytes[2] == 'M') return Known(3, host::Key::Enter);  // the keypad's Enter
  const auto c = static_cast<uint8_t>(bytes[2]);
  if (c < 0x40 || c > 0x7E) return {};
  return Known(3, LetterKey(bytes[2]));
}

// Escape followed by a letter or digit: Alt held with that key.
Parsed AltKey(char c) {
  if (const std::optional<host::Key> key = KeyOfCharacter(static_cast<unsigned char>(c)))
    return Known(2, key, kAlt);
  return {};  // Escape, then the character on its own
}

// Strings a terminal sends as reports (a kitty graphics answer is an APC string, other answers
// are DCS or OSC strings) are this long at most.
constexpr std::size_t kLongestReport = 4096;

// Whether `introducer`, after Escape, begins a string that runs to the string terminator: DCS
// (P), SOS (X), OSC (]), PM (^) and APC (_).
bool BeginsString(char introducer) {
  return introducer == 'P' || introducer == 'X' || introducer == ']' || introducer == '^' ||
         introducer == '_';
}

// ESC x ... up to ESC \ (or BEL, which ends OSC strings too): a report, no key. Keys typed in
// the same moment come after its end; one that is not ended in time is not a report.
Parsed ControlString(std::string_view bytes) {
  for (std::size_t i = 2; i < bytes.size(); ++i) {
    if (i >= kLongestReport) return {};
    if (bytes[i] == '\a') return {Status::Complete, i + 1, std::nullopt};
    if (bytes[i] != kEscape) continue;
    if (i + 1 >= bytes.size()) return Incomplete();
    if (bytes[i + 1] == '\\') return {Status::Complete, i + 2, std::nullopt};
    return {};
  }
  return Incomplete();
}

Parsed EscapeSequence(std::string_view bytes) {
  if (bytes.size() < 2) return Incomplete();
  const char next = bytes[1];
  if (BeginsString(next)) return ControlString(bytes);
  if (next == '[') return ControlSequence(bytes);
  if (next == 'O') return ShiftThree(bytes);
  if (next == '\r')
    return {Status::Complete, 2, std::nullopt};  // Alt+Enter is the display's, no key
  if (next > ' ' && next < '\x7f') return AltKey(next);
  return {};
}

// A UTF-8 character typed on the keyboard, as the code page 437 byte that shows it; the rest of
// a character may come with the next read.
Parsed TypedCharacter(std::string_view bytes) {
  const Utf8Character character = DecodeUtf8(bytes);
  if (character.status == Utf8Character::Status::Incomplete) return Incomplete();
  if (character.status == Utf8Character::Status::Invalid) return {};
  Parsed parsed{Status::Complete, character.length, std::nullopt};
  if (const auto byte = UnicodeToCp437(character.codePoint))
    parsed.input = Key(std::string(1, static_cast<char>(*byte)));
  return parsed;
}

// A single byte that is not the start of a sequence.
DecodedInput PlainByte(uint8_t byte) {
  switch (byte) {
    case 3: return {DecodedInput::Kind::Interrupt, {}, {}};  // Ctrl+C
    case 26: return {DecodedInput::Kind::Suspend, {}, {}};   // Ctrl+Z
    case 0: return Keystroke(host::Key::Digit2, kControl);   // Ctrl+Space: the PC's NUL key
    case 0x7F: return Keystroke(host::Key::Backspace, kNoModifiers);  // as terminals send it
    default: return Key(std::string(1, static_cast<char>(byte)));
  }
}

}  // namespace

void InputDecoder::Feed(std::string_view bytes, double now, std::vector<DecodedInput>& out) {
  if (bytes.empty()) return;
  if (pending_.empty()) pendingSince_ = now;
  pending_.append(bytes);
  const std::size_t before = pending_.size();
  Decode(false, out);
  if (!pending_.empty() && pending_.size() < before) pendingSince_ = now;
}

void InputDecoder::Expire(double now, std::vector<DecodedInput>& out) {
  if (!pending_.empty() && now - pendingSince_ >= kEscapeTimeout) Decode(true, out);
}

std::optional<double> InputDecoder::Deadline() const {
  if (pending_.empty()) return std::nullopt;
  return pendingSince_ + kEscapeTimeout;
}

void InputDecoder::Decode(bool complete, std::vector<DecodedInput>& out) {
  std::size_t i = 0;
  while (i < pending_.size()) {
    const std::string_view rest = std::string_view(pending_).substr(i);
    const auto byte = static_cast<uint8_t>(rest[0]);
    Parsed parsed;
    if (byte == static_cast<uint8_t>(kEscape)) {
      parsed = EscapeSequence(rest);
    } else if (byte >= 0x80) {
      parsed = TypedCharacter(rest);
    } else {
      out.push_back(PlainByte(byte));
      ++i;
      continue;
    }
    if (parsed.status == Status::Incomplete && !complete) break;
    if (parsed.status == Status::Complete) {
      if (parsed.input) out.push_back(*parsed.input);
      i += parsed.length;
      continue;
    }
    // Not a sequence we know, or one cut short: an Escape counts as the key itself and the
    // bytes after it are read on their own; a broken UTF-8 byte is dropped.
    if (byte == static_cast<uint8_t>(kEscape)) out.push_back(Key("\x1b"));
    ++i;
  }
  pending_.erase(0, i);
}

}  // namespace host::terminal
