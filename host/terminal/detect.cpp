// Detecting the terminal's graphics: the queries, the parsing of their answers out of the input,
// and the choice of drawing they lead to.
#include "host/terminal/detect.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <vector>

namespace host::terminal {

namespace {

constexpr char kEscape = '\x1b';

// The numbers of a parameter list like "62;4;22" (empty fields as 0).
std::vector<int> Numbers(std::string_view list) {
  std::vector<int> numbers;
  while (true) {
    const std::size_t semicolon = list.find(';');
    const std::string_view field = list.substr(0, semicolon);
    int value = 0;
    std::from_chars(field.data(), field.data() + field.size(), value);
    numbers.push_back(value);
    if (semicolon == std::string_view::npos) break;
    list.remove_prefix(semicolon + 1);
  }
  return numbers;
}

// The length of the answer sequence at the start of `bytes` (which starts with ESC): 0 when it
// is not one of the answers, npos when it is not complete yet.
std::size_t AnswerLength(std::string_view bytes) {
  if (bytes.size() < 2) return std::string_view::npos;
  if (bytes[1] == '_') {  // APC: a kitty answer "ESC _ G ... ESC \"
    if (bytes.size() < 3) return std::string_view::npos;
    if (bytes[2] != 'G') return 0;
    const std::size_t end = bytes.find("\x1b\\", 3);
    if (end == std::string_view::npos) return bytes.size() > 4096 ? 0 : std::string_view::npos;
    return end + 2;
  }
  if (bytes[1] != '[') return 0;
  // CSI ? params c|S, or CSI params t: digits and semicolons, then the final byte.
  std::size_t i = 2;
  const bool question = i < bytes.size() && bytes[i] == '?';
  if (question) ++i;
  for (; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if ((c >= '0' && c <= '9') || c == ';') continue;
    if ((question && (c == 'c' || c == 'S')) || (!question && c == 't')) return i + 1;
    return 0;
  }
  return std::string_view::npos;
}

}  // namespace

std::string_view DetectionQueries(bool kittyQuery) {
  constexpr std::string_view kQueries =
      "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\"  // kitty: a 1 x 1 image, only checked
      "\x1b[14t"                                    // the text area in pixels
      "\x1b[16t"                                    // a cell in pixels
      "\x1b[c";                                     // primary device attributes
  return kittyQuery ? kQueries : kQueries.substr(kQueries.find("\x1b[14t"));
}

std::string_view SixelQueries() {
  return "\x1b[?1;1;0S"  // sixel colour registers now
         "\x1b[?1;4;0S"  // and at most
         "\x1b[?2;1;0S"  // the largest sixel image
         "\x1b[c";       // the device attributes again: the end of the answers
}

std::string RegistersRequest(int registers) {
  return "\x1b[?1;3;" + std::to_string(registers) + "S";
}

std::string_view RegistersReset() { return "\x1b[?1;2;0S"; }

bool AnswerReader::TakeSequence(std::string_view sequence) {
  if (sequence[1] == '_') {
    const std::string_view body = sequence.substr(3, sequence.size() - 5);
    if (body.starts_with("i=31;")) answers_.kitty = body.substr(5) == "OK";
    return true;
  }
  const char final = sequence.back();
  const bool question = sequence[2] == '?';
  const std::vector<int> numbers =
      Numbers(sequence.substr(question ? 3 : 2, sequence.size() - (question ? 4 : 3)));
  if (final == 'c') {
    answers_.attributes = true;
    ++attributeAnswers_;
    for (std::size_t i = 1; i < numbers.size(); ++i)
      if (numbers[i] == 4) answers_.sixel = true;
  } else if (final == 'S' && numbers.size() >= 3 && numbers[1] == 0) {
    // ?1;0;N: registers (the answer to a read, a read of the most, or a request alike); the
    // answer to "at most" comes second, so a larger number is the most.
    if (numbers[0] == 1) {
      ++registerAnswers_;
      if (answers_.registers == 0 || registerAnswers_ > 2) answers_.registers = numbers[2];
      answers_.maxRegisters = std::max(answers_.maxRegisters, numbers[2]);
    } else if (numbers[0] == 2 && numbers.size() >= 4) {
      answers_.maxWidth = numbers[2];
      answers_.maxHeight = numbers[3];
    }
  } else if (final == 'S' && numbers.size() >= 2 && numbers[0] == 1) {
    ++registerAnswers_;  // refused: the count stays as it was
  } else if (final == 't' && numbers.size() >= 3 && numbers[0] == 4) {
    answers_.windowHeight = numbers[1];
    answers_.windowWidth = numbers[2];
  } else if (final == 't' && numbers.size() >= 3 && numbers[0] == 6) {
    answers_.cellHeight = numbers[1];
    answers_.cellWidth = numbers[2];
  }
  return true;
}

void AnswerReader::Feed(std::string_view bytes) {
  heard_ = heard_ || !bytes.empty();
  pending_.append(bytes);
  std::size_t i = 0;
  while (i < pending_.size()) {
    const std::size_t escape = pending_.find(kEscape, i);
    if (escape == std::string::npos) {
      typed_.append(pending_, i, std::string::npos);
      i = pending_.size();
      break;
    }
    typed_.append(pending_, i, escape - i);
    const std::string_view rest = std::string_view(pending_).substr(escape);
    const std::size_t length = AnswerLength(rest);
    if (length == std::string_view::npos) {  // wait for the rest of it
      i = escape;
      pending_.erase(0, i);
      return;
    }
    if (length == 0) {  // a key's sequence, or a lone Escape
      typed_ += kEscape;
      i = escape + 1;
      continue;
    }
    TakeSequence(rest.substr(0, length));
    i = escape + length;
  }
  pending_.clear();
}

void AnswerReader::Finish() {
  typed_ += pending_;
  pending_.clear();
}

Surroundings SurroundingsOf(const char* term, const char* tmux, const char* sty) {
  const std::string_view name = term != nullptr ? term : "";
  const bool multiplexer = (tmux != nullptr && *tmux != '\0') || (sty != nullptr && *sty != '\0') ||
                           name.starts_with("screen") || name.starts_with("tmux");
  return {multiplexer};
}

Drawing ChooseDrawing(TerminalGraphics requested, const Answers& answers,
                      const Surroundings& surroundings, bool pixelSizeKnown) {
  switch (requested) {
    case TerminalGraphics::Sixel: return Drawing::Sixel;
    case TerminalGraphics::Kitty: return Drawing::Kitty;
    case TerminalGraphics::Cells: return Drawing::HalfBlocks;
    case TerminalGraphics::Automatic: break;
  }
  if (!pixelSizeKnown) return Drawing::HalfBlocks;
  // A multiplexer answers the device attributes itself: sixel there means it draws them.
  if (answers.sixel) return Drawing::Sixel;
  if (answers.kitty && !surroundings.multiplexer) return Drawing::Kitty;
  return Drawing::HalfBlocks;
}

std::string TermRefusal(const char* term) {
  const std::string_view name = term != nullptr ? term : "";
  if (!name.empty() && name != "dumb") return {};
  const char* what = term == nullptr ? "TERM is not set"
                     : name.empty()  ? "TERM is empty"
                                     : "TERM is 'dumb'";
  return std::string(what) +
         ", so this terminal may not take the escape sequences the terminal frontend draws "
         "with; run halvo in a terminal that does (with TERM set, e.g. TERM=xterm-256color), or "
         "use the window (--frontend window) or halvo-capture";
}

namespace {

// Reads answers from `in` until `done` holds or `deadline` passes.
template <typename Done>
void ReadUntil(int in, AnswerReader& reader, std::chrono::steady_clock::time_point deadline,
               const Done& done) {
  char buffer[1024];
  std::size_t taken = 0;
  while (!done() && taken < kMostProbeBytes) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return;
    pollfd ready{in, POLLIN, 0};
    const int polled = poll(&ready, 1, static_cast<int>(left.count()));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) return;
    const ssize_t got = read(in, buffer, sizeof buffer);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) return;
    reader.Feed(std::string_view(buffer, static_cast<std::size_t>(got)));
    taken += static_cast<std::size_t>(got);
  }
}

bool WriteWhole(int out, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(out, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

AnswerReader Probe(int in, int out, int silentMs, int answeringMs, int wantedRegisters,
                   bool multiplexer) {
  AnswerReader reader;
  const auto start = std::chrono::steady_clock::now();
  if (!WriteWhole(out, DetectionQueries(!multiplexer))) return reader;
  ReadUntil(in, reader, start + std::chrono::milliseconds(silentMs),
            [&] { return reader.heard(); });
  if (reader.heard())
    ReadUntil(in, reader, start + std::chrono::milliseconds(answeringMs),
              [&] { return reader.attributeAnswers() > 0; });
  // Only a sixel terminal is asked about sixel: others may log the queries as faults (kitty does).
  // It has answered, so it is given as long as an answering terminal.
  if (reader.answers().sixel && !multiplexer && WriteWhole(out, SixelQueries()))
    ReadUntil(in, reader, std::chrono::steady_clock::now() + std::chrono::milliseconds(answeringMs),
              [&] { return reader.attributeAnswers() > 1; });
  const Answers& answers = reader.answers();
  if (answers.sixel && !multiplexer && answers.registers > 0 &&
      answers.registers < wantedRegisters && answers.maxRegisters > answers.registers) {
    const int asked = reader.registerAnswers();
    if (WriteWhole(out, RegistersRequest(std::min(wantedRegisters, answers.maxRegisters))))
      ReadUntil(in, reader,
                std::chrono::steady_clock::now() + std::chrono::milliseconds(answeringMs),
                [&] { return reader.registerAnswers() > asked; });
  }
  reader.Finish();
  return reader;
}

bool Drain(int in, int out, int deadlineMs) {
  AnswerReader reader;
  if (!WriteWhole(out, "\x1b[c")) return false;
  ReadUntil(in, reader, std::chrono::steady_clock::now() + std::chrono::milliseconds(deadlineMs),
            [&] { return reader.attributeAnswers() > 0; });
  return reader.attributeAnswers() > 0;
}

}  // namespace host::terminal
