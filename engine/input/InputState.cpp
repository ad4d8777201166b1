/*
 * Folds a frame's input events into state that can be queried by key, touch and controller.
 * BeginFrame must run first, because it drops the edges and deltas of the frame before; Apply then
 * takes the events in order, and the getters read the result. Held state lasts across frames while
 * pressed and released bits last for one, so a tap that begins and ends within a frame still shows
 * as both down and up. A controller's number is its index in a fixed array plus one, so a pad
 * keeps its number while others come and go.
 */
#include "engine/input/InputState.h"

#include <algorithm>
#include <cmath>

#include "engine/io/Log.h"

namespace engine {

void InputState::BeginFrame() {
  mPressed.fill(0);
  mReleased.fill(0);
  mPreviousScroll = mScroll;
  mScroll = {};
  // Finished touches go here rather than on the up event, so readers get one frame in which to see
  // Ended or Canceled.
  std::erase_if(mTouches,
                [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
  for (Touch& t : mTouches) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {};
  }
  for (ControllerState& c : mControllers) {
    c.pressed = c.released = 0;
    // Copied before this frame's events, so a reader can compare the two to find an axis that has
    // just crossed a threshold.
    c.previousAxes = c.axes;
    // A removed pad's slot is wiped only now, after its release bits were readable for the rest of
    // the frame in which it left.
    if (!c.connected) c = ControllerState{};
  }
}

ControllerState* InputState::FindController(int instanceId) {
  for (ControllerState& c : mControllers)
    if (c.connected && c.instanceId == instanceId) return &c;
  return nullptr;
}

// Turns held keys into releases, since a key whose up event never arrives would otherwise stay
// held. Controllers are left as they are.
void InputState::ReleaseEverything() {
  for (int i = 0; i < kNamedKeyCount; ++i)
    if (mHeld[static_cast<size_t>(i)]) {
      mHeld[static_cast<size_t>(i)] = 0;
      mReleased[static_cast<size_t>(i)] = 1;
    }
  for (Touch& t : mTouches) t.phase = TouchPhase::Canceled;
}

void InputState::Apply(const InputEvent& e) {
  using T = InputEvent::Type;
  switch (e.type) {
    case T::Key: {
      int k = static_cast<int>(e.key);
      if (k <= 0 || k >= kNamedKeyCount) {
        // Controller buttons arrive as controller events; a script that names one as a key means button
        // events of the first controller would be clearer, so say so.
        if (IsJoystickButton(e.key))
          Log::Warning("Input: controller buttons are controller events, not keys: " + std::string(KeyCodeName(e.key)));
        return;
      }
      auto i = static_cast<size_t>(k);
      // Only a change of state sets an edge, so repeated downs for a held key count as one press.
      if (e.down && !mHeld[i]) mHeld[i] = 1, mPressed[i] = 1;
      else if (!e.down && mHeld[i]) mHeld[i] = 0, mReleased[i] = 1;
      return;
    }
    case T::MouseMove: mMouse = e.position; return;
    case T::MouseWheel: mScroll += e.delta; return;
    case T::TouchDown: {
      // Keeps one entry per finger id, which the move and up handling relies on when it stops at
      // the first match.
      std::erase_if(mTouches, [&](const Touch& t) { return t.fingerId == e.id; });
      Touch t;
      t.fingerId = e.id, t.position = e.position, t.phase = TouchPhase::Began, t.pressure = e.value;
      mTouches.push_back(t);
      return;
    }
    case T::TouchMove:
    case T::TouchUp:
    case T::TouchCancel:
      for (Touch& t : mTouches) {
        if (t.fingerId != e.id) continue;
        if (e.type != T::TouchCancel) {
          // Adds up over the frame: moves from x 10 to 12 and then to 15 give a delta of 5.
          t.deltaPosition += e.position - t.position;
          t.position = e.position;
        }
        if (e.type == T::TouchMove) {
          t.pressure = e.value;
          // A finger that lands and moves in the same frame stays Began, so its start is not
          // missed.
          if (t.phase != TouchPhase::Began) t.phase = TouchPhase::Moved;
        } else {
          t.phase = e.type == T::TouchUp ? TouchPhase::Ended : TouchPhase::Canceled;
        }
        return;
      }
      return;
    case T::ControllerAdded: {
      if (FindController(e.id)) return;  // SDL repeats the add for pads already open at start-up
      for (ControllerState& c : mControllers) {
        if (c.connected || c.released) continue;  // a pad that left this frame keeps its slot until the next
        c = ControllerState{};
        c.instanceId = e.id, c.name = e.name, c.connected = true;
        ++mControllerStamp;
        return;
      }
      // No slot was free. The pad is not stored, so its later events find no controller and do
      // nothing.
      Log::Warning("Input: more than " + std::to_string(kMaxControllers) + " controllers; ignoring \"" + e.name + "\"");
      return;
    }
    case T::ControllerRemoved:
      if (ControllerState* c = FindController(e.id)) {
        // Held buttons become releases, so GetKeyUp reports them. This must come before held is
        // cleared, and the nonzero bits also keep a new pad out of the slot until BeginFrame.
        c->released |= c->held;
        c->held = 0;
        c->axes.fill(0);
        c->connected = false;
        ++mControllerStamp;
      }
      return;
    case T::ControllerButton:
      if (ControllerState* c = FindController(e.id)) {
        // Checked before the shift, which is undefined for a negative or too large count.
        if (e.index < 0 || e.index >= kControllerButtonCount) return;
        uint32_t bit = 1u << e.index;
        if (e.down && !(c->held & bit)) c->held |= bit, c->pressed |= bit;
        else if (!e.down && (c->held & bit)) c->held &= ~bit, c->released |= bit;
      }
      return;
    case T::ControllerAxis:
      if (ControllerState* c = FindController(e.id)) {
        // NaN would pass through the clamp and then fail every later comparison.
        if (e.index < 0 || e.index >= kControllerAxisCount || !std::isfinite(e.value)) return;
        c->axes[static_cast<size_t>(e.index)] = std::clamp(e.value, -1.0f, 1.0f);
      }
      return;
    case T::FocusLost: ReleaseEverything(); return;
  }
}

namespace {
// The member pointer lets one lookup serve held, pressed and released. Number 0 asks all pads;
// Joystick2Button3 tests bit 8 (1 << 3) of pads[1]. Connection is not checked, so the releases of
// a pad that has just left are still found.
bool ControllerBit(const std::array<ControllerState, kMaxControllers>& pads, KeyCode k,
                   uint32_t ControllerState::*field) {
  int number = 0, button = 0;
  if (!IsJoystickButton(k, &number, &button)) return false;
  uint32_t bit = 1u << button;
  if (number == 0) {
    for (const ControllerState& c : pads)
      if (c.*field & bit) return true;
    return false;
  }
  return (pads[static_cast<size_t>(number - 1)].*field & bit) != 0;
}
}  // namespace

bool InputState::GetKey(KeyCode k) const {
  int i = static_cast<int>(k);
  if (i > 0 && i < kNamedKeyCount) return mHeld[static_cast<size_t>(i)] != 0;
  return ControllerBit(mControllers, k, &ControllerState::held);
}

bool InputState::GetKeyDown(KeyCode k) const {
  int i = static_cast<int>(k);
  if (i > 0 && i < kNamedKeyCount) return mPressed[static_cast<size_t>(i)] != 0;
  return ControllerBit(mControllers, k, &ControllerState::pressed);
}

bool InputState::GetKeyUp(KeyCode k) const {
  int i = static_cast<int>(k);
  if (i > 0 && i < kNamedKeyCount) return mReleased[static_cast<size_t>(i)] != 0;
  return ControllerBit(mControllers, k, &ControllerState::released);
}

bool InputState::anyKey() const {
  if (std::any_of(mHeld.begin(), mHeld.end(), [](uint8_t v) { return v != 0; })) return true;
  return std::any_of(mControllers.begin(), mControllers.end(), [](const ControllerState& c) { return c.held != 0; });
}

bool InputState::anyKeyDown() const {
  if (std::any_of(mPressed.begin(), mPressed.end(), [](uint8_t v) { return v != 0; })) return true;
  return std::any_of(mControllers.begin(), mControllers.end(), [](const ControllerState& c) { return c.pressed != 0; });
}

// Null as soon as the pad disconnects, even though its slot keeps data until the next BeginFrame.
const ControllerState* InputState::Controller(int number) const {
  if (number < 1 || number > kMaxControllers) return nullptr;
  const ControllerState& c = mControllers[static_cast<size_t>(number - 1)];
  return c.connected ? &c : nullptr;
}

// Gaps are skipped, so a position in the list is not a controller number: with pads 1 and 3
// connected, the second name belongs to controller 3.
std::vector<std::string> InputState::ControllerNames() const {
  std::vector<std::string> names;
  for (const ControllerState& c : mControllers)
    if (c.connected) names.push_back(c.name);
  return names;
}

int InputState::controllerCount() const {
  return static_cast<int>(
      std::count_if(mControllers.begin(), mControllers.end(), [](const ControllerState& c) { return c.connected; }));
}

namespace {
float AxisOf(const std::array<ControllerState, kMaxControllers>& pads, int number, ControllerAxis axis,
             std::array<float, kControllerAxisCount> ControllerState::*field) {
  auto a = static_cast<size_t>(axis);
  if (number >= 1 && number <= kMaxControllers) {
    const ControllerState& c = pads[static_cast<size_t>(number - 1)];
    return (c.*field)[a];
  }
  if (number != 0) return 0;
  float best = 0;
  for (const ControllerState& c : pads)
    if (std::fabs((c.*field)[a]) > std::fabs(best)) best = (c.*field)[a];
  return best;
}
}  // namespace

float InputState::GetAxis(int number, ControllerAxis axis) const {
  return AxisOf(mControllers, number, axis, &ControllerState::axes);
}

// For number 0 the largest deflection is picked afresh among the previous values, so it may come
// from a different pad than GetAxis reports.
float InputState::GetPreviousAxis(int number, ControllerAxis axis) const {
  return AxisOf(mControllers, number, axis, &ControllerState::previousAxes);
}

}  // namespace engine
