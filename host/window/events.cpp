// SDL events to the machine's input and the window's actions.
#include "host/window/events.hpp"

#include <cstdint>
#include <optional>
#include <utility>

#include "host/window/keys.hpp"
#include "host/window/x11.hpp"

namespace host::window {

namespace {

using Kind = WindowEvent::Kind;

WindowEvent Of(Kind kind) {
  WindowEvent meaning;
  meaning.kind = kind;
  return meaning;
}

WindowEvent StopFor(const char* why) {
  WindowEvent meaning = Of(Kind::Stop);
  meaning.why = why;
  return meaning;
}

WindowEvent KeyDown(const SDL_KeyboardEvent& press, EventState& state) {
  const SDL_Keycode key = press.keysym.sym;
  const auto modifiers = static_cast<uint16_t>(press.keysym.mod);
  state.swallowText = KeySwallowsText(key, modifiers);
  // The window's own keys: the program never sees them, and holding them does not repeat them.
  if (IsFullScreenToggle(key, modifiers))
    return Of(press.repeat == 0 ? Kind::ToggleFullScreen : Kind::None);
  if (IsScreenshotKey(key, modifiers)) return Of(press.repeat == 0 ? Kind::Screenshot : Kind::None);
  std::optional<std::string> keystroke = KeystrokeOfKey(key, modifiers);
  if (!keystroke) return Of(Kind::None);
  WindowEvent meaning = Of(Kind::Key);
  meaning.keystroke = std::move(*keystroke);
  meaning.key = key;
  return meaning;
}

WindowEvent Text(const SDL_TextInputEvent& text, EventState& state) {
  if (state.swallowText) {
    state.swallowText = false;
    return Of(Kind::None);
  }
  WindowEvent meaning = Of(Kind::Text);
  meaning.keystroke = KeystrokesOfText(text.text);
  return meaning;
}

WindowEvent Button(const SDL_MouseButtonEvent& change) {
  WindowEvent meaning = Of(Kind::Button);
  meaning.button = change.button == SDL_BUTTON_LEFT     ? 0
                   : change.button == SDL_BUTTON_RIGHT  ? 1
                   : change.button == SDL_BUTTON_MIDDLE ? 2
                                                        : -1;
  meaning.down = change.type == SDL_MOUSEBUTTONDOWN;
  return meaning;
}

WindowEvent OfWindow(uint8_t what) {
  switch (what) {
    case SDL_WINDOWEVENT_CLOSE: return StopFor("the window was closed");
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_ENTER:
      // SDL reports the pointer's place when the window appears under it or it comes in from
      // outside: that is no motion over the window.
      return Of(Kind::PointerArrived);
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_MOVED: return Of(Kind::WindowShifted);
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED: return Of(Kind::Redraw);
    default: return Of(Kind::None);
  }
}

}  // namespace

WindowEvent MapEvent(const SDL_Event& event, EventState& state) {
  switch (event.type) {
    case SDL_KEYDOWN: return KeyDown(event.key, state);
    case SDL_TEXTINPUT: return Text(event.text, state);
    case SDL_MOUSEMOTION: {
      WindowEvent meaning = Of(Kind::Motion);
      meaning.dx = event.motion.xrel;
      meaning.dy = event.motion.yrel;
      return meaning;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return Button(event.button);
    case SDL_WINDOWEVENT: return OfWindow(event.window.event);
    case SDL_SYSWMEVENT:
      // Destroyed from outside: as a close.
      return x11::IsDestroyOfWatched(event) ? StopFor(x11::WhyGone()) : Of(Kind::None);
    case SDL_QUIT:
      // The desktop asks every window to go (the session ends): as a close of this one.
      return StopFor("the desktop asked to quit");
    default: return Of(Kind::None);
  }
}

}  // namespace host::window
