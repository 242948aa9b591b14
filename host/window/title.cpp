// The window's title and its notices.
#include "host/window/title.hpp"

#include <utility>

#include "host/window/x11.hpp"

namespace host::window {

namespace {

constexpr std::string_view kDash = "\u2014";

}  // namespace

std::string TitleOf(screen::Adapter adapter, int mode, bool waitingForKey) {
  // Appended piece by piece: GCC 12's Release build misreads a chain of `+` (-Wrestrict).
  std::string title = "Halvo \u2014 ";
  title.append(screen::Info(adapter).name);
  title.append(", ");
  if (mode == 0) title.append("text");
  else title.append("mode ").append(std::to_string(mode));
  if (waitingForKey) title.append(" \u2014 press a key");
  return title;
}

std::string PlainTitle(std::string_view title) {
  std::string plain;
  for (std::size_t i = 0; i < title.size();) {
    if (title.compare(i, kDash.size(), kDash) == 0) {
      plain.push_back('-');
      i += kDash.size();
    } else {
      plain.push_back(title[i++]);
    }
  }
  return plain;
}

void Title::Notice(std::string notice, double until) {
  notice_ = std::move(notice);
  until_ = until;
}

std::optional<double> Title::noticeEnds() const {
  if (notice_.empty()) return std::nullopt;
  return until_;
}

std::optional<std::string> Title::Update(double now, screen::Adapter adapter, int mode) {
  // Palette steps draw without changing what the title says: nothing to build then.
  if (notice_.empty() && madeOf_.mode == mode && madeOf_.waiting == waiting_) return std::nullopt;
  madeOf_ = {mode, waiting_};
  std::string title;
  if (until_ > now) {
    title = notice_;
  } else {
    title = TitleOf(adapter, mode, waiting_);
    notice_.clear();
  }
  if (title == shown_) return std::nullopt;
  shown_ = title;
  return title;
}

void SetWindowTitle(SDL_Window* window, const std::string& title) {
  if (!x11::SetTitle(title, PlainTitle(title))) SDL_SetWindowTitle(window, title.c_str());
}

}  // namespace host::window
