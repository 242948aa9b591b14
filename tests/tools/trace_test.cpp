// The trace's JSON lines and the whole-or-nothing files they are written to.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/kit/files/trace.hpp"
#include "host/kit/picture/cp437.hpp"
#include "tools_test_support.hpp"

namespace {

using Kind = screen::TraceEvent::Kind;

// Starts from the kind's own defaults, so a test sets just the fields it is about. The expected
// lines then show the defaults of the rest, such as page 0 for the accepted mode request.
screen::TraceEvent Event(Kind kind, double seconds) {
  screen::TraceEvent event = screen::TraceEvent::Of(kind);
  event.seconds = seconds;
  return event;
}

TEST(TraceFormat, EachKindHasItsFields) {
  screen::TraceEvent refused = Event(Kind::Mode, 0);
  refused.mode = 8;
  refused.page = 1;
  refused.ok = false;
  screen::TraceEvent accepted = Event(Kind::Mode, 1.5);
  accepted.mode = 12;
  accepted.ok = true;
  // The time has seven decimals and the expected line has six: 0.0549254 comes out as 0.054925.
  screen::TraceEvent palette = Event(Kind::Palette, 0.0549254);
  palette.attribute = 14;
  palette.colour = 2162721;
  // A colour of -1 has to stay a signed number and not wrap to a large unsigned one.
  screen::TraceEvent negative = Event(Kind::Palette, 2);
  negative.attribute = 3;
  negative.colour = -1;
  screen::TraceEvent set = Event(Kind::ColourSet, 0.25);
  set.set = 1;
  // Kept to six decimals this is 12.000000, and the line must say plain 12, without trailing zeros
  // or a point.
  screen::TraceEvent exit = Event(Kind::Exit, 12.0000004);
  exit.status = 255;
  const std::vector<std::pair<screen::TraceEvent, std::string>> cases{
      {refused, R"({"event":"mode","mode":8,"page":1,"ok":false,"t":0})"},
      {accepted, R"({"event":"mode","mode":12,"page":0,"ok":true,"t":1.5})"},
      {palette, R"({"event":"palette","attribute":14,"colour":2162721,"t":0.054925})"},
      {negative, R"({"event":"palette","attribute":3,"colour":-1,"t":2})"},
      {set, R"({"event":"colourset","set":1,"t":0.25})"},
      {exit, R"({"event":"exit","status":255,"t":12})"},
  };
  for (const auto& [event, line] : cases) EXPECT_EQ(host::FormatTraceEvent(event), line);
}

TEST(TraceFormat, TextRowsAreEscapedAndShownInCodePage437) {
  screen::TraceEvent text = Event(Kind::Text, 0);
  text.rows = {"Say \"hi\" \\", std::string("\x01\x1f\x7f", 3), "\xb0\x82\xc9\xe1", ""};
  EXPECT_EQ(host::FormatTraceEvent(text),
            "{\"event\":\"text\",\"rows\":[\"Say \\\"hi\\\" \\\\\",\"\\u0001\\u001f\\u007f\","
            "\"\xe2\x96\x91\xc3\xa9\xe2\x95\x94\xc3\x9f\",\"\"],\"t\":0}");
}

TEST(TraceFormat, ZeroBytesInARowStayInTheString) {
  screen::TraceEvent text = Event(Kind::Text, 0);
  // The explicit length is needed: built from the bare literal, the string would end at the zero
  // byte and hold just "a".
  text.rows = {std::string("a\0b", 3)};
  EXPECT_EQ(host::FormatTraceEvent(text), R"({"event":"text","rows":["a\u0000b"],"t":0})");
}

TEST(TraceFormat, CodePage437MapsTheUpperHalf) {
  // A character of the ASCII range maps to itself; the samples after it are Ç, the full block, π
  // and, as the last code, the no-break space.
  EXPECT_EQ(host::Cp437ToUnicode('A'), U'A');
  EXPECT_EQ(host::Cp437ToUnicode(0x80), U'\u00C7');
  EXPECT_EQ(host::Cp437ToUnicode(0xDB), U'\u2588');
  EXPECT_EQ(host::Cp437ToUnicode(0xE3), U'\u03C0');
  EXPECT_EQ(host::Cp437ToUnicode(0xFF), U'\u00A0');
}

TEST(TraceWriter, TheFileAppearsOnlyWhenClosed) {
  const testing_support::ScratchFolder folder;
  const std::string path = folder.Path("run.jsonl");
  host::TraceWriter writer(path);
  const host::Result<> checked = writer.Check();
  ASSERT_TRUE(checked) << checked.error();
  EXPECT_TRUE(folder.Entries().empty()) << "a check creates nothing";
  screen::TraceEvent exit = Event(Kind::Exit, 2);
  writer.Write(Event(Kind::ColourSet, 1));
  writer.Write(exit);
  // Both events have been handed over by now, so a file under the final name here would mean that
  // a reader could see an unfinished trace.
  EXPECT_FALSE(std::filesystem::exists(path));
  const host::Result<> closed = writer.Close();
  ASSERT_TRUE(closed) << closed.error();
  EXPECT_EQ(
      testing_support::ReadFile(path),
      "{\"event\":\"colourset\",\"set\":0,\"t\":1}\n{\"event\":\"exit\",\"status\":0,\"t\":2}\n");
  // Comparing the whole folder also shows that no temporary stays behind beside the finished file.
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"run.jsonl"});
  struct stat status {};
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  // A temporary made in the manner of mkstemp has mode 0600; this fails if such a mode is carried
  // over to the finished file.
  EXPECT_NE(status.st_mode & S_IRGRP, 0U) << "the trace is readable like any other file";
}

TEST(TraceWriter, ARunThatNeverStartedLeavesTheOldFileAsItWas) {
  const testing_support::ScratchFolder folder;
  const std::string path = folder.Path("keep.txt");
  // The unnamed stream is destroyed at the end of the statement, which flushes the text to disk
  // before the writer looks at the path.
  std::ofstream(path) << "keep me\n";
  host::TraceWriter writer(path);
  const host::Result<> checked = writer.Check();
  ASSERT_TRUE(checked) << checked.error();
  // Closing without events succeeds and must not replace the old contents with an empty file.
  EXPECT_TRUE(writer.Close()) << "no event came: there is nothing to write";
  EXPECT_EQ(testing_support::ReadFile(path), "keep me\n");
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"keep.txt"});
}

TEST(TraceWriter, AnAbandonedTraceLeavesTheOldFileAndNoTemporary) {
  const testing_support::ScratchFolder folder;
  const std::string path = folder.Path("run.jsonl");
  std::ofstream(path) << "old\n";
  {
    host::TraceWriter writer(path);
    writer.Write(Event(Kind::Exit, 0));
    // The one entry counted is the old run.jsonl itself.
    EXPECT_EQ(folder.Entries().size(), 1U) << "the first event opens an unnamed file beside it";
  }  // never closed
  EXPECT_EQ(testing_support::ReadFile(path), "old\n");
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"run.jsonl"});
}

TEST(TraceWriter, AnUnwritablePlaceIsRefusedWithItsName) {
  const testing_support::ScratchFolder folder;
  const std::string path = folder.Path("missing/run.jsonl");
  host::TraceWriter writer(path);
  const host::Result<> checked = writer.Check();
  ASSERT_FALSE(checked);
  EXPECT_EQ(checked.error(), "cannot write " + path + ": its folder " + folder.Path("missing") +
                                 " does not exist; create it first or give another path");
  // Write reports nothing here; the failure has to be remembered and come out of Close below.
  writer.Write(Event(Kind::Exit, 0));
  const host::Result<> closed = writer.Close();
  ASSERT_FALSE(closed) << "events that could not be written are not a trace";
  // Only the part that names the path is compared, which leaves the wording of the cause free.
  EXPECT_NE(closed.error().find("cannot write " + path), std::string::npos) << closed.error();
  EXPECT_TRUE(folder.Entries().empty());
}

}  // namespace
