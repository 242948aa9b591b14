// Fuzzes halvo-capture's command line: any argument vector (words cut at zero bytes, drawn often
// from the real option names) is either read into options that hold together, or refused with
// a message.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "screen/adapters.hpp"
#include "tests/fuzz/require.hpp"
#include "tools/capture/options.hpp"

namespace {

using testing_support::Require;

// Turns the fuzz bytes into an argument list, has ParseCaptureArguments read it, and checks the
// outcome with Require. A refusal needs only a message; accepted options must pass range checks
// one by one, then the rules that tie several options together. The table mixes option names with
// plausible values, so that a name is often followed by something it can take, and the same file
// name can turn up twice.
constexpr std::array<const char*, 18> kWords = {
    "--adapter", "--text-rows", "--memory", "--no-mouse", "--start-time", "--seconds",
    "--input",   "--limit",     "--png",    "--scale",    "--gif",        "--trace",
    "--help",    "--version",   "-h",       "a.png",      "ega",          "43"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  std::vector<std::string> args;
  // Ends when the bytes run out or at 32 words; empty input still tests the parser, with no
  // arguments at all.
  while (in.remaining_bytes() > 0 && args.size() < 32) {
    if (in.ConsumeBool())
      args.emplace_back(kWords[in.ConsumeIntegralInRange<std::size_t>(0, kWords.size() - 1)]);
    else args.push_back(in.ConsumeRandomLengthString(24));
  }
  tools::CaptureOptions options;
  const std::optional<std::string> error = tools::ParseCaptureArguments(args, options);
  if (error) {
    Require(!error->empty(), "a refusal says why");
    return 0;
  }
  // A request for help or the version ends the check here, so the other options may hold anything.
  if (options.help || options.version) return 0;
  Require(screen::AcceptsTextRows(options.machine.adapter, options.machine.textRows),
          "the text rows fit the adapter");
  Require(options.machine.memoryBytes > 0, "the memory is positive");
  // Infinity would pass the >= 0 test alone, hence isfinite.
  Require(std::isfinite(options.keySeconds) && options.keySeconds >= 0, "the key time is a time");
  if (options.startTime)
    Require(*options.startTime >= 0 && *options.startTime < 86400,
            "the start time is a time of day");
  if (options.limit)
    Require(std::isfinite(*options.limit) && *options.limit >= 0, "the limit is a time");
  Require(options.scale >= 0 && options.scale <= 16, "the scale is 0 to 16");
  // Scale 0 needs no output file; 1 to 16 need a PNG or GIF path.
  if (options.scale > 0)
    Require(!options.pngPath.empty() || !options.gifPath.empty(),
            "a scale comes with a picture or an animation");
  // No two outputs, nor an output and the script, under the same name.
  const std::vector<std::string> files = {options.pngPath, options.gifPath, options.tracePath,
                                          options.inputPath};
  // Compares each pair once. Testing only files[i] for emptiness is enough, because a non-empty
  // name always differs from an empty one.
  for (std::size_t i = 0; i < files.size(); ++i)
    for (std::size_t j = i + 1; j < files.size(); ++j)
      if (!files[i].empty()) Require(files[i] != files[j], "no two files share a name");
  return 0;
}
