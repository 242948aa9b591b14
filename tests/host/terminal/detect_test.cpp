// Detection of the terminal's graphics: answers taken out of the input (keys typed meanwhile kept,
// in order), the choice they lead to, and the whole exchange with a pseudo-terminal that plays a
// sixel terminal, a kitty terminal, one that answers nothing and tmux.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "host/terminal/detect.hpp"

namespace host::terminal {
namespace {

constexpr std::string_view kXterm =
    "\x1b[?1;0;16S\x1b[?1;0;1024S\x1b[?2;0;1000;1000S\x1b[4;520;600t\x1b[6;13;6t\x1b[?63;1;2;4;6;"
    "9c";

TEST(DetectTest, AnswersAreTakenOutOfTheInputAndKeysKept) {
  AnswerReader reader;
  // Split at every byte: answers come in pieces over a slow link; a key comes between two.
  const std::string input =
      "a" + std::string(kXterm.substr(0, 10)) + "\x1b[A" + std::string(kXterm.substr(10)) + "q";
  for (const char c : input) reader.Feed(std::string_view(&c, 1));
  reader.Finish();
  const Answers& answers = reader.answers();
  EXPECT_TRUE(answers.attributes);
  EXPECT_TRUE(answers.sixel);
  EXPECT_FALSE(answers.kitty);
  EXPECT_EQ(answers.registers, 16);
  EXPECT_EQ(answers.maxRegisters, 1024);
  EXPECT_EQ(answers.maxWidth, 1000);
  EXPECT_EQ(answers.windowWidth, 600);
  EXPECT_EQ(answers.windowHeight, 520);
  EXPECT_EQ(answers.cellWidth, 6);
  EXPECT_EQ(answers.cellHeight, 13);
  EXPECT_EQ(reader.typed(), "a\x1b[Aq");
}

// What each answer says, with its status, with and without its `?`, oversized, cut short and
// with keys typed in between: the answers given, and every byte that was no answer as typed.
TEST(DetectTest, EachAnswerSaysWhatItsStatusAllows) {
  struct Case {
    const char* what;
    std::string input;
    Answers expected;
    std::string typed;
  };
  const std::string longString = "\x1b_G" + std::string(5000, 'x');
  const std::vector<Case> cases{
      {"kitty OK", "\x1b_Gi=31;OK\x1b\\\x1b[?62;22c", {.attributes = true, .kitty = true}, ""},
      {"kitty refused, attribute 4",
       "\x1b_Gi=31;ENOENT:no such\x1b\\\x1b[?62;4c",
       {.attributes = true, .sixel = true},
       ""},
      {"no attribute 4 (tmux, screen)", "\x1b[?1;2c", {.attributes = true}, ""},
      {"4 in the first place is the terminal's class, not sixel",
       "\x1b[?4;6c",
       {.attributes = true},
       ""},
      {"44 is not 4", "\x1b[?64;44c", {.attributes = true}, ""},
      {"the registers now and at most",
       "\x1b[?1;0;16S\x1b[?1;0;1024S",
       {.registers = 16, .maxRegisters = 1024},
       ""},
      {"a request for more registers granted",
       "\x1b[?1;0;16S\x1b[?1;0;1024S\x1b[?1;0;256S",
       {.registers = 256, .maxRegisters = 1024},
       ""},
      {"a request for more registers refused keeps the count",
       "\x1b[?1;0;16S\x1b[?1;0;1024S\x1b[?1;3;0S",
       {.registers = 16, .maxRegisters = 1024},
       ""},
      {"every register answer refused",
       "\x1b[?1;3;0S\x1b[?1;2;0S\x1b[?64;4c",
       {.attributes = true, .sixel = true},
       ""},
      {"the largest image", "\x1b[?2;0;1000;800S", {.maxWidth = 1000, .maxHeight = 800}, ""},
      {"the largest image refused", "\x1b[?2;3;1000;800S", {}, ""},
      {"a number past the largest int is no count", "\x1b[?1;0;99999999999999999999S", {}, ""},
      {"the window and cell sizes",
       "\x1b[4;520;600t\x1b[6;13;6t",
       {.windowWidth = 600, .windowHeight = 520, .cellWidth = 6, .cellHeight = 13},
       ""},
      {"the text area in cells is no size in pixels", "\x1b[8;24;80t", {}, ""},
      {"an answer about another image is not ours", "\x1b_Gi=99;OK\x1b\\", {}, ""},
      {"a ReGIS size is no sixel size", "\x1b[?3;0;800;600S", {}, ""},
      {"a size with a ? is no answer", "\x1b[?4;520;600t", {}, "\x1b[?4;520;600t"},
      {"registers without the ? are a key: Ctrl+F4",
       "\x1b[1;5S\x1b[?62;4c",
       {.attributes = true, .sixel = true},
       "\x1b[1;5S"},
      {"keys typed in between",
       "q\x1b[A\x1b[?1;0;16Sw\x1b[6;13;6t\x1b[?62;c!",
       {.attributes = true, .registers = 16, .maxRegisters = 16, .cellWidth = 6, .cellHeight = 13},
       "q\x1b[Aw!"},
      {"an answer cut short", "\x1b[?62;4", {}, "\x1b[?62;4"},
      {"a kitty answer cut short", "\x1b_Gi=31;O", {}, "\x1b_Gi=31;O"},
      {"a kitty string never ended holds back no answer after it",
       longString + "\x1b[?62;4c",
       {.attributes = true, .sixel = true},
       longString},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.what);
    AnswerReader reader;
    reader.Feed(row.input);
    reader.Finish();
    const Answers& got = reader.answers();
    const Answers& want = row.expected;
    EXPECT_EQ(got.attributes, want.attributes);
    EXPECT_EQ(got.sixel, want.sixel);
    EXPECT_EQ(got.kitty, want.kitty);
    EXPECT_EQ(got.registers, want.registers);
    EXPECT_EQ(got.maxRegisters, want.maxRegisters);
    EXPECT_EQ(got.maxWidth, want.maxWidth);
    EXPECT_EQ(got.maxHeight, want.maxHeight);
    EXPECT_EQ(got.windowWidth, want.windowWidth);
    EXPECT_EQ(got.windowHeight, want.windowHeight);
    EXPECT_EQ(got.cellWidth, want.cellWidth);
    EXPECT_EQ(got.cellHeight, want.cellHeight);
    EXPECT_EQ(reader.typed(), row.typed);
  }
}

TEST(DetectTest, TheChoiceFollowsTheAnswersAndTheRequest) {
  Answers sixel;
  sixel.sixel = true;
  Answers kitty;
  kitty.kitty = true;
  Answers both = sixel;
  both.kitty = true;
  const Answers none;
  const Surroundings plain{false}, tmux{true};
  using G = TerminalGraphics;
  EXPECT_EQ(ChooseDrawing(G::Automatic, sixel, plain, true), Drawing::Sixel);
  EXPECT_EQ(ChooseDrawing(G::Automatic, kitty, plain, true), Drawing::Kitty);
  EXPECT_EQ(ChooseDrawing(G::Automatic, both, plain, true), Drawing::Sixel);
  EXPECT_EQ(ChooseDrawing(G::Automatic, none, plain, true), Drawing::HalfBlocks);
  EXPECT_EQ(ChooseDrawing(G::Automatic, sixel, plain, false), Drawing::HalfBlocks);
  EXPECT_EQ(ChooseDrawing(G::Automatic, kitty, tmux, true), Drawing::HalfBlocks);
  EXPECT_EQ(ChooseDrawing(G::Automatic, sixel, tmux, true), Drawing::Sixel)
      << "a multiplexer that answers 4 draws sixel itself";
  EXPECT_EQ(ChooseDrawing(G::Kitty, none, tmux, false), Drawing::Kitty);
  EXPECT_EQ(ChooseDrawing(G::Cells, both, plain, true), Drawing::HalfBlocks);
  EXPECT_TRUE(SurroundingsOf("tmux-256color", nullptr, nullptr).multiplexer);
  EXPECT_TRUE(SurroundingsOf("xterm", "/tmp/tmux-0/default,1,0", nullptr).multiplexer);
  EXPECT_TRUE(SurroundingsOf("screen.xterm-256color", nullptr, nullptr).multiplexer);
  EXPECT_TRUE(SurroundingsOf("xterm", nullptr, "123.pts-0").multiplexer);
  EXPECT_FALSE(SurroundingsOf("xterm-256color", nullptr, "").multiplexer);
}

TEST(DetectTest, DumbAndMissingTermAreRefusedWithWhatWouldWork) {
  EXPECT_EQ(TermRefusal("xterm"), "");
  // Each refusal names what TERM is: unset, set to nothing, or dumb.
  const std::pair<const char*, std::string_view> kCases[] = {
      {nullptr, "TERM is not set, "}, {"", "TERM is empty, "}, {"dumb", "TERM is 'dumb', "}};
  for (const auto& [term, opening] : kCases) {
    const std::string refusal = TermRefusal(term);
    EXPECT_TRUE(refusal.starts_with(opening)) << refusal;
    EXPECT_NE(refusal.find("--frontend window"), std::string::npos);
  }
}

// Where a played answer pauses for 300 ms (a byte no answer holds).
constexpr char kPause = '\x01';

// A pseudo-terminal whose far side plays `answers[i]` once it has read the device attributes
// query the i-th time, `delayMs` later (a terminal starting up answers late) and pausing at each
// kPause, and `registersAnswer` to a request for registers; Probe runs on the near side as the
// frontend runs it: 100 ms for a terminal that stays silent, a second for one that answers.
struct PlayedProbe {
  AnswerReader reader;
  double milliseconds = 0;
  std::string queries;
};

PlayedProbe PlayTerminal(std::vector<std::string> answers, std::string registersAnswer = "",
                         int delayMs = 0) {
  int far = -1, near = -1;
  PlayedProbe played;
  if (openpty(&far, &near, nullptr, nullptr, nullptr) != 0) {
    ADD_FAILURE() << "no pseudo-terminal";
    return played;
  }
  termios raw{};
  tcgetattr(near, &raw);
  cfmakeraw(&raw);
  tcsetattr(near, TCSANOW, &raw);
  std::thread terminal([&] {
    std::string seen;
    char buffer[512];
    std::size_t answered = 0;
    for (int i = 0; i < 20 + delayMs / 10; ++i) {
      pollfd ready{far, POLLIN, 0};
      if (poll(&ready, 1, 10) <= 0) continue;
      const ssize_t got = read(far, buffer, sizeof buffer);
      if (got <= 0) break;
      seen.append(buffer, std::size_t(got));
      std::size_t asked = 0;
      for (std::size_t at = seen.find("\x1b[c"); at != std::string::npos;
           at = seen.find("\x1b[c", at + 1))
        ++asked;
      for (; answered < asked && answered < answers.size(); ++answered) {
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        std::string_view answer = answers[answered];
        for (std::size_t pause = answer.find(kPause); pause != std::string_view::npos;
             pause = answer.find(kPause)) {
          (void)!write(far, answer.data(), pause);
          std::this_thread::sleep_for(std::chrono::milliseconds(300));
          answer.remove_prefix(pause + 1);
        }
        (void)!write(far, answer.data(), answer.size());
      }
      if (!registersAnswer.empty() && seen.find("\x1b[?1;3;") != std::string::npos) {
        (void)!write(far, registersAnswer.data(), registersAnswer.size());
        registersAnswer.clear();
      }
    }
    played.queries = seen;
  });
  const auto start = std::chrono::steady_clock::now();
  played.reader = Probe(near, near, 100, 1000, 256);
  played.milliseconds =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  terminal.join();
  close(near);
  close(far);
  return played;
}

TEST(DetectTest, APseudoTerminalPlayingEachKindOfTerminal) {
  // xterm -ti vt340: the device attributes and sizes, then the sixel answers.
  const PlayedProbe xterm =
      PlayTerminal({"\x1b[4;520;600t\x1b[6;13;6t\x1b[?63;1;2;4;6;9c",
                    "\x1b[?1;0;16S\x1b[?1;0;1024S\x1b[?2;0;1000;1000S\x1b[?63;1;2;4;6;9ck"},
                   "\x1b[?1;0;256S");
  EXPECT_TRUE(xterm.reader.answers().sixel);
  EXPECT_EQ(xterm.reader.answers().maxWidth, 1000) << "the sixel queries were answered";
  EXPECT_EQ(xterm.reader.answers().registers, 256) << "asked for 256 registers and got them";
  EXPECT_NE(xterm.queries.find(SixelQueries()), std::string::npos);
  EXPECT_NE(xterm.queries.find("\x1b[?1;3;256S"), std::string::npos);
  EXPECT_EQ(xterm.reader.typed(), "k");
  EXPECT_EQ(ChooseDrawing(TerminalGraphics::Automatic, xterm.reader.answers(), {false}, true),
            Drawing::Sixel);

  // kitty logs every query it does not know as a fault: it is asked nothing about sixel.
  const PlayedProbe kitty = PlayTerminal({"\x1b_Gi=31;OK\x1b\\\x1b[?62;c"});
  EXPECT_TRUE(kitty.reader.answers().kitty);
  EXPECT_EQ(ChooseDrawing(TerminalGraphics::Automatic, kitty.reader.answers(), {false}, true),
            Drawing::Kitty);
  EXPECT_EQ(kitty.queries.find('S'), std::string::npos) << "asked about sixel: " << kitty.queries;

  // A terminal that has begun to answer is waited for past the silent terminal's limit: its
  // answers are answers, not keys.
  const PlayedProbe slow =
      PlayTerminal({std::string("\x1b_Gi=31;OK\x1b\\") + kPause + "\x1b[?62;c"}, "", 50);
  EXPECT_TRUE(slow.reader.answers().kitty);
  EXPECT_TRUE(slow.reader.answers().attributes) << "waited for the end of its answers";
  EXPECT_EQ(slow.reader.typed(), "");
  // One silent past the limit (a kitty still starting up) is taken as answering nothing: its
  // answers come later, to the input decoder, which knows them as no keys.
  const PlayedProbe late = PlayTerminal({"\x1b_Gi=31;OK\x1b\\\x1b[?62;c"}, "", 250);
  EXPECT_FALSE(late.reader.answers().attributes);
  EXPECT_EQ(late.reader.typed(), "");

  const PlayedProbe tmux = PlayTerminal({"\x1b[?1;2c"});
  EXPECT_EQ(ChooseDrawing(TerminalGraphics::Automatic, tmux.reader.answers(),
                          SurroundingsOf("tmux-256color", "/tmp/tmux", nullptr), true),
            Drawing::HalfBlocks);

  const PlayedProbe silent = PlayTerminal({});
  EXPECT_FALSE(silent.reader.answers().attributes);
  EXPECT_EQ(ChooseDrawing(TerminalGraphics::Automatic, silent.reader.answers(), {false}, true),
            Drawing::HalfBlocks);
  EXPECT_GE(silent.milliseconds, 90.0) << "it waited for an answer";
  EXPECT_EQ(silent.queries, DetectionQueries()) << "no sixel queries without attribute 4";
}

}  // namespace
}  // namespace host::terminal
