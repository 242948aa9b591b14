// halvo-capture and the period's pace: the instant pace gives the runs made before the pace
// existed byte for byte, a paced run is the same on every run, its trace shows the status line's
// screens before the picture, and its GIF shows the painting, the farthest tiles first.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gif_reading.hpp"
#include "tools_test_support.hpp"

namespace {

using testing_support::Capture;
using testing_support::Lines;
using testing_support::ReadFile;
using testing_support::ScratchFolder;

std::string Golden(const std::string& name) {
  const char* source = std::getenv("HALVO_SOURCE_DIR");
  return std::string(source != nullptr ? source : ".") + "/tests/tools/golden/" + name;
}

// FNV-1a, 64 bits: the golden pictures are kept as these hashes of their files' bytes.
std::string Hash(const std::string& bytes) {
  uint64_t hash = 0xcbf29ce484222325ULL;
  for (unsigned char c : bytes) {
    hash ^= c;
    hash *= 0x100000001b3ULL;
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

// The golden hash of picture `name` from pictures.txt ("name hash" a line).
std::string GoldenHash(const std::string& name) {
  const std::string table = "\n" + ReadFile(Golden("pictures.txt"));
  const std::string key = "\n" + name + " ";
  const std::size_t at = table.find(key);
  if (at == std::string::npos) return "";
  return table.substr(at + key.size(), 16);
}

struct GoldenCase {
  std::string name;               // the golden trace's (name.jsonl) and the pictures' base name
  std::vector<std::string> args;  // the run, as the golden files were made
  bool trace, png, gif;           // which outputs have golden files
};

class InstantPace : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(InstantPace, GivesTheRunsMadeBeforeThePaceByteForByte) {
  const GoldenCase& run = GetParam();
  ScratchFolder folder;
  std::vector<std::string> args = run.args;
  for (std::string& arg : args)
    if (arg.ends_with(".txt")) arg = Golden(arg);
  args.insert(args.end(), {"--pace", "instant", "--trace", folder.Path("run.jsonl")});
  if (run.png) args.insert(args.end(), {"--png", folder.Path("run.png")});
  if (run.gif) args.insert(args.end(), {"--gif", folder.Path("run.gif")});
  const testing_support::CaptureResult result = Capture(args);
  ASSERT_EQ(result.status, 0) << result.err;
  if (run.trace) {
    const std::string golden = ReadFile(Golden(run.name + ".jsonl"));
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(ReadFile(folder.Path("run.jsonl")), golden);
  }
  if (run.png) {
    EXPECT_EQ(Hash(ReadFile(folder.Path("run.png"))), GoldenHash(run.name + ".png"));
  }
  if (run.gif) {
    EXPECT_EQ(Hash(ReadFile(folder.Path("run.gif"))), GoldenHash(run.name + ".gif"));
  }
}

std::vector<GoldenCase> GoldenCases() {
  std::vector<GoldenCase> cases;
  for (const char* adapter : {"vga", "mcga", "ega", "ega64", "cga", "egamono", "hercules", "mda"})
    cases.push_back({adapter,
                     {"--adapter", adapter, "--start-time", "43200", "--seconds", "2"},
                     std::string(adapter) != "mcga",  // its trace is large: its pictures stand
                     true,
                     true});
  cases.push_back(
      {"ega-rows-43",
       {"--adapter", "ega", "--text-rows", "43", "--start-time", "100", "--seconds", "3"},
       true,
       false,
       false});
  cases.push_back(
      {"vga-memory-4000",
       {"--adapter", "vga", "--memory", "4000", "--start-time", "43200", "--input", "keys.txt"},
       true,
       true,
       false});
  cases.push_back({"cga-move",
                   {"--adapter", "cga", "--start-time", "86399", "--input", "move.txt"},
                   true,
                   true,
                   false});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Golden, InstantPace, ::testing::ValuesIn(GoldenCases()),
                         [](const auto& param) {
                           std::string name = param.param.name;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

TEST(PacedCapture, TheSamePaceAndStartTimeGiveTheSameBytes) {
  ScratchFolder folder;
  std::vector<std::string> outputs;
  for (const char* run : {"a", "b"}) {
    const std::string base = folder.Path(run);
    const auto result =
        Capture({"--pace", "at", "--adapter", "ega", "--start-time", "100", "--seconds", "6",
                 "--trace", base + ".jsonl", "--gif", base + ".gif"});
    ASSERT_EQ(result.status, 0) << result.err;
    outputs.push_back(ReadFile(base + ".jsonl") + ReadFile(base + ".gif"));
  }
  EXPECT_FALSE(outputs[0].empty());
  EXPECT_EQ(outputs[0], outputs[1]);
  const auto other = Capture({"--pace", "xt", "--adapter", "ega", "--start-time", "100",
                              "--seconds", "6", "--trace", folder.Path("c.jsonl")});
  ASSERT_EQ(other.status, 0) << other.err;
  EXPECT_NE(ReadFile(folder.Path("c.jsonl")), ReadFile(folder.Path("a.jsonl")));
}

// The emulated time of a trace line ("t":SECONDS, its last field).
double TimeOf(const std::string& line) {
  const std::size_t at = line.rfind("\"t\":");
  return at == std::string::npos ? -1 : std::stod(line.substr(at + 4));
}

TEST(PacedCapture, TheTraceShowsCalculatingThenSortingThenTheSwitchToGraphics) {
  ScratchFolder folder;
  const auto result = Capture({"--pace", "at", "--adapter", "ega", "--start-time", "43200",
                               "--seconds", "7", "--trace", folder.Path("run.jsonl")});
  ASSERT_EQ(result.status, 0) << result.err;
  double calculating = -1, sorting = -1, graphics = -1;
  std::vector<std::string> calculatingScreens;
  for (const std::string& line : Lines(ReadFile(folder.Path("run.jsonl")))) {
    const bool text = line.starts_with("{\"event\":\"text\"");
    if (text && line.find("Calculating . . .") != std::string::npos && sorting < 0) {
      if (calculating < 0) calculating = TimeOf(line);
      calculatingScreens.push_back(line.substr(0, line.rfind("\"t\":")));
    }
    if (text && line.find("Sorting . . .") != std::string::npos && sorting < 0)
      sorting = TimeOf(line);
    if (sorting >= 0 && graphics < 0 && line.find("\"mode\":9,") != std::string::npos &&
        line.find("\"ok\":true") != std::string::npos)
      graphics = TimeOf(line);
  }
  EXPECT_GT(calculating, 0);
  EXPECT_GT(sorting, calculating + 0.1);
  EXPECT_GT(graphics, sorting + 0.1);
  // The tile numbers count while it calculates: the screens shown differ from one another.
  ASSERT_GE(calculatingScreens.size(), 3U);
  EXPECT_NE(calculatingScreens.front(), calculatingScreens.back());
}

TEST(PacedCapture, AGifShowsThePaintingGrowFromTheFarthestTiles) {
  ScratchFolder folder;
  const auto result =
      Capture({"--pace", "386", "--adapter", "vga", "--start-time", "43200", "--seconds", "4",
               "--gif", folder.Path("run.gif"), "--trace", folder.Path("run.jsonl")});
  ASSERT_EQ(result.status, 0) << result.err;
  const auto gif = testing_support::ReadGif(folder.Path("run.gif"));
  ASSERT_TRUE(gif);
  ASSERT_EQ(gif->width, 640);
  ASSERT_EQ(gif->height, 480);
  double graphicsAt = -1;
  for (const std::string& line : Lines(ReadFile(folder.Path("run.jsonl"))))
    if (line.find("\"mode\":12,") != std::string::npos && TimeOf(line) > 0)
      graphicsAt = TimeOf(line);
  ASSERT_GT(graphicsAt, 0.1);

  // Frames by their start, in hundredths; the text screens come before the graphics.
  std::vector<const testing_support::GifImage::DisplayCopy*> painting;
  long long start = 0;
  bool textFirst = false;
  for (const auto& frame : gif->frames) {
    if (start < std::llround(graphicsAt * 100)) textFirst = true;
    else if (start < 300) painting.push_back(&frame);
    start += frame.delay;
  }
  EXPECT_TRUE(textFirst);
  ASSERT_GE(painting.size(), 10U);
  const std::vector<uint8_t>& finished = painting.back()->pixels;
  const auto painted = [](const std::vector<uint8_t>& pixels) {
    return std::count_if(pixels.begin(), pixels.end(), [](uint8_t p) { return p != 0; });
  };
  const auto whole = static_cast<double>(painted(finished));
  // The area grows frame by frame; a frame may catch a tile between its two fills, its inside
  // cleared to the background before it takes its colour, which takes back at most a tile.
  int growing = 0;
  for (std::size_t k = 1; k < painting.size(); ++k) {
    const auto before = static_cast<double>(painted(painting[k - 1]->pixels));
    const auto after = static_cast<double>(painted(painting[k]->pixels));
    EXPECT_GE(after, before - 0.03 * whole) << "frame " << k;
    if (after > before) ++growing;
  }
  EXPECT_GE(growing, 8);
  EXPECT_LT(painted(painting.front()->pixels), 0.2 * whole);
  // The farthest first: much of what the first frames paint is covered by nearer tiles later,
  // while what the last painting frame adds stays as it is.
  const auto overdrawn = [&](const std::vector<uint8_t>& earlier, const std::vector<uint8_t>& now) {
    int64_t added = 0, changedLater = 0;
    for (std::size_t i = 0; i < now.size(); ++i) {
      if (now[i] == 0 || now[i] == earlier[i]) continue;
      ++added;
      if (finished[i] != now[i]) ++changedLater;
    }
    return added == 0 ? 0.0 : static_cast<double>(changedLater) / static_cast<double>(added);
  };
  const std::vector<uint8_t> blank(finished.size(), 0);
  std::size_t last = painting.size() - 1;
  while (last > 0 && painting[last]->pixels == painting[last - 1]->pixels) --last;
  ASSERT_GT(last, 1U);
  std::size_t firstPainted = 0;
  while (firstPainted < last && painted(painting[firstPainted]->pixels) == 0) ++firstPainted;
  const double first = overdrawn(blank, painting[firstPainted]->pixels);
  const double final = overdrawn(painting[last - 1]->pixels, painting[last]->pixels);
  EXPECT_GT(first, 0.2);
  EXPECT_LT(final, 0.05);
}

}  // namespace
