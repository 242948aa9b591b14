// Turns the bytes a terminal sends in raw mode into keystrokes as the PC keyboard gives them
// (a character, or a zero byte and a scan code) and mouse reports. Pure logic: no terminal I/O.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host::terminal {

// One mouse report as the terminal sends it (SGR mode, or the older byte form).
struct MouseReport {
  int code = 0;             // button code: bits 0-1 button, 32 motion, 64 wheel; modifiers 4, 8, 16
  int column = 1, row = 1;  // 1-based terminal cell
  bool release = false;     // SGR's final 'm'
  friend bool operator==(const MouseReport&, const MouseReport&) = default;
};

struct DecodedInput {
  enum class Kind : uint8_t {
    Key,
    Mouse,
    Interrupt,
    Suspend
  };  // Interrupt: Ctrl+C; Suspend: Ctrl+Z
  Kind kind = Kind::Key;
  std::string key;  // Key: the keystroke's bytes
  MouseReport mouse;
  friend bool operator==(const DecodedInput&, const DecodedInput&) = default;
};

// How long an Escape waits for the rest of a sequence before it counts as the Escape key.
inline constexpr double kEscapeTimeout = 0.1;

class InputDecoder {
 public:
  // Decodes `bytes` that arrived at `now` (seconds); an incomplete sequence at the end is kept
  // for the next call.
  void Feed(std::string_view bytes, double now, std::vector<DecodedInput>& out);
  // Once the kept bytes are older than the timeout, decodes them as they are (a lone Escape).
  void Expire(double now, std::vector<DecodedInput>& out);
  // When the kept bytes expire, if any are kept.
  std::optional<double> Deadline() const;

 private:
  void Decode(bool complete, std::vector<DecodedInput>& out);

  std::string pending_;
  double pendingSince_ = 0;
};

}  // namespace host::terminal
