// What the run learns of the terminal before it starts and while it runs: how to draw on it
// (asked of the terminal, in raw mode), its colour depth, and its size in cells and pixels.
#pragma once

#include <termios.h>

#include <string>

#include "host/frontends.hpp"
#include "host/kit/cli/options.hpp"
#include "host/kit/picture/font.hpp"
#include "host/terminal/cells.hpp"
#include "host/terminal/detect.hpp"
#include "host/terminal/sixel.hpp"

namespace host::terminal {

// How the host draws: the drawing detected and what the terminal said of itself.
struct PixelSetup {
  Drawing drawing = Drawing::HalfBlocks;
  const ConsoleFonts* fonts = nullptr;  // needed for pixels
  Scaling scaling = Scaling::Sharp;
  TerminalCells cells = TerminalCells::Halves;  // what a cell holds when drawing in cells
  TerminalGraphics requested = TerminalGraphics::Automatic;
  Surroundings surroundings;
  Answers answers;
  std::string typed;              // keys typed while the terminal was asked
  bool registersChanged = false;  // more sixel colour registers were asked for
  bool late = false;    // asked, but its answers had not ended when the wait did: they may follow
  AnswerReader reader;  // what came so far, where `late`
};

// Whether `drawing` is in pixels (sixel, kitty) rather than cells.
inline bool DrawsPixels(Drawing drawing) {
  return drawing == Drawing::Sixel || drawing == Drawing::Kitty;
}

// The bounds a terminal's sizes are trusted within: a cell of 1 to 256 pixels a side.
inline constexpr int kMostCellSide = 256;
// The largest sixel image of a terminal that does not say (xterm's default).
inline constexpr int kUnknownSixelSide = 1000;

// `answers` with what lies past the bounds dropped (as not answered) and, on a sixel terminal
// that did not say, its largest image as xterm's.
Answers SaneAnswers(Answers answers);

// The drawing `setup` leads to with its answers as they are now (the pty's size included).
Drawing DrawingOf(const PixelSetup& setup);

// Asks the terminal what it draws and chooses how to draw on it (in raw mode, before the run).
PixelSetup DetectPixels(const TerminalOptions& options, const ConsoleFonts* fonts);

// True colour when the terminal announces it; the 256-colour palette otherwise.
ColourDepth DepthOfTerminal();

// Reads the terminal's size into `geometry`: its cells from the pty, a cell's pixels from the
// pty's window size, else from the terminal's `answers`, each only within the bounds (none
// known: 0); a guess where pixels are drawn without a known size.
void ReadSize(const Answers& answers, bool pixels, PixelGeometry& geometry);

// Whether the run can take the terminal: standard input and output are one, its settings can be
// read (into `original`, to be given back), TERM names one, the trace does not go to it. When
// not, says why on standard error and returns the exit status; 0 when it can.
int Refusal(const TerminalOptions& options, termios& original);

// Whether `path` names the terminal the picture is drawn on (standard input or output, or the
// controlling terminal): a trace written there would be mixed into the picture.
bool IsTheTerminal(const std::string& path);

}  // namespace host::terminal
