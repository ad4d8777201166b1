/*
 * Translates SDL events into the engine's own input events, folds them into one InputState per
 * frame and answers the static Input queries from it. The listener only collects events in
 * mDeviceEvents while the pump runs. Step then applies them, followed by the queued events and the
 * script's events, so mState changes at one point in the frame. Positions leave here in pixels
 * with the origin at the bottom left, and controllers are known by SDL instance id throughout.
 */
#include "engine/input/InputSystem.h"

#include <SDL.h>

#include <algorithm>

#include "engine/input/Input.h"
#include "engine/input/InputMap.h"
#include "engine/io/Application.h"
#include "engine/io/EventPump.h"
#include "engine/io/Log.h"
#include "engine/scene/World.h"

namespace engine {
namespace {

// The range checks rely on both enumerations listing these keys without gaps: SDLK_c is 2 past
// SDLK_a, so it becomes A + 2, which is C. Reordering such a run in ENGINE_KEYCODES would silently
// map keys wrongly.
KeyCode KeyFromSdl(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
  if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
  // F13 needs its own range because SDL's codes do not continue from F12, although KeyCode's do.
  if (k >= SDLK_F13 && k <= SDLK_F15) return static_cast<KeyCode>(static_cast<int>(KeyCode::F13) + (k - SDLK_F13));
  // SDL places keypad 0 after keypad 9, so it is left to the switch below.
  if (k >= SDLK_KP_1 && k <= SDLK_KP_9)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Keypad1) + (k - SDLK_KP_1));
  switch (k) {
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_CLEAR: return KeyCode::Clear;
    case SDLK_RETURN: return KeyCode::Return;
    case SDLK_RETURN2: return KeyCode::Return;
    case SDLK_PAUSE: return KeyCode::Pause;
    case SDLK_ESCAPE: return KeyCode::Escape;
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_EXCLAIM: return KeyCode::Exclaim;
    case SDLK_QUOTEDBL: return KeyCode::DoubleQuote;
    case SDLK_HASH: return KeyCode::Hash;
    case SDLK_DOLLAR: return KeyCode::Dollar;
    case SDLK_PERCENT: return KeyCode::Percent;
    case SDLK_AMPERSAND: return KeyCode::Ampersand;
    case SDLK_QUOTE: return KeyCode::Quote;
    case SDLK_LEFTPAREN: return KeyCode::LeftParen;
    case SDLK_RIGHTPAREN: return KeyCode::RightParen;
    case SDLK_ASTERISK: return KeyCode::Asterisk;
    case SDLK_PLUS: return KeyCode::Plus;
    case SDLK_COMMA: return KeyCode::Comma;
    case SDLK_MINUS: return KeyCode::Minus;
    case SDLK_PERIOD: return KeyCode::Period;
    case SDLK_SLASH: return KeyCode::Slash;
    case SDLK_COLON: return KeyCode::Colon;
    case SDLK_SEMICOLON: return KeyCode::Semicolon;
    case SDLK_LESS: return KeyCode::Less;
    case SDLK_EQUALS: return KeyCode::Equals;
    case SDLK_GREATER: return KeyCode::Greater;
    case SDLK_QUESTION: return KeyCode::Question;
    case SDLK_AT: return KeyCode::At;
    case SDLK_LEFTBRACKET: return KeyCode::LeftBracket;
    case SDLK_BACKSLASH: return KeyCode::Backslash;
    case SDLK_RIGHTBRACKET: return KeyCode::RightBracket;
    case SDLK_CARET: return KeyCode::Caret;
    case SDLK_UNDERSCORE: return KeyCode::Underscore;
    case SDLK_BACKQUOTE: return KeyCode::BackQuote;
    case SDLK_DELETE: return KeyCode::Delete;
    case SDLK_KP_0: return KeyCode::Keypad0;
    case SDLK_KP_PERIOD: return KeyCode::KeypadPeriod;
    case SDLK_KP_DIVIDE: return KeyCode::KeypadDivide;
    case SDLK_KP_MULTIPLY: return KeyCode::KeypadMultiply;
    case SDLK_KP_MINUS: return KeyCode::KeypadMinus;
    case SDLK_KP_PLUS: return KeyCode::KeypadPlus;
    case SDLK_KP_ENTER: return KeyCode::KeypadEnter;
    case SDLK_KP_EQUALS: return KeyCode::KeypadEquals;
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_INSERT: return KeyCode::Insert;
    case SDLK_HOME: return KeyCode::Home;
    case SDLK_END: return KeyCode::End;
    case SDLK_PAGEUP: return KeyCode::PageUp;
    case SDLK_PAGEDOWN: return KeyCode::PageDown;
    case SDLK_NUMLOCKCLEAR: return KeyCode::Numlock;
    case SDLK_CAPSLOCK: return KeyCode::CapsLock;
    case SDLK_SCROLLLOCK: return KeyCode::ScrollLock;
    case SDLK_RSHIFT: return KeyCode::RightShift;
    case SDLK_LSHIFT: return KeyCode::LeftShift;
    case SDLK_RCTRL: return KeyCode::RightControl;
    case SDLK_LCTRL: return KeyCode::LeftControl;
    case SDLK_RALT: return KeyCode::RightAlt;
    case SDLK_LALT: return KeyCode::LeftAlt;
    case SDLK_LGUI: return KeyCode::LeftWindows;
    case SDLK_RGUI: return KeyCode::RightWindows;
    case SDLK_MODE: return KeyCode::AltGr;
    case SDLK_HELP: return KeyCode::Help;
    case SDLK_PRINTSCREEN: return KeyCode::Print;
    case SDLK_SYSREQ: return KeyCode::SysReq;
    case SDLK_MENU: return KeyCode::Menu;
    case SDLK_APPLICATION: return KeyCode::Menu;
    // None tells OnSdlEvent to drop the key.
    default: return KeyCode::None;
  }
}

// SDL counts the middle button before the right one, while the engine puts right at 1 and middle
// at 2, so plain subtraction would swap them. A result of -1 means the button has no engine number
// and its event is dropped.
int MouseButtonFromSdl(Uint8 b) {
  switch (b) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    case SDL_BUTTON_X1: return 3;
    case SDL_BUTTON_X2: return 4;
    default: return -1;
  }
}

// Window size in pixels and the factor from SDL's event coordinates (points) to pixels.
struct WindowMetrics {
  // These values stay in force when no window is found, so event coordinates are then left
  // unscaled.
  float width = 1, height = 1, scale = 1;
};
// Tries the event's own window first, then the window with keyboard focus, then the one under the
// mouse.
WindowMetrics Metrics(Uint32 windowId) {
  SDL_Window* w = windowId ? SDL_GetWindowFromID(windowId) : nullptr;
  if (!w) w = SDL_GetKeyboardFocus();
  if (!w) w = SDL_GetMouseFocus();
  WindowMetrics m;
  if (!w) return m;
  int pw = 0, ph = 0, lw = 0, lh = 0;
  SDL_GetWindowSizeInPixels(w, &pw, &ph);
  SDL_GetWindowSize(w, &lw, &lh);
  // A zero size keeps the defaults, so neither dimension ever becomes 0.
  if (pw > 0 && ph > 0) m.width = static_cast<float>(pw), m.height = static_cast<float>(ph);
  // One ratio, taken from the widths, serves both axes: 2560 pixels across 1280 points gives 2.
  if (lw > 0 && pw > 0) m.scale = static_cast<float>(pw) / static_cast<float>(lw);
  return m;
}

// The negative side reaches -32768, which divides to slightly below -1, hence the clamp.
float AxisValue(Sint16 v) { return std::clamp(static_cast<float>(v) / 32767.0f, -1.0f, 1.0f); }

}  // namespace

// Remembers the system that was current before taking its place, so the destructor can put it
// back. The hook and listener capture this, so both must be removed before the object goes away.
InputSystem::InputSystem(World& world) : mPrevious(sCurrent), mWorld(&world) {
  sCurrent = this;
  mHookId = world.AddHook(FramePhase::Input, [this] { Step(); });
  // The headless flag is consulted only at construction, so it has to be set before the system is
  // created.
  if (!Application::headless()) {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
      mDevicesOpen = true;
      mListenerId = EventPump::AddListener([this](const SDL_Event& e) { OnSdlEvent(e); });
    } else {
      Log::Warning(std::string("Input: game controllers unavailable (") + SDL_GetError() +
                   "); keyboard and mouse only");
      // Keyboard and mouse still come through the window's events.
      mListenerId = EventPump::AddListener([this](const SDL_Event& e) { OnSdlEvent(e); });
    }
  }
}

InputSystem::~InputSystem() {
  // The world may already be gone, so the pointer is compared with the current world before it is
  // used.
  if (World* w = World::TryGet(); w == mWorld) mWorld->RemoveHook(mHookId);
  // The id is still 0 when the constructor ran headless and added no listener.
  if (mListenerId) EventPump::RemoveListener(mListenerId);
  // Controllers have to be closed while their subsystem is still running, so this precedes the
  // quit below.
  for (auto& [id, pad] : mPads) SDL_GameControllerClose(pad);
  mPads.clear();
  if (mDevicesOpen) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  if (sCurrent == this) sCurrent = mPrevious;
}

void InputSystem::SetScript(InputScript script) {
  mScript = std::move(script);
  mScriptFrame = 0;
}

void InputSystem::Step() {
  mState.BeginFrame();
  // Runs OnSdlEvent for this frame's SDL events, which fills mDeviceEvents for the loop below.
  EventPump::Pump();
  for (const InputEvent& e : mDeviceEvents) mState.Apply(e);
  mDeviceEvents.clear();
  // Queue() may be called from a listener while we apply, so take the list first.
  std::vector<InputEvent> queued;
  queued.swap(mQueued);
  // Anything queued during this loop lands in the emptied mQueued and waits for the next frame.
  for (const InputEvent& e : queued) mState.Apply(e);
  if (const std::vector<InputEvent>* events = mScript.EventsAt(mScriptFrame))
    for (const InputEvent& e : *events) mState.Apply(e);
  // Advances with or without events, which is how scriptFinished() turns true: with a last frame
  // of 10, the step that applies frame 10 leaves 11 here.
  ++mScriptFrame;
  // Comes last so the map sees the state with all of this frame's events applied.
  InputMap::Get().Update(mState);
}

// Appends to mDeviceEvents and leaves mState alone. Only the controller cases act at once, opening
// or closing the pad and updating mPads.
void InputSystem::OnSdlEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // Auto-repeat is dropped, so holding a key produces a single down event.
      if (e.key.repeat) return;
      KeyCode k = KeyFromSdl(e.key.keysym.sym);
      if (k != KeyCode::None) mDeviceEvents.push_back(InputEvent::Key(k, e.type == SDL_KEYDOWN));
      return;
    }
    case SDL_MOUSEMOTION: {
      WindowMetrics m = Metrics(e.motion.windowID);
      float x = static_cast<float>(e.motion.x) * m.scale, y = static_cast<float>(e.motion.y) * m.scale;
      // SDL measures y downwards from the top. In a window 720 pixels high, a scaled y of 100
      // becomes 620.
      mDeviceEvents.push_back(InputEvent::MouseMove({x, m.height - y}));
      return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      int b = MouseButtonFromSdl(e.button.button);
      if (b < 0) return;
      WindowMetrics m = Metrics(e.button.windowID);
      float x = static_cast<float>(e.button.x) * m.scale, y = static_cast<float>(e.button.y) * m.scale;
      // The move goes first so that the button event is applied with the pointer already where the
      // click happened.
      mDeviceEvents.push_back(InputEvent::MouseMove({x, m.height - y}));
      mDeviceEvents.push_back(InputEvent::MouseButton(b, e.type == SDL_MOUSEBUTTONDOWN));
      return;
    }
    case SDL_MOUSEWHEEL: {
      // SDL reports a flipped wheel with its values negated, and multiplying by -1 turns them
      // back.
      float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      mDeviceEvents.push_back(InputEvent::MouseWheel(e.wheel.preciseY * flip, e.wheel.preciseX * flip));
      return;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      WindowMetrics m = Metrics(e.tfinger.windowID);
      // Finger positions are fractions of the window, so they need its pixel size and not the
      // scale. At 1000 by 800, (0.25, 0.25) becomes (250, 600).
      Vector2 p{e.tfinger.x * m.width, (1.0f - e.tfinger.y) * m.height};
      auto type = e.type == SDL_FINGERDOWN ? InputEvent::Type::TouchDown
                  : e.type == SDL_FINGERUP ? InputEvent::Type::TouchUp
                                           : InputEvent::Type::TouchMove;
      // Finger ids are 64-bit in SDL; only their identity matters here.
      int id = static_cast<int>(e.tfinger.fingerId & 0x7fffffff);
      mDeviceEvents.push_back(InputEvent::Touch(type, id, p, e.tfinger.pressure));
      return;
    }
    // SDL also sends this for pads already connected when the subsystem starts, so no separate
    // scan is needed.
    case SDL_CONTROLLERDEVICEADDED: {
      // Here which is a device index, whereas in the removal, button and axis events it is an
      // instance id.
      SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which);
      if (!pad) {
        Log::Warning(std::string("Input: cannot open controller: ") + SDL_GetError());
        return;
      }
      // Keyed by instance id because that is what the later events carry.
      int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
      if (mPads.count(id)) {
        SDL_GameControllerClose(pad);  // already open; SDL hands out a second reference
        return;
      }
      mPads[id] = pad;
      const char* name = SDL_GameControllerName(pad);
      std::string n = name ? name : "Controller";
      Log::Info("Controller connected: " + n);
      mDeviceEvents.push_back(InputEvent::ControllerAdded(id, n));
      return;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
      auto it = mPads.find(e.cdevice.which);
      // Pads that could not be opened were never stored, so their removal is ignored.
      if (it == mPads.end()) return;
      // The name is read before the close because it belongs to the open controller.
      const char* name = SDL_GameControllerName(it->second);
      Log::Info(std::string("Controller disconnected: ") + (name ? name : "Controller"));
      SDL_GameControllerClose(it->second);
      mPads.erase(it);
      mDeviceEvents.push_back(InputEvent::ControllerRemoved(e.cdevice.which));
      return;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      // The button number passes through unchanged, as the joystick key codes follow SDL's layout.
      mDeviceEvents.push_back(
          InputEvent::ControllerButton(e.cbutton.which, e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN));
      return;
    case SDL_CONTROLLERAXISMOTION:
      // The cast relies on ControllerAxis numbering its axes as SDL does.
      mDeviceEvents.push_back(InputEvent::ControllerAxisMoved(e.caxis.which, static_cast<ControllerAxis>(e.caxis.axis),
                                                              AxisValue(e.caxis.value)));
      return;
    case SDL_WINDOWEVENT:
      // Keys released while another window has focus never reach us; let go of everything instead.
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) mDeviceEvents.push_back(InputEvent::FocusLost());
      return;
    default: return;
  }
}

// --- Input ------------------------------------------------------------------------------------------------

namespace {
// Kept apart from SDL so that cursorVisible() has an answer even without video.
bool gCursorVisible = true;
}  // namespace

void Input::SetCursorVisible(bool visible) {
  gCursorVisible = visible;
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

bool Input::cursorVisible() { return gCursorVisible; }

// The shared empty state lets every query below work with no system installed. Otherwise the
// reference points into the current system and must not outlive it.
const InputState& Input::state() {
  static const InputState empty;
  InputSystem* s = InputSystem::TryGet();
  return s ? s->state() : empty;
}

bool Input::GetKey(KeyCode k) { return state().GetKey(k); }
bool Input::GetKeyDown(KeyCode k) { return state().GetKeyDown(k); }
bool Input::GetKeyUp(KeyCode k) { return state().GetKeyUp(k); }
bool Input::anyKey() { return state().anyKey(); }
bool Input::anyKeyDown() { return state().anyKeyDown(); }
Vector3 Input::mousePosition() { return state().mousePosition(); }
Vector2 Input::mouseScrollDelta() { return state().mouseScrollDelta(); }
int Input::touchCount() { return static_cast<int>(state().touches().size()); }

// The index is a position in the current touch list, not a finger id. A bad index logs a warning
// and yields a default Touch.
Touch Input::GetTouch(int i) {
  const auto& t = state().touches();
  if (i < 0 || i >= static_cast<int>(t.size())) {
    Log::Warning("Input::GetTouch: index " + std::to_string(i) + " out of range (touchCount is " +
                 std::to_string(t.size()) + ")");
    return {};
  }
  return t[static_cast<size_t>(i)];
}

std::vector<std::string> Input::GetJoystickNames() { return state().ControllerNames(); }
float Input::GetControllerAxis(int controller, ControllerAxis axis) { return state().GetAxis(controller, axis); }

}  // namespace engine
