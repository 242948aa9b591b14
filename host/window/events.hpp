// What the window's SDL events mean: the keystrokes, pointer reports and button changes the
// machine is given, and the window's own actions (Alt+Enter, Ctrl+F5, a close, a redraw). The
// loop acts on what it is told; the mapping keeps only the one thing a key press says about
// the text input after it.
#pragma once

#include <SDL.h>

#include <string>

namespace host::window {

struct WindowEvent {
  enum class Kind {
    None,              // nothing for the machine or the window
    Key,               // a key's `keystroke` (`key` names the key)
    Text,              // typed text's keystrokes, one byte each in `keystroke`
    Motion,            // SDL's pointer report: moved (dx, dy) window pixels
    Button,            // `button` (0 left, 1 right, 2 middle, -1 one the PC mouse lacks) `down`
    PointerArrived,    // the pointer came in, or the window appeared under it; draw it whole
    WindowShifted,     // the window moved or changed size under the pointer; draw it whole
    Redraw,            // the window's pixels were lost: draw it whole
    ToggleFullScreen,  // Alt+Enter
    Screenshot,        // Ctrl+F5
    Stop,              // the run ends from outside, for `why`, as a close does
  };
  Kind kind = Kind::None;
  std::string keystroke;
  SDL_Keycode key = SDLK_UNKNOWN;
  int dx = 0, dy = 0;
  int button = -1;
  bool down = false;
  const char* why = "";
};

// What the mapping remembers between events.
struct EventState {
  bool swallowText = false;  // the last key's keystroke already holds the text input after it
};

// The meaning of `event`. Alt+Enter and Ctrl+F5 act once a press, not again while held.
WindowEvent MapEvent(const SDL_Event& event, EventState& state);

}  // namespace host::window
