// halvo-capture's command line and event scripts: good values taken, bad ones refused with one
// line and status 2, and no output file left behind by a refused or unwritable run.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tools/capture/options.hpp"
#include "tools_test_support.hpp"

namespace {

using testing_support::Capture;

// Each value here differs from the default wherever the defaults test below names one: ega for
// vga, 43 rows for 25, no mouse, a key at 1.5 s for 2. An option that is read but not stored
// therefore fails. Both spellings, name then value and name=value, are mixed in one command line.
TEST(CaptureOptions, EveryOptionIsTaken) {
  tools::CaptureOptions options;
  const std::vector<std::string> args{
      "--adapter",    "ega",      "--text-rows", "43",        "--memory", "5000",    "--no-mouse",
      "--start-time", "43200.25", "--limit=9",   "--png",     "a.png",    "--scale", "3",
      "--gif=b.gif",  "--trace",  "c.jsonl",     "--seconds", "1.5"};
  // A false result means the arguments were accepted; otherwise the result holds the error. The
  // test stops here on an error, since the fields below would then say nothing about the options.
  ASSERT_FALSE(tools::ParseCaptureArguments(args, options));
  EXPECT_EQ(options.machine.adapter, screen::Adapter::Ega);
  EXPECT_EQ(options.machine.textRows, 43);
  EXPECT_EQ(options.machine.memoryBytes, 5000);
  EXPECT_FALSE(options.machine.mouse);
  // The fractions used, a quarter and a half, are exact in binary, so the times can be compared
  // with plain equality.
  EXPECT_EQ(options.startTime, 43200.25);
  EXPECT_EQ(options.limit, 9.0);
  EXPECT_EQ(options.keySeconds, 1.5);
  EXPECT_EQ(options.pngPath, "a.png");
  EXPECT_EQ(options.scale, 3);
  EXPECT_EQ(options.gifPath, "b.gif");
  EXPECT_EQ(options.tracePath, "c.jsonl");
}

// After an equals sign the value is taken as it stands, dashes and all. As a word of its own it
// must not look like an option, which is why ./--trace is the way to name such a file there.
TEST(CaptureOptions, AValueWrittenAsOneIsTakenHoweverItLooks) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
      {{"--png=--trace"}, "--trace"},
      {{"--png", "./--trace"}, "./--trace"},
      {{"--png", "-"}, "-"},  // a lone dash is no option
      {{"--png", "a.png", "--"}, "a.png"},
      {{
           "--",
       },
       ""},
  };
  for (const auto& [args, png] : cases) {
    // Fresh options for each row, so that a path left by one row cannot pass for the result of the
    // next.
    tools::CaptureOptions options;
    EXPECT_FALSE(tools::ParseCaptureArguments(args, options)) << args.front();
    EXPECT_EQ(options.pngPath, png);
  }
}

// With no arguments nothing is refused: an empty command line is a complete run. Other tests lean
// on these defaults when they leave out --adapter or --seconds.
TEST(CaptureOptions, DefaultsAreTheDefaultMachineAndAKeyAtTwoSeconds) {
  tools::CaptureOptions options;
  ASSERT_FALSE(tools::ParseCaptureArguments({}, options));
  EXPECT_EQ(options.machine.adapter, screen::Adapter::Vga);
  EXPECT_EQ(options.machine.textRows, 25);
  EXPECT_TRUE(options.machine.mouse);
  EXPECT_EQ(options.keySeconds, 2.0);
  EXPECT_FALSE(options.startTime);
}

TEST(CaptureOptions, BadArgumentsGetOneLineAndStatusTwo) {
  // Several rows sit right at a limit: 86400 is the first start time refused, 17 the first whole
  // scale above the range, 604800.5 just over the longest run. The two --text-rows rows give the
  // adapter before and after the rows, so the rows can only be judged once every argument has been
  // read. Where --scale is named in a clash, the file meant is the one it derives: a.gif at scale
  // 2 gives a-x2.gif, which --trace also names.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
      {{"--colour"}, "halvo-capture: unknown option '--colour'; see halvo-capture --help\n"},
      {{"shot.png"},
       "halvo-capture: unexpected argument 'shot.png'; every setting is an option (e.g. --png "
       "FILE); see halvo-capture --help\n"},
      {{"--png"}, "halvo-capture: --png needs a value (a file name); see halvo-capture --help\n"},
      {{"--png="}, "halvo-capture: --png needs a file name; see halvo-capture --help\n"},
      {{"--no-mouse=yes"}, "halvo-capture: --no-mouse takes no value; see halvo-capture --help\n"},
      {{"--adapter", "svga"},
       "halvo-capture: --adapter: unknown adapter 'svga'; did you mean vga? valid values are vga, "
       "mcga, ega, "
       "ega64, cga, egamono, hercules, mda\n"},
      {{"--adapter", "ega", "--text-rows", "50"},
       "halvo-capture: --text-rows: '50' text rows cannot be shown on the ega adapter; valid "
       "values are 25, 43\n"},
      {{"--text-rows", "50", "--adapter", "cga"},
       "halvo-capture: --text-rows: '50' text rows cannot be shown on the cga adapter; valid "
       "values are 25\n"},
      {{"--memory", "-4"},
       "halvo-capture: --memory: '-4' is not a memory size; give a positive whole number of "
       "bytes up to 2147483647 (the default is 393216)\n"},
      {{"--start-time", "86400"},
       "halvo-capture: --start-time: '86400' is not a time of day; give seconds since midnight "
       "from 0 to below 86400 (e.g. 43200 for noon)\n"},
      {{"--start-time", "noon"},
       "halvo-capture: --start-time: 'noon' is not a time of day; give seconds since midnight "
       "from 0 to below 86400 (e.g. 43200 for noon)\n"},
      {{"--seconds", "-1"},
       "halvo-capture: --seconds: '-1' is not a time; give emulated seconds, a number of 0 or "
       "more (e.g. 2.5)\n"},
      // Negative zero is a negative time too. (A negative-looking number is a value, checked as
      // one: refused as a time, not as a missing value.)
      {{"--limit", "-0"},
       "halvo-capture: --limit: '-0' is not a time; give emulated seconds, a number of 0 or "
       "more (e.g. 2.5)\n"},
      {{"--seconds", "-0.0"},
       "halvo-capture: --seconds: '-0.0' is not a time; give emulated seconds, a number of 0 or "
       "more (e.g. 2.5)\n"},
      {{"--limit", "inf"},
       "halvo-capture: --limit: 'inf' is not a time; give emulated seconds, a number of 0 or "
       "more (e.g. 2.5)\n"},
      {{"--png", "a.png", "--scale", "1.5"},
       "halvo-capture: --scale: '1.5' is not a scale; give a whole number from 1 to 16\n"},
      {{"--png", "a.png", "--scale", "17"},
       "halvo-capture: --scale: '17' is not a scale; give a whole number from 1 to 16\n"},
      {{"--scale", "2"},
       "halvo-capture: --scale enlarges the --png picture and the --gif animation; give --png "
       "FILE or --gif FILE as well\n"},
      {{"--seconds", "604800.5"},
       "halvo-capture: --seconds: '604800.5' is longer than the longest run, 604800 emulated "
       "seconds (one week); give a shorter time\n"},
      {{"--limit", "1e300"},
       "halvo-capture: --limit: '1e300' is longer than the longest run, 604800 emulated "
       "seconds (one week); give a shorter time\n"},
      {{"--gif", "a.gif", "--scale", "2", "--trace", "a-x2.gif"},
       "halvo-capture: --scale and --trace both name a-x2.gif; give each a file of its own\n"},
      {{"--seconds", "1", "--input", "events.txt"},
       "halvo-capture: --seconds and --input both say when the run is ended; give one of them\n"},
      {{"--png", "same", "--trace", "same"},
       "halvo-capture: --png and --trace both name same; give each a file of its own\n"},
      {{"--png", "a.png", "--scale", "2", "--gif", "a-x2.png"},
       "halvo-capture: --scale and --gif both name a-x2.png; give each a file of its own\n"},
      // A value that looks like an option is a forgotten value, unless written as one.
      {{"--start-time", "0", "--png", "--trace"},
       "halvo-capture: --png needs a value (a file name), but '--trace' looks like an option; "
       "if it is the value, write '--png=--trace' or '--png ./--trace'; see halvo-capture "
       "--help\n"},
      {{"--adapter", "-x"},
       "halvo-capture: --adapter needs a value (an adapter name), but '-x' looks like an "
       "option; if it is the value, write '--adapter=-x'; see halvo-capture --help\n"},
      // A single-valued option given twice: neither value is dropped unseen.
      {{"--adapter", "bogus", "--adapter", "vga"},
       "halvo-capture: --adapter is given twice, as 'bogus' and as 'vga'; give it once\n"},
      {{"--png", "a.png", "--png=b.png"},
       "halvo-capture: --png is given twice, as 'a.png' and as 'b.png'; give it once\n"},
      {{"--limit", "5", "--limit", "5"},
       "halvo-capture: --limit is given twice, as '5' and as '5'; give it once\n"},
      // `--` ends the options; halvo-capture takes no other words.
      {{"--png", "a.png", "--", "--trace"},
       "halvo-capture: unexpected argument '--trace'; every setting is an option (e.g. --png "
       "FILE); see halvo-capture --help\n"},
  };
  for (const auto& [args, message] : cases) {
    const auto result = Capture(args);
    EXPECT_EQ(result.status, 2) << args.front();
    // Comparing the whole of the error output, line end included, also proves that nothing else
    // was said, such as a second complaint about the same arguments.
    EXPECT_EQ(result.err, message);
    EXPECT_TRUE(result.out.empty());
  }
}

TEST(CaptureOptions, HelpDescribesEveryOptionWithAnExample) {
  const auto result = Capture({"--help"});
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(result.err.empty());
  // The script's line forms are looked for as well as the options, because the help is also where
  // a user learns what an --input file may hold.
  for (const char* option : {"--adapter", "--text-rows", "--memory", "--no-mouse", "--start-time",
                             "--seconds", "--input", "--limit", "--png", "--scale", "--gif",
                             "--trace", "T key CHAR", "T move DX DY", "T press BUTTON", "Example:"})
    EXPECT_NE(result.out.find(option), std::string::npos) << option;
  // The expected ending comes from the host's own function, so the help is held to the host's
  // wording without a copy of it here.
  EXPECT_TRUE(result.out.ends_with(host::EndingKeysHelp())) << "ends with what ends the animation";
  EXPECT_EQ(Capture({"--version"}).out, std::string("halvo-capture ") + HALVO_VERSION + "\n");
}

TEST(EventScript, EveryFormIsRead) {
  std::vector<host::ScriptedEvent> events;
  // Eleven lines give nine events, as the comment and the blank line give none. The others vary
  // what a reader could trip on: leading spaces, a tab as separator, a carriage return before the
  // line end, and a # that is a key rather than a comment because it does not open its line.
  const std::string script =
      "# a click, then a key\n"
      "\n"
      "0.5 move 12.5 -3\n"
      "  1 press left\r\n"
      "1.25 release left\n"
      "1.5\tpress middle\n"
      "2 release right\n"
      "3 key x\n"
      "4 key ESC\n"
      "4.5 key SPACE\n"
      "5 key #";  // no line end at the end
  ASSERT_FALSE(tools::ParseEventScript(script, "events.txt", events));
  ASSERT_EQ(events.size(), 9U);
  using Kind = screen::InputEvent::Kind;
  EXPECT_EQ(events[0].at, 0.5);
  EXPECT_EQ(events[0].event.kind, Kind::Motion);
  EXPECT_EQ(events[0].event.dx, 12.5);
  EXPECT_EQ(events[0].event.dy, -3);
  EXPECT_EQ(events[1].event.kind, Kind::Button);
  // Buttons are numbered left 0, right 1, middle 2, so the middle button pressed in events[3] is 2
  // and the right one released in events[4] is 1.
  EXPECT_EQ(events[1].event.button, 0);
  EXPECT_TRUE(events[1].event.down);
  EXPECT_EQ(events[2].at, 1.25);
  EXPECT_FALSE(events[2].event.down);
  EXPECT_EQ(events[3].event.button, 2);
  EXPECT_EQ(events[4].event.button, 1);
  EXPECT_FALSE(events[4].event.down);
  EXPECT_EQ(events[5].event.kind, Kind::Key);
  EXPECT_EQ(events[5].event.key, "x");
  // ESC and SPACE are words in the script because the characters themselves could not be written
  // there as a visible field. The event carries the single character, not the word.
  EXPECT_EQ(events[6].event.key, "\x1b");
  EXPECT_EQ(events[7].event.key, " ");
  EXPECT_EQ(events[8].at, 5);
  EXPECT_EQ(events[8].event.key, "#");
}

TEST(EventScript, AMalformedLineIsRefusedWithItsNumber) {
  const std::string expected =
      ": expected 'T key CHAR|ESC|SPACE|ENTER', 'T move DX DY', 'T press|release "
      "left|right|middle'";
  // The lines fail in different ways: a missing or negative time, too few or too many fields, a
  // key of two characters, an unknown button or verb. "1s" begins with a number and "nan" is one
  // to many number parsers, so the time must be checked to its end and for being an ordinary
  // number.
  for (const std::string bad :
       {"key x", "-1 key x", "1 key", "1 key xy", "1 key x y", "1 move 3", "1 move a b",
        "1 move 1 2 3", "1 press", "1 press up", "1 release left now", "1 jump", "soon key x",
        "1s key x", "nan key x"}) {
    std::vector<host::ScriptedEvent> events;
    const auto error =
        tools::ParseEventScript("# header\n0 key a\n" + bad + "\n", "events.txt", events);
    ASSERT_TRUE(error) << bad;
    EXPECT_EQ(*error, "events.txt:3" + expected) << bad;
  }
}

// The longest run itself, 604800, is accepted and 604800.01 is not. The message repeats the time
// as the script wrote it, so 1e300 is not spelled out as a long row of digits.
TEST(EventScript, ATimePastTheLongestRunIsRefusedWithTheLimit) {
  std::vector<host::ScriptedEvent> events;
  ASSERT_FALSE(tools::ParseEventScript("604800 key a\n", "events.txt", events));
  EXPECT_EQ(events.front().at, 604800);
  for (const std::string time : {"1e300", "604800.01", "9999999"}) {
    const auto error =
        tools::ParseEventScript("0 key a\n" + time + " key a\n", "events.txt", events);
    ASSERT_TRUE(error) << time;
    EXPECT_EQ(*error, "events.txt:2: the time " + time +
                          " is later than the longest run, 604800 emulated seconds (one week); "
                          "give an earlier time");
  }
}

TEST(EventScript, AScriptFileIsReadUpToItsLimit) {
  const testing_support::ScratchFolder folder;
  constexpr std::size_t kLimit = 1 << 20;
  const std::string firstLine = "0 key a\n";
  // The script is exactly as long as allowed: 8 bytes of first line, 1048567 of # and a line end
  // make 1048576. The filler is one long comment, so the file still holds a single event.
  const std::string full = firstLine + std::string(kLimit - firstLine.size() - 1, '#') + "\n";
  // The stream is a temporary, destroyed at the end of the statement. That flushes and closes the
  // file before it is read below.
  std::ofstream(folder.Path("full.txt")) << full;
  // One more line end makes 1048577 bytes. A blank line is allowed in a script, so only the length
  // can be what is refused.
  std::ofstream(folder.Path("over.txt")) << full << "\n";
  std::vector<host::ScriptedEvent> events;
  EXPECT_FALSE(tools::ReadEventScript(folder.Path("full.txt"), events));
  EXPECT_EQ(events.size(), 1U);
  const std::string tooLong =
      " is longer than a script may be, 1 MiB (1048576 bytes); give a shorter script";
  const std::vector<std::pair<std::string, std::string>> refused{
      {folder.Path("over.txt"), "--input: " + folder.Path("over.txt") + tooLong},
      {"/dev/zero", "--input: /dev/zero" + tooLong},  // endless: read only to the limit
      {folder.Path(""), "--input: " + folder.Path("") + " is a folder; give a script file"},
  };
  for (const auto& [path, message] : refused) {
    const auto error = tools::ReadEventScript(path, events);
    ASSERT_TRUE(error) << path;
    EXPECT_EQ(*error, message);
  }
}

// A fifo as the script is read as its writer writes it; one nobody writes to is waited for with a
// line saying so, and given up on after the silence allowed, instead of blocking the capture.
struct FifoCase {
  const char* name;
  int writeAfterMs;    // when a writer opens the fifo, -1 for never
  const char* script;  // what it writes before closing it
  std::size_t events;  // the events read, or
  bool timesOut;       // the fifo given up on
  // Whether the line about waiting is expected: yes when the writer comes late or never, no when
  // it is there from the start.
  bool toldWaiting;
};

TEST(EventScript, AFifoIsReadAsWrittenAndNeverWaitedForForever) {
  // The late writer's 400 ms lie inside this silence, so it must still be read, yet they are long
  // enough that the waiting line must have been given by then. Shortening the silence below the
  // writer's delay would turn that case into a time-out.
  constexpr std::chrono::milliseconds kSilence{600};
  const FifoCase cases[] = {
      {"no writer", -1, "", 0, true, true},
      {"a writer at once", 0, "0 key a\n1 key b\n", 2, false, false},
      {"a late writer", 400, "0 key a\n", 1, false, true},
      {"a writer that writes nothing", 0, "", 0, false, false},
  };
  for (const FifoCase& c : cases) {
    const testing_support::ScratchFolder folder;
    const std::string fifo = folder.Path("events.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Declared outside the condition so that it can be joined after the read. In the case without
    // a writer it stays empty and is not joinable.
    std::thread writer;
    if (c.writeAfterMs >= 0)
      writer = std::thread([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(c.writeAfterMs));
        // Opening a fifo for writing blocks until a reader has it open, so even the writer with no
        // delay meets ReadEventScript here and cannot write too early.
        const int out = open(fifo.c_str(), O_WRONLY);
        const std::string script = c.script;
        if (out < 0) return;
        if (!script.empty()) {
          EXPECT_EQ(write(out, script.data(), script.size()), static_cast<ssize_t>(script.size()));
        }
        // Closing is what ends the script for the reader. A writer that opens and closes without a
        // word thus gives an empty script with no events and no error, unlike a fifo that nobody
        // opens.
        close(out);
      });
    std::vector<host::ScriptedEvent> events;
    int told = 0;
    // The callback counts its calls as well as checking the text, so a waiting line that is
    // repeated fails too.
    const auto error = tools::ReadEventScript(fifo, events, kSilence, [&](const std::string& line) {
      ++told;
      EXPECT_EQ(line, "--input: waiting for a program to write the script to " + fifo +
                          " (up to 0.6 seconds)");
    });
    // Joined before any assertion that can leave the function: destroying a thread that is still
    // joinable ends the whole test program. The thread also uses fifo and c by reference, which
    // must outlive it.
    if (writer.joinable()) writer.join();
    EXPECT_EQ(told, c.toldWaiting ? 1 : 0) << c.name;
    if (c.timesOut) {
      ASSERT_TRUE(error) << c.name;
      EXPECT_EQ(*error, "--input: nothing was written to " + fifo +
                            " for 0.6 seconds; start the program that writes the script, or give "
                            "a script file");
    } else {
      EXPECT_FALSE(error) << c.name << ": " << error.value_or("");
      EXPECT_EQ(events.size(), c.events) << c.name;
    }
  }
}

TEST(EventScript, ABadScriptFileStopsTheRunBeforeItStarts) {
  const testing_support::ScratchFolder folder;
  const std::string script = folder.Path("events.txt");
  // The bad verb is on the third line because the blank line counts. The good move before it must
  // not start a run: the script is read whole first.
  std::ofstream(script) << "1 move 4 4\n\n2 click left\n";
  const auto result = Capture({"--input", script, "--png", folder.Path("shot.png")});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err,
            "halvo-capture: " + script +
                ":3: expected 'T key CHAR|ESC|SPACE|ENTER', 'T move DX DY', 'T press|release "
                "left|right|middle'\n");
  // Only the script is in the folder, so the picture's file was not left behind, not even empty.
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"events.txt"});

  const auto missing = Capture({"--input", folder.Path("none.txt")});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err, "halvo-capture: --input: cannot read " + folder.Path("none.txt") +
                             ": no such file or folder\n");
}

TEST(CaptureOutputs, AnUnwritableOutputLeavesNoFileAnywhere) {
  const testing_support::ScratchFolder folder;
  // Only this output lies in a folder that does not exist. The others could be opened, which makes
  // the empty folder at the end a check that they were cleared away.
  const std::string missing = folder.Path("missing/anim.gif");
  const auto result = Capture({"--start-time", "0", "--png", folder.Path("shot.png"), "--scale",
                               "2", "--trace", folder.Path("run.jsonl"), "--gif", missing});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, "halvo-capture: cannot write " + missing + ": its folder " +
                            folder.Path("missing") +
                            " does not exist; create it first or give another path\n");
  EXPECT_TRUE(folder.Entries().empty()) << "the outputs that could be opened are removed too";
}

// One output that cannot be written (a full device) is said and ends with status 2; the outputs
// after it are written all the same. As root a node of our own stands in for /dev/full.
TEST(CaptureOutputs, AFailedOutputIsSaidAndTheOthersAreStillWritten) {
  const testing_support::ScratchFolder folder;
  const std::string full = folder.Path("shot.png");
  if (geteuid() == 0) {
    ASSERT_EQ(mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)), 0);
  } else {
    ASSERT_EQ(symlink("/dev/full", full.c_str()), 0);
  }
  // The run has four outputs: both pictures and both animations, since --scale adds a larger copy
  // of each. The first one fails, which leaves three to be looked for.
  const auto result = Capture({"--start-time", "0", "--seconds", "0.2", "--png", full, "--scale",
                               "2", "--gif", folder.Path("anim.gif")});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, "halvo-capture: cannot write " + full +
                            ": no space left on the device (free some space, or write it "
                            "elsewhere)\n");
  for (const char* written : {"shot-x2.png", "anim.gif", "anim-x2.gif"})
    EXPECT_GT(std::filesystem::file_size(folder.Path(written)), 0U) << written;
}

// --help and --version into an output that takes nothing: said, with status 1.
TEST(CaptureOutputs, HelpIntoAFullOutputIsSaid) {
  for (const char* option : {"--help", "--version"}) {
    std::ostringstream out, err;
    // A stream marked bad refuses everything written to it, which stands for an output that fails
    // without needing a real device.
    out.setstate(std::ios::badbit);
    // RunCapture is called directly because the test must hand it an output stream that has
    // already failed.
    EXPECT_EQ(tools::RunCapture({option}, out, err), 1) << option;
    EXPECT_EQ(err.str(),
              "halvo-capture: cannot write to standard output: input/output error "
              "(the device failed)\n")
        << option;
  }
}

TEST(CaptureOutputs, TheSameFileUnderTwoSpellingsIsRefusedBeforeTheRun) {
  const testing_support::ScratchFolder folder;
  std::ofstream(folder.Path("s.txt")) << "1 key x\n";
  symlink("s.txt", folder.Path("link.txt").c_str());
  // A hard link has a path of its own that leads nowhere else, so resolving paths would not show
  // the clash. The two names have to be compared as files.
  link(folder.Path("s.txt").c_str(), folder.Path("hard.txt").c_str());
  // Makes the relative names below mean files in the scratch folder. It stays in place to the end,
  // as s.txt is also read back by its relative name, and being declared after the folder it is
  // destroyed before it.
  const testing_support::WorkingFolder inside(folder.Path(""));
  const std::string advice = "; give each a file of its own\n";
  // The outputs a.png and shot-x2.png do not exist yet, nor does the folder sub, so these clashes
  // must be found from the paths alone. The rows with s.txt are about an existing script that an
  // output would overwrite.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
      {{"--png", "./a.png", "--gif", "a.png"},
       "--png and --gif name the same file (./a.png and a.png)"},
      {{"--input", "s.txt", "--trace", "./s.txt"},
       "--trace and --input name the same file (./s.txt and s.txt)"},
      {{"--input", "s.txt", "--png", "link.txt"},
       "--png and --input name the same file (link.txt and s.txt)"},
      {{"--input", "s.txt", "--gif", "hard.txt"},
       "--gif and --input name the same file (hard.txt and s.txt)"},
      {{"--png", "shot.png", "--scale", "2", "--gif", "sub/../shot-x2.png"},
       "--scale and --gif name the same file (shot-x2.png and sub/../shot-x2.png)"},
  };
  for (const auto& [args, message] : cases) {
    const auto result = Capture(args);
    EXPECT_EQ(result.status, 2) << message;
    EXPECT_EQ(result.err, "halvo-capture: " + message + advice);
  }
  // The script still has its text: opening it as an output would have emptied it, so the refusal
  // came first.
  EXPECT_EQ(testing_support::ReadFile("s.txt"), "1 key x\n");
  EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"hard.txt", "link.txt", "s.txt"}));
}

// Only a dot in the last part of the path begins an extension. The one in v1.2 does not, and
// neither does a leading dot, so .hidden gets its scale at the end.
TEST(CaptureOutputs, ScaledPathPutsTheScaleBeforeTheExtension) {
  EXPECT_EQ(tools::ScaledPath("shot.png", 3), "shot-x3.png");
  EXPECT_EQ(tools::ScaledPath("out/v1.2/shot.png", 2), "out/v1.2/shot-x2.png");
  EXPECT_EQ(tools::ScaledPath("out/v1.2/shot", 2), "out/v1.2/shot-x2");
  EXPECT_EQ(tools::ScaledPath(".hidden", 4), ".hidden-x4");
}

}  // namespace
