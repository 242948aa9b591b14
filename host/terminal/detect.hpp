// What the terminal can draw, asked at start-up: the primary device attributes (4: sixel), a
// kitty graphics query and the sizes of the window and its cells in pixels; then, from a sixel
// terminal, its sixel colour registers and largest image (XTSMGRAPHICS). Every answer is read
// back and kept off the screen; keys typed meanwhile are handed on. The parsing and the choice are
// pure; Probe does the I/O.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "host/kit/cli/options.hpp"

namespace host::terminal {

// What the terminal answered (zero where it did not).
struct Answers {
  bool attributes = false;          // the device attributes came: every answer before them has come
  bool sixel = false;               // attribute 4
  bool kitty = false;               // the kitty query was answered OK
  int registers = 0;                // sixel colour registers now
  int maxRegisters = 0;             // the most the terminal allows
  int maxWidth = 0, maxHeight = 0;  // the largest sixel image
  int windowWidth = 0, windowHeight = 0;  // the text area in pixels (CSI 14 t)
  int cellWidth = 0, cellHeight = 0;      // one cell in pixels (CSI 16 t)
};

// The queries, the device attributes last: terminals answer in order, so its answer says that
// nothing more will come. Without `kittyQuery`, the kitty query is left out (a multiplexer takes
// its string for a title).
std::string_view DetectionQueries(bool kittyQuery = true);
// What a terminal that answered attribute 4 (sixel) is asked next: its sixel colour registers
// and largest image (XTSMGRAPHICS), the device attributes again last.
std::string_view SixelQueries();
// The request for `registers` sixel colour registers (its answer is read like the others).
std::string RegistersRequest(int registers);
// Puts the colour registers back as the terminal had them.
std::string_view RegistersReset();

// Takes the terminal's answers out of the bytes read while detecting.
class AnswerReader {
 public:
  // Reads `bytes` (more may follow): answers go into answers(), everything else to typed().
  void Feed(std::string_view bytes);
  // Hands an unfinished sequence on as typed (nothing more is coming for it).
  void Finish();
  const Answers& answers() const { return answers_; }
  // What was not an answer (keys typed meanwhile), in order.
  const std::string& typed() const { return typed_; }
  // Takes what typed() holds, leaving it empty.
  std::string TakeTyped() { return std::exchange(typed_, {}); }
  // The XTSMGRAPHICS colour answers seen (each request has one).
  int registerAnswers() const { return registerAnswers_; }
  // The device attributes answers seen (one for each time they were asked).
  int attributeAnswers() const { return attributeAnswers_; }
  // Whether any byte came at all.
  bool heard() const { return heard_; }

 private:
  bool TakeSequence(std::string_view sequence);
  Answers answers_;
  std::string pending_, typed_;
  int registerAnswers_ = 0;
  int attributeAnswers_ = 0;
  bool heard_ = false;
};

enum class Drawing : uint8_t { Sixel, Kitty, HalfBlocks };

// Where the terminal runs: a multiplexer (tmux, screen) draws pixels only where it answered for
// them itself, never the kitty protocol (it would need passing through).
struct Surroundings {
  bool multiplexer = false;
};
Surroundings SurroundingsOf(const char* term, const char* tmux, const char* sty);

// The drawing `requested` gives on a terminal that answered `answers`; a request for pixels is
// obeyed as given, automatic takes pixels only where the terminal said it draws them and its
// cells' size in pixels is known.
Drawing ChooseDrawing(TerminalGraphics requested, const Answers& answers,
                      const Surroundings& surroundings, bool pixelSizeKnown);

// Why the terminal frontend cannot draw on a terminal named `term` (empty: it can).
std::string TermRefusal(const char* term);

// Sends the queries on `out` and reads the answers from `in` until the device attributes come:
// a terminal that sends nothing within `silentMs` is taken as answering nothing, one that has
// begun to answer (starting up, or at the end of a slow link) is given `answeringMs` in all. With
// sixel, asks the sixel queries and waits as long again for their end; with too few registers
// for `wantedRegisters`, asks for more. In a `multiplexer`, asks neither the kitty query nor the
// sixel ones. Reads at most kMostProbeBytes. Both descriptors must be in raw mode.
AnswerReader Probe(int in, int out, int silentMs, int answeringMs, int wantedRegisters,
                   bool multiplexer = false);
inline constexpr std::size_t kMostProbeBytes = 64 * 1024;

// Before the terminal is given back: asks for the device attributes and reads everything up to
// their answer, so that no answer still on its way (one to a request at the end, one that came
// late) lands in the shell's input; gives up after `deadlineMs`. Returns whether it came.
bool Drain(int in, int out, int deadlineMs);

}  // namespace host::terminal
