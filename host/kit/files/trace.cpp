// JSON Lines formatting of trace events, and the writer that streams them to an output file.
#include "host/kit/files/trace.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

#include "host/kit/picture/cp437.hpp"

namespace host {

namespace {

// A JSON string of machine text: quotes and backslashes escaped, control bytes (and DEL) as
// \u00XX, bytes above 127 as their code page 437 characters in UTF-8.
void AppendString(std::string& out, const std::string& text) {
  constexpr std::string_view kHex = "0123456789abcdef";
  out.push_back('"');
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '"' || byte == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (byte < 0x20 || byte == 0x7F) {
      out += "\\u00";
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0xF]);
    } else {
      AppendUtf8(out, Cp437ToUnicode(byte));
    }
  }
  out.push_back('"');
}

// Emulated seconds to the microsecond, without trailing zeros ("0", "1.5", "0.054926").
void AppendSeconds(std::string& out, double seconds) {
  if (!std::isfinite(seconds)) seconds = 0;
  std::array<char, 64> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), seconds,
                                    std::chars_format::fixed, 6);
  std::string_view text(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data()));
  while (text.ends_with('0')) text.remove_suffix(1);
  if (text.ends_with('.')) text.remove_suffix(1);
  if (text == "-0") text = "0";
  out += text;
}

void AppendField(std::string& out, std::string_view name, long long value) {
  out += ",\"";
  out += name;
  out += "\":";
  out += std::to_string(value);
}

}  // namespace

std::string FormatTraceEvent(const screen::TraceEvent& event) {
  using Kind = screen::TraceEvent::Kind;
  std::string out = "{\"event\":";
  switch (event.kind) {
    case Kind::Mode:
      out += "\"mode\"";
      AppendField(out, "mode", event.mode);
      AppendField(out, "page", event.page);
      out += event.ok ? ",\"ok\":true" : ",\"ok\":false";
      break;
    case Kind::Text:
      out += "\"text\",\"rows\":[";
      for (std::size_t i = 0; i < event.rows.size(); ++i) {
        if (i > 0) out.push_back(',');
        AppendString(out, event.rows[i]);
      }
      out.push_back(']');
      break;
    case Kind::Palette:
      out += "\"palette\"";
      AppendField(out, "attribute", event.attribute);
      AppendField(out, "colour", event.colour);
      break;
    case Kind::ColourSet:
      out += "\"colourset\"";
      AppendField(out, "set", event.set);
      break;
    case Kind::Exit:
      out += "\"exit\"";
      AppendField(out, "status", event.status);
      break;
  }
  out += ",\"t\":";
  AppendSeconds(out, event.seconds);
  out.push_back('}');
  return out;
}

Result<> TraceWriter::Open() {
  opened_ = true;
  Result<> opened = file_.Open();
  if (!opened) openError_ = opened.error();
  return opened;
}

void TraceWriter::Write(const screen::TraceEvent& event) {
  // A failure to open is kept for Close to report.
  if (!opened_) (void)Open();
  std::FILE* stream = file_.stream();
  if (stream == nullptr) return;
  const std::string line = FormatTraceEvent(event) + "\n";
  std::fwrite(line.data(), 1, line.size(), stream);
}

Result<> TraceWriter::Close() {
  if (!opened_) return {};
  if (!openError_.empty()) return Error{openError_};
  return file_.Commit();
}

}  // namespace host
