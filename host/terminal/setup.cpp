// The terminal's drawing, colour depth and size, as asked of it and of its pty.
#include "host/terminal/setup.hpp"

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace host::terminal {

namespace {

constexpr int kWantedRegisters = 256;  // sixel colours the 256-colour modes need in one image
// What a terminal that answers nothing costs at most, and how long one that has begun to answer
// (starting up, or at the far end of a slow link) is given for the rest. Answers that come later
// still are no keys: the input decoder knows them as the terminal's reports.
constexpr int kSilentTerminalMs = 100;
constexpr int kAnsweringTerminalMs = 1000;

}  // namespace

PixelSetup DetectPixels(const TerminalOptions& options, const ConsoleFonts* fonts) {
  PixelSetup setup;
  setup.scaling = options.scaling;
  setup.cells = options.cells;
  const Surroundings surroundings =
      SurroundingsOf(std::getenv("TERM"), std::getenv("TMUX"), std::getenv("STY"));
  const bool asks = options.graphics == TerminalGraphics::Automatic ||
                    options.graphics == TerminalGraphics::Sixel ||
                    options.graphics == TerminalGraphics::Kitty;
  if (asks) {
    const AnswerReader reader = Probe(STDIN_FILENO, STDOUT_FILENO, kSilentTerminalMs,
                                      kAnsweringTerminalMs, kWantedRegisters);
    setup.answers = reader.answers();
    setup.typed = reader.typed();
    setup.registersChanged = reader.registerAnswers() > 2;
  }
  winsize size{};
  const bool windowPixels =
      ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_xpixel > 0 && size.ws_ypixel > 0;
  const bool pixelSizeKnown = windowPixels ||
                              (setup.answers.cellWidth > 0 && setup.answers.cellHeight > 0) ||
                              (setup.answers.windowWidth > 0 && setup.answers.windowHeight > 0);
  setup.drawing = ChooseDrawing(options.graphics, setup.answers, surroundings, pixelSizeKnown);
  const bool pixels = setup.drawing == Drawing::Sixel || setup.drawing == Drawing::Kitty;
  if (pixels && fonts == nullptr) setup.drawing = Drawing::HalfBlocks;
  setup.fonts = fonts;
  return setup;
}

ColourDepth DepthOfTerminal() {
  const char* announced = std::getenv("COLORTERM");
  if (announced != nullptr &&
      (std::strcmp(announced, "truecolor") == 0 || std::strcmp(announced, "24bit") == 0))
    return ColourDepth::TrueColour;
  return ColourDepth::Palette256;
}

void ReadSize(const Answers& answers, bool pixels, PixelGeometry& geometry) {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    geometry.columns = size.ws_col;
    geometry.rows = size.ws_row;
    // The cell's pixels from the window's, else from what the terminal answered.
    if (size.ws_xpixel > 0 && size.ws_ypixel > 0) {
      geometry.cellWidth = size.ws_xpixel / geometry.columns;
      geometry.cellHeight = size.ws_ypixel / geometry.rows;
    } else if (answers.cellWidth > 0 && answers.cellHeight > 0) {
      geometry.cellWidth = answers.cellWidth;
      geometry.cellHeight = answers.cellHeight;
    } else if (answers.windowWidth > 0 && answers.windowHeight > 0 && geometry.cellWidth == 0) {
      geometry.cellWidth = answers.windowWidth / geometry.columns;
      geometry.cellHeight = answers.windowHeight / geometry.rows;
    }
  }
  if (pixels &&
      (geometry.cellWidth <= 0 || geometry.cellHeight <= 0)) {  // asked for without a size
    geometry.cellWidth = 8;
    geometry.cellHeight = 16;
  }
}

bool IsTheTerminal(const std::string& path) {
  struct stat target {};
  if (path.empty() || stat(path.c_str(), &target) != 0 || !S_ISCHR(target.st_mode)) return false;
  struct stat terminal {};
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO})
    if (fstat(fd, &terminal) == 0 && terminal.st_rdev == target.st_rdev) return true;
  return stat("/dev/tty", &terminal) == 0 && terminal.st_rdev == target.st_rdev &&
         path.starts_with("/dev/tty") && path.size() == 8;
}

}  // namespace host::terminal
