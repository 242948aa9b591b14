// The halvo executable: checks the machine settings, picks a frontend and runs the program.
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "host/frontends.hpp"
#include "host/kit/cli/advice.hpp"
#include "host/kit/cli/settings.hpp"
#include "host/kit/files/descriptors.hpp"
#include "host/kit/files/output_file.hpp"
#include "host/kit/files/trace.hpp"
#include "host/kit/input/signals.hpp"
#include "host/window_icon.hpp"

namespace {

// The --help text: every option with its default, made from the table of settings.
std::string Usage() {
  using host::Setting;
  constexpr Setting kMachine[] = {Setting::Adapter, Setting::TextRows, Setting::Memory,
                                  Setting::NoMouse, Setting::Pace};
  constexpr Setting kShow[] = {Setting::Frontend, Setting::Fullscreen,       Setting::Geometry,
                               Setting::Scaling,  Setting::TerminalGraphics, Setting::TerminalCells,
                               Setting::Trace};
  constexpr Setting kEmbed[] = {Setting::Root, Setting::WindowId};
  constexpr Setting kOther[] = {Setting::Help, Setting::Version};
  return std::string(
             "Usage: halvo [options]\n"
             "\n"
             "Halvo builds a ring surface of tiles, paints it back to front in the best graphics\n"
             "mode the emulated display adapter accepts, and animates it by rotating the palette.\n"
             "\n"
             "Each option but --fullscreen and --root has a variable, named in brackets, that\n"
             "serves as its default; the option wins over it.\n"
             "\n"
             "The machine:\n") +
         host::OptionHelp(host::Program::Halvo, kMachine) + "\nThe picture:\n" +
         host::OptionHelp(host::Program::Halvo, kShow) + "\nAs a screensaver:\n" +
         host::OptionHelp(host::Program::Halvo, kEmbed) + "\n" +
         host::OptionHelp(host::Program::Halvo, kOther) +
         "\n"
         "Keys the program does not see:\n"
         "  Alt+Enter             in the window: toggles full screen\n"
         "  Ctrl+F5               in the window: saves the picture as shown, at 4:3, as a PNG in\n"
         "                        the pictures folder (XDG_PICTURES_DIR)\n"
         "  Ctrl+C                in the terminal: ends the run (status 130)\n"
         "  Ctrl+Z                in the terminal: stops the run and gives the terminal back to\n"
         "                        the shell; fg takes it again\n"
         "Closing the window ends the run (status 0). Drawing into a window it is given, Halvo\n"
         "takes no input, starts a new run a few seconds after one ends by itself, and ends\n"
         "with status 0 on SIGTERM, SIGINT or the window's end. For xscreensaver, add\n"
         "\"halvo --root\" to the programs in ~/.xscreensaver (see man halvo).\n"
         "\n"
         "Exit status: 0 after the animation and after the no-graphics message, 255 after a\n"
         "failure of the program, 1 when there is nowhere to show the picture (or --help or\n"
         "--version cannot be written), 2 for a bad option or variable, a window to draw into\n"
         "that does not exist, and a trace that cannot be written (the file as it was);\n"
         "128 + N after signal N asked it to stop (0 in a window it was given).\n"
         "\n"
         "Example: halvo --adapter ega --text-rows 43\n"
         "To render a run to PNG, GIF or a trace without a display, use halvo-capture.\n"
         "\n" +
         std::string(host::EndingKeysHelp());
}

int Show(const host::Settings& settings, const host::TraceFunction& trace) {
  std::string fellBack;  // why the display named could not be used, said after the run
  host::Frontend frontend = settings.frontend;
  if (settings.window.embed.into != host::Embedding::Into::None) {
    if (frontend == host::Frontend::Terminal) {
      std::cerr << "halvo: " << settings.window.embed.named
                << " draws into an X window, which the terminal frontend cannot do; leave out "
                   "--frontend terminal (and HALVO_FRONTEND)\n";
      return 2;
    }
    frontend = host::Frontend::Window;
  }
  if (frontend == host::Frontend::Automatic) {
    if (const host::Result<> window = host::WindowAvailable(); window) {
      frontend = host::Frontend::Window;
    } else if (const host::TerminalEnds ends = host::TerminalEndsOf(STDIN_FILENO, STDOUT_FILENO);
               ends.input && ends.output) {
      frontend = host::Frontend::Terminal;
      if (host::DisplayNamed()) fellBack = window.error();
    } else {
      std::cerr << "halvo: " << host::NowhereToShow(window.error(), ends) << "\n";
      return 1;
    }
  }
  if (frontend == host::Frontend::Window) {
    if (const host::Result<> window = host::WindowAvailable(); !window) {
      std::cerr << "halvo: " << host::CannotOpenWindow(window.error()) << "\n";
      return 1;
    }
    return host::RunInWindow(settings.machine, settings.window, trace);
  }
  if (const host::TerminalEnds ends = host::TerminalEndsOf(STDIN_FILENO, STDOUT_FILENO);
      !ends.input || !ends.output) {
    std::cerr << "halvo: " << host::NoTerminal(ends) << ".\n";
    return 1;
  }
  const int status = host::RunInTerminal(settings.machine,
                                         {settings.terminalGraphics, settings.window.scaling,
                                          settings.tracePath, settings.terminalCells},
                                         trace);
  // After the run, where the terminal is the shell's again and the line stays in view.
  if (!fellBack.empty()) std::cerr << "halvo: " << host::DrewInTerminal(fellBack) << "\n";
  return status;
}

// Runs the program with the trace of --trace, which appears only whole, after the run. The file
// is checked first and opened by the run's first event, so a run that never starts leaves it
// as it was. It is completed by the run's last event, the end, before the frontend takes its
// screen down: a display that hangs or goes away then cannot take a whole trace with it. (A
// window Halvo was given runs one run after another: its trace is completed when they end.)
int Run(const host::Settings& settings) {
  if (settings.tracePath.empty()) return Show(settings, {});
  host::TraceWriter writer(settings.tracePath);
  if (const host::Result<> checked = writer.Check(); !checked) {
    std::cerr << "halvo: " << checked.error() << "\n";
    return 2;
  }
  const bool oneRun = settings.window.embed.into == host::Embedding::Into::None;
  bool ended = false;
  host::Result<> written;
  const int status = Show(settings, [&](const screen::TraceEvent& event) {
    if (ended) return;
    writer.Write(event);
    if (!oneRun || event.kind != screen::TraceEvent::Kind::Exit) return;
    ended = true;
    written = writer.Close();
  });
  // A trace that could not be written is a failed run whatever the program did (the old file
  // is kept): the status says so as halvo-capture's does.
  if (!ended) written = writer.Close();
  if (!written) {
    std::cerr << "halvo: " << written.error() << "\n";
    return 2;
  }
  return status;
}

// Writes --help's or --version's text; when standard output cannot take it (a full disk,
// /dev/full, a closed pipe), says so and ends with status 1 as other tools do.
int WriteText(const std::string& text) {
  errno = 0;
  std::cout << text << std::flush;
  if (std::cout) return 0;
  const int error = errno != 0 ? errno : EIO;
  std::cerr << "halvo: cannot write to standard output: " << host::FileErrorCause(error) << "\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything opens a file or a socket: none may take the number of a closed standard
  // descriptor, where messages would go into it.
  if (!host::OpenClosedStandardDescriptors()) return 1;
  // A signal that ends halvo removes the trace's temporary first (a frontend's run puts its own
  // handlers in place for as long as it runs).
  host::RemoveUnfinishedFilesOnSignals();
  host::Settings settings;
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (const host::Result<> read = host::ReadCommandLine(
          host::Program::Halvo, args, [](const char* name) { return std::getenv(name); }, {},
          settings);
      !read) {
    std::cerr << "halvo: " << read.error() << "\n";
    return 2;
  }
  if (settings.help) return WriteText(Usage());
  if (settings.version) return WriteText(std::string("halvo ") + HALVO_VERSION + "\n");
  settings.window.icon = host::kWindowIconPixels;
  settings.window.iconSize = host::kWindowIconSize;
  return Run(settings);
}
