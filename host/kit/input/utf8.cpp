// The UTF-8 decoder and encoder. The decoder checks each continuation byte against the range its
// position allows, so that an overlong form, a surrogate or a code point past U+10FFFF stops at
// the first byte that gives it away, and a character cut at the end of the input is told apart
// from one that can never be finished.
#include "host/kit/input/utf8.hpp"

namespace host {

namespace {

constexpr uint8_t kContinuationLow = 0x80, kContinuationHigh = 0xBF;

// A lead byte: how many continuation bytes follow, and the range the first of them must fall in
// (the later ones may be any continuation byte).
struct Lead {
  std::size_t continuations = 0;
  uint8_t firstLow = kContinuationLow, firstHigh = kContinuationHigh;
};

// The lead `byte` is, or no continuations when it starts no multi-byte character (a
// continuation byte, 0xC0 and 0xC1 that could only be overlong, 0xF5 and up).
constexpr Lead LeadOf(uint8_t byte) {
  if (byte >= 0xC2 && byte <= 0xDF) return {1};
  if (byte == 0xE0) return {2, 0xA0, kContinuationHigh};  // lower would be overlong
  if (byte == 0xED) return {2, kContinuationLow, 0x9F};   // higher would be a surrogate
  if (byte >= 0xE1 && byte <= 0xEF) return {2};
  if (byte == 0xF0) return {3, 0x90, kContinuationHigh};  // lower would be overlong
  if (byte == 0xF4) return {3, kContinuationLow, 0x8F};   // higher would pass U+10FFFF
  if (byte >= 0xF1 && byte <= 0xF3) return {3};
  return {};
}

Utf8Character Invalid(std::size_t length) { return {Utf8Character::Status::Invalid, 0, length}; }

}  // namespace

Utf8Character DecodeUtf8(std::string_view bytes) {
  if (bytes.empty()) return {};
  const auto first = static_cast<uint8_t>(bytes[0]);
  if (first < 0x80) return {Utf8Character::Status::Complete, first, 1};
  const Lead lead = LeadOf(first);
  if (lead.continuations == 0) return Invalid(1);
  char32_t codePoint = first & (0x7FU >> (lead.continuations + 1));  // the lead's own bits
  for (std::size_t i = 1; i <= lead.continuations; ++i) {
    if (i == bytes.size()) return {Utf8Character::Status::Incomplete, 0, bytes.size()};
    const auto next = static_cast<uint8_t>(bytes[i]);
    const uint8_t low = i == 1 ? lead.firstLow : kContinuationLow;
    const uint8_t high = i == 1 ? lead.firstHigh : kContinuationHigh;
    if (next < low || next > high) return Invalid(i);
    codePoint = codePoint << 6 | (next & 0x3FU);
  }
  return {Utf8Character::Status::Complete, codePoint, lead.continuations + 1};
}

void AppendUtf8(std::string& out, char32_t character) {
  const auto c = static_cast<uint32_t>(character);
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace host
