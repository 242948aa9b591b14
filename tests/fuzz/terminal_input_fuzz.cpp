// Fuzzes the terminal's input decoder with arbitrary bytes cut into arbitrary reads: whatever
// arrives decodes without fault, cut anywhere it decodes as it does whole, nothing is held past
// its timeout, and every number it reports stays within its saturation bound.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/terminal/input.hpp"
#include "tests/fuzz/require.hpp"

namespace {

using testing_support::Require;

using host::terminal::DecodedInput;
using host::terminal::InputDecoder;
using host::terminal::kEscapeTimeout;

constexpr int kLargestNumber = 65535;
constexpr double kLater = 10 * kEscapeTimeout;  // long after any timeout

// Decodes `bytes` fed at once, then expired.
std::vector<DecodedInput> Whole(const std::string& bytes) {
  InputDecoder decoder;
  std::vector<DecodedInput> out;
  decoder.Feed(bytes, 0, out);
  decoder.Expire(kLater, out);
  Require(!decoder.Deadline().has_value(), "nothing is held after the timeout");
  return out;
}

void CheckInput(const DecodedInput& input) {
  switch (input.kind) {
    case DecodedInput::Kind::Key:
      Require(!input.key.empty() && input.key.size() <= 2,
              "a key is one character or a zero and a scan code");
      if (input.key.size() == 2)
        Require(input.key[0] == '\0', "an extended key starts with a zero byte");
      break;
    case DecodedInput::Kind::Mouse:
      // The older form gives byte - 32; the SGR form saturates.
      for (int value : {input.mouse.code, input.mouse.column, input.mouse.row})
        Require(value >= -32 && value <= kLargestNumber, "mouse numbers stay within their bounds");
      break;
    case DecodedInput::Kind::Interrupt:
    case DecodedInput::Kind::Suspend:
      Require(input.key.empty(), "Ctrl+C and Ctrl+Z carry no key");
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  // The first bytes choose the cuts; the rest is what the terminal sent.
  std::vector<std::size_t> cuts;
  const std::size_t cutCount = provider.ConsumeIntegralInRange<std::size_t>(0, 8);
  for (std::size_t k = 0; k < cutCount; ++k)
    cuts.push_back(provider.ConsumeIntegralInRange<std::size_t>(0, 64));
  const std::string bytes = provider.ConsumeRemainingBytesAsString();

  const std::vector<DecodedInput> whole = Whole(bytes);
  for (const DecodedInput& input : whole) CheckInput(input);

  // The same bytes in several reads, each gap shorter than the timeout.
  InputDecoder decoder;
  std::vector<DecodedInput> split;
  std::size_t at = 0;
  double now = 0;
  for (std::size_t cut : cuts) {
    const std::size_t length = std::min(cut, bytes.size() - at);
    decoder.Feed(std::string_view(bytes).substr(at, length), now, split);
    at += length;
    decoder.Expire(now, split);  // not yet due: changes nothing
    if (const auto deadline = decoder.Deadline())
      Require(*deadline >= now, "the deadline is not in the past");
  }
  decoder.Feed(std::string_view(bytes).substr(at), now, split);
  decoder.Expire(kLater, split);
  Require(!decoder.Deadline().has_value(), "nothing is held after the timeout");
  Require(split == whole, "cut anywhere, the bytes decode as they do whole");
  return 0;
}
