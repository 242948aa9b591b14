// The terminal's drawing, colour depth and size, as asked of it and of its pty.
#include "host/terminal/setup.hpp"

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/kit/cli/advice.hpp"
#include "host/kit/cli/quote.hpp"
#include "host/terminal/session.hpp"

namespace host::terminal {

namespace {

constexpr int kWantedRegisters = 256;  // sixel colours the 256-colour modes need in one image
// What a terminal that answers nothing costs at most, and how long one that has begun to answer
// (starting up, or at the far end of a slow link) is given for the rest. Answers that come later
// still are no keys: the input decoder knows them as the terminal's reports.
constexpr int kSilentTerminalMs = 100;
constexpr int kAnsweringTerminalMs = 1000;

}  // namespace

// Takes the answers by value, so the caller's copy stays as the terminal gave it. Width and height
// stand or fall together: a cell answered as 300 by 16 becomes 0 by 0, because 300 is past
// kMostCellSide and half a size is of no use.
Answers SaneAnswers(Answers answers) {
  const auto sane = [](int& width, int& height, int most) {
    if (width < 1 || height < 1 || width > most || height > most) width = height = 0;
  };
  sane(answers.cellWidth, answers.cellHeight, kMostCellSide);
  sane(answers.windowWidth, answers.windowHeight, kMostPictureSide);
  sane(answers.maxWidth, answers.maxHeight, kMostPictureSide);
  // Comes after the bounds check, so a largest image dropped there as absurd gets the default just
  // as an unanswered one does.
  if (answers.sixel && answers.maxWidth == 0)
    answers.maxWidth = answers.maxHeight = kUnknownSixelSide;
  return answers;
}

Drawing DrawingOf(const PixelSetup& setup) {
  PixelGeometry geometry;
  // Asked with `pixels` false, so that the 8 by 16 guess is not taken for a known cell size when
  // the drawing is chosen.
  ReadSize(setup.answers, false, geometry);
  const Drawing drawing = ChooseDrawing(setup.requested, setup.answers, setup.surroundings,
                                        geometry.cellWidth > 0 && geometry.cellHeight > 0);
  // Without fonts even an explicit request for sixel or kitty ends in cells.
  return DrawsPixels(drawing) && setup.fonts == nullptr ? Drawing::HalfBlocks : drawing;
}

// Needs the terminal session already taken: the probe writes to OutputDescriptor(), which the
// session opens, and reads its answers in raw mode.
PixelSetup DetectPixels(const TerminalOptions& options, const ConsoleFonts* fonts) {
  PixelSetup setup;
  setup.scaling = options.scaling;
  setup.cells = options.cells;
  setup.requested = options.graphics;
  setup.fonts = fonts;
  setup.surroundings = SurroundingsOf(std::getenv("TERM"), std::getenv("TMUX"), std::getenv("STY"));
  if (options.graphics != TerminalGraphics::Cells) {
    setup.reader = Probe(STDIN_FILENO, OutputDescriptor(), kSilentTerminalMs, kAnsweringTerminalMs,
                         kWantedRegisters, setup.surroundings.multiplexer);
    setup.answers = SaneAnswers(setup.reader.answers());
    setup.typed = setup.reader.TakeTyped();
    setup.registersChanged = setup.reader.registerAnswers() > 2;
    setup.late = !setup.answers.attributes;
  }
  // Last, since the choice reads the request, fonts, surroundings and answers filled in above.
  setup.drawing = DrawingOf(setup);
  return setup;
}

ColourDepth DepthOfTerminal() {
  const char* announced = std::getenv("COLORTERM");
  if (announced != nullptr &&
      (std::strcmp(announced, "truecolor") == 0 || std::strcmp(announced, "24bit") == 0))
    return ColourDepth::TrueColour;
  return ColourDepth::Palette256;
}

// Updates `geometry` in place: when the pty gives no size, the columns, rows and cell size from
// before stay.
void ReadSize(const Answers& answers, bool pixels, PixelGeometry& geometry) {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    geometry.columns = size.ws_col;
    geometry.rows = size.ws_row;
    // The cell's pixels from the window's, else from what the terminal answered.
    const int fromWidth = size.ws_xpixel / geometry.columns;
    // Whole pixels only: 645 pixels over 80 columns give 8. A pty that reports 0 pixels gives 0
    // and falls through to the answers.
    const int fromHeight = size.ws_ypixel / geometry.rows;
    if (fromWidth >= 1 && fromHeight >= 1 && fromWidth <= kMostCellSide &&
        fromHeight <= kMostCellSide) {
      geometry.cellWidth = fromWidth;
      geometry.cellHeight = fromHeight;
    } else if (answers.cellWidth > 0 && answers.cellHeight > 0) {
      geometry.cellWidth = answers.cellWidth;
      geometry.cellHeight = answers.cellHeight;
    } else if (const int width = answers.windowWidth / geometry.columns,
               height = answers.windowHeight / geometry.rows;
               width >= 1 && height >= 1 && width <= kMostCellSide && height <= kMostCellSide &&
               geometry.cellWidth == 0) {
      // Only while no cell size is known, because the answered window size is not asked again on a
      // resize: 800 pixels over 100 columns give 8, but after a resize to 50 columns the same
      // answer would give 16.
      geometry.cellWidth = width;
      geometry.cellHeight = height;
    }
  }
  if (pixels &&
      (geometry.cellWidth <= 0 || geometry.cellHeight <= 0)) {  // asked for without a size
    // PlacePixels returns an empty placement for a cell size of 0, so some size is needed for a
    // picture to appear.
    geometry.cellWidth = 8;
    geometry.cellHeight = 16;
  }
}

bool IsTheTerminal(const std::string& path) {
  struct stat target {};
  // A path that does not exist yet is an ordinary trace file still to be created, so it is no
  // terminal.
  if (path.empty() || stat(path.c_str(), &target) != 0 || !S_ISCHR(target.st_mode)) return false;
  struct stat terminal {};
  // Compares device numbers rather than names, so a link or another name for the same terminal is
  // found too.
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO})
    if (fstat(fd, &terminal) == 0 && terminal.st_rdev == target.st_rdev) return true;
  // /dev/tty has a device number of its own, which the loop above does not match. The prefix and
  // the length of 8 together admit exactly that name, not /dev/tty1.
  return stat("/dev/tty", &terminal) == 0 && terminal.st_rdev == target.st_rdev &&
         path.starts_with("/dev/tty") && path.size() == 8;
}

// Runs before raw mode is taken, so its messages reach an ordinary screen. `original` is filled
// once the settings are read, and the session later restores from it.
int Refusal(const TerminalOptions& options, termios& original) {
  if (const TerminalEnds ends = TerminalEndsOf(STDIN_FILENO, STDOUT_FILENO);
      !ends.input || !ends.output) {
    std::fprintf(stderr, "halvo: %s.\n", NoTerminal(ends).c_str());
    return 1;
  }
  if (tcgetattr(STDIN_FILENO, &original) != 0) {
    std::fprintf(stderr,
                 "halvo: cannot read the terminal's settings (%s), so they could not be given "
                 "back after the run; run halvo in another terminal, or ask for --frontend "
                 "window\n",
                 Shown(std::strerror(errno)).c_str());
    return 1;
  }
  if (const std::string refusal = TermRefusal(std::getenv("TERM")); !refusal.empty()) {
    std::fprintf(stderr, "halvo: %s.\n", refusal.c_str());
    return 1;
  }
  if (IsTheTerminal(options.tracePath)) {
    std::fprintf(stderr,
                 "halvo: the trace file %s is the terminal the picture is drawn on; write the "
                 "trace to a file (e.g. --trace run.jsonl), or run halvo-capture --trace\n",
                 Quoted(options.tracePath).c_str());
    // Status 2 marks a mistake in the options; the refusals above, which concern the terminal
    // itself, return 1.
    return 2;
  }
  return 0;
}

}  // namespace host::terminal
