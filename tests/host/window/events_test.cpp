// What the window's SDL events mean: keystrokes and typed text, pointer reports, buttons, the
// window's own keys once a press, and the ways a run is ended or the window must be drawn.
#include "host/window/events.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using host::window::EventState;
using host::window::MapEvent;
using host::window::WindowEvent;
using Kind = WindowEvent::Kind;

// Builds a press with the keycode in sym and leaves the scancode unset, so the results expected
// below rest on keycode, modifiers and repeat. A nonzero repeat marks the auto-repeat SDL sends
// while a key is held.
SDL_Event KeyDown(SDL_Keycode key, uint16_t modifiers, uint8_t repeat = 0) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.keysym.sym = key;
  event.key.keysym.mod = modifiers;
  event.key.repeat = repeat;
  return event;
}

SDL_Event Text(const char* utf8) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  // Copies at most one byte fewer than the array holds; strncpy fills the rest of that count with
  // zeros, so the short literals used here are terminated and a longer text would be cut.
  std::strncpy(event.text.text, utf8, sizeof event.text.text - 1);
  return event;
}

SDL_Event OfWindow(uint8_t what) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  // SDL puts window changes under one event type; this byte tells which change it was.
  event.window.event = what;
  return event;
}

TEST(MapEvent, GivesAKeysKeystrokeAndNamesTheKey) {
  EventState state;
  const WindowEvent escape = MapEvent(KeyDown(SDLK_ESCAPE, KMOD_NONE), state);
  EXPECT_EQ(escape.kind, Kind::Key);
  EXPECT_EQ(escape.keystroke, "\x1b");
  EXPECT_EQ(escape.key, SDLK_ESCAPE);
  const WindowEvent up = MapEvent(KeyDown(SDLK_UP, KMOD_NONE), state);
  EXPECT_EQ(up.kind, Kind::Key);
  // The length is given because the string starts with a zero byte: built from the pointer alone
  // it would be empty. The two bytes are 0 and the Up key's scan code 0x48.
  EXPECT_EQ(up.keystroke, std::string("\0\x48", 2));
  // A modifier alone, and a letter whose character comes as text, give nothing of their own.
  EXPECT_EQ(MapEvent(KeyDown(SDLK_LSHIFT, KMOD_LSHIFT), state).kind, Kind::None);
  EXPECT_EQ(MapEvent(KeyDown(SDLK_a, KMOD_NONE), state).kind, Kind::None);
}

TEST(MapEvent, TypesTextAsCodePage437Bytes) {
  EventState state;
  // C3 A9 is one character in UTF-8, so three bytes go in and two come out: the a unchanged and
  // 0x82 for the accented letter.
  const WindowEvent typed = MapEvent(Text("a\xC3\xA9"), state);  // "aé"
  EXPECT_EQ(typed.kind, Kind::Text);
  EXPECT_EQ(typed.keystroke, "a\x82");
}

// The key press leaves a mark in EventState and the next text event uses it up, so both must go
// through the same state in the order SDL delivers them. Without it Alt+A would reach the program
// twice, as 00 1E and then as a typed a.
TEST(MapEvent, AltWithALetterSwallowsTheTextThatFollowsOnce) {
  EventState state;
  const WindowEvent alt = MapEvent(KeyDown(SDLK_a, KMOD_LALT), state);
  EXPECT_EQ(alt.kind, Kind::Key);
  EXPECT_EQ(alt.keystroke, std::string("\0\x1e", 2));
  EXPECT_EQ(MapEvent(Text("a"), state).kind, Kind::None);
  const WindowEvent next = MapEvent(Text("b"), state);
  EXPECT_EQ(next.kind, Kind::Text);
  EXPECT_EQ(next.keystroke, "b");
  // A key press without Alt lets its text through.
  MapEvent(KeyDown(SDLK_c, KMOD_NONE), state);
  EXPECT_EQ(MapEvent(Text("c"), state).keystroke, "c");
}

TEST(MapEvent, TheWindowsOwnKeysActOnceAPress) {
  EventState state;
  EXPECT_EQ(MapEvent(KeyDown(SDLK_RETURN, KMOD_LALT), state).kind, Kind::ToggleFullScreen);
  // A repeat of the held combination gives None, not Key, so holding it neither flips the mode
  // back and forth nor sends Enter to the program.
  EXPECT_EQ(MapEvent(KeyDown(SDLK_RETURN, KMOD_LALT, 1), state).kind, Kind::None);
  EXPECT_EQ(MapEvent(KeyDown(SDLK_F5, KMOD_LCTRL), state).kind, Kind::Screenshot);
  EXPECT_EQ(MapEvent(KeyDown(SDLK_F5, KMOD_RCTRL, 1), state).kind, Kind::None);
  // Without their modifiers they are the program's keys.
  EXPECT_EQ(MapEvent(KeyDown(SDLK_RETURN, KMOD_NONE), state).kind, Kind::Key);
  EXPECT_EQ(MapEvent(KeyDown(SDLK_F5, KMOD_NONE), state).kind, Kind::Key);
}

TEST(MapEvent, ReportsPointerMotionInWindowPixels) {
  EventState state;
  SDL_Event event{};
  event.type = SDL_MOUSEMOTION;
  event.motion.xrel = -3;
  event.motion.yrel = 7;
  const WindowEvent motion = MapEvent(event, state);
  EXPECT_EQ(motion.kind, Kind::Motion);
  EXPECT_EQ(motion.dx, -3);
  EXPECT_EQ(motion.dy, 7);
}

TEST(MapEvent, NumbersThePcMousesButtons) {
  struct Case {
    uint8_t sdlButton;
    int button;
  };
  // SDL counts left, middle and right as 1, 2 and 3, while the numbering expected here is left 0,
  // right 1, middle 2. The extra button still gives a Button event, with -1 as its number.
  for (const Case c : {Case{SDL_BUTTON_LEFT, 0}, Case{SDL_BUTTON_RIGHT, 1},
                       Case{SDL_BUTTON_MIDDLE, 2}, Case{SDL_BUTTON_X1, -1}}) {
    for (const bool down : {true, false}) {
      EventState state;
      SDL_Event event{};
      event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
      event.button.type = event.type;
      event.button.button = c.sdlButton;
      const WindowEvent change = MapEvent(event, state);
      EXPECT_EQ(change.kind, Kind::Button);
      EXPECT_EQ(change.button, c.button) << int{c.sdlButton};
      EXPECT_EQ(change.down, down);
    }
  }
}

TEST(MapEvent, TellsWhatTheWindowsChangesAskFor) {
  struct Case {
    uint8_t what;
    Kind kind;
  };
  for (const Case c :
       {Case{SDL_WINDOWEVENT_SHOWN, Kind::PointerArrived},
        Case{SDL_WINDOWEVENT_ENTER, Kind::PointerArrived},
        Case{SDL_WINDOWEVENT_MOVED, Kind::WindowShifted},
        Case{SDL_WINDOWEVENT_SIZE_CHANGED, Kind::WindowShifted},
        Case{SDL_WINDOWEVENT_EXPOSED, Kind::Redraw}, Case{SDL_WINDOWEVENT_RESTORED, Kind::Redraw},
        Case{SDL_WINDOWEVENT_MAXIMIZED, Kind::Redraw},
        Case{SDL_WINDOWEVENT_FOCUS_GAINED, Kind::None}, Case{SDL_WINDOWEVENT_LEAVE, Kind::None}}) {
    EventState state;
    EXPECT_EQ(MapEvent(OfWindow(c.what), state).kind, c.kind) << int{c.what};
  }
}

TEST(MapEvent, StopsWhenTheWindowIsClosedOrTheDesktopQuits) {
  EventState state;
  const WindowEvent closed = MapEvent(OfWindow(SDL_WINDOWEVENT_CLOSE), state);
  EXPECT_EQ(closed.kind, Kind::Stop);
  // Compares the characters; EXPECT_EQ on C strings would compare addresses.
  EXPECT_STREQ(closed.why, "the window was closed");
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  const WindowEvent desktop = MapEvent(quit, state);
  EXPECT_EQ(desktop.kind, Kind::Stop);
  EXPECT_STREQ(desktop.why, "the desktop asked to quit");
  // A raw window-system event about no watched window ends nothing.
  SDL_Event raw{};
  raw.type = SDL_SYSWMEVENT;
  EXPECT_EQ(MapEvent(raw, state).kind, Kind::None);
}

}  // namespace
