// The window's title: "Halvo — ega, mode 9", with "— press a key" while the program only waits
// for one, or for a while a notice in its place (where a screenshot went).
#pragma once

#include <SDL.h>

#include <optional>
#include <string>
#include <string_view>

#include "screen/adapters.hpp"

namespace host::window {

// The title of a picture in `adapter`'s `mode` (0: the text screen).
std::string TitleOf(screen::Adapter adapter, int mode, bool waitingForKey);

// `title` in ASCII, its dashes as '-', for window managers that read only the old title
// property.
std::string PlainTitle(std::string_view title);

// What the title says, and when it changes. Times are seconds on the loop's clock.
class Title {
 public:
  void SetWaitingForKey(bool waiting) { waiting_ = waiting; }
  // Shows `notice` in place of the title until `until`.
  void Notice(std::string notice, double until);
  // When the notice shown ends; nothing when none is.
  std::optional<double> noticeEnds() const;
  // Whether a notice is up that is over at `now`.
  bool NoticeOver(double now) const { return !notice_.empty() && now >= until_; }
  // The title at `now` for a picture in `adapter`'s `mode`: its text when it changed, nothing
  // when the window's title stands.
  std::optional<std::string> Update(double now, screen::Adapter adapter, int mode);

 private:
  std::string shown_, notice_;
  double until_ = 0;
  bool waiting_ = false;
  struct {
    int mode = -1;
    bool waiting = false;
  } madeOf_;  // what the title was last made from
};

// Sets `window`'s title (through Xlib on X: SDL's own title goes through the C locale, which
// turns every character beyond ASCII into something else).
void SetWindowTitle(SDL_Window* window, const std::string& title);

}  // namespace host::window
