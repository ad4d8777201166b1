/*
 * Turns mouse, touch, key and controller input into messages such as OnHover, OnPress, OnDrag,
 * OnClick and OnKey for the objects under the pointer or selected. Enabled cameras register in one
 * list, and each frame only the one with the greatest depth reads input, though hits are looked
 * for through all of them. A pointer goes through Press, Drag and Release, each finding its target
 * by Raycast or from the pointer's own record. Keys and controller act on the selection instead.
 * Scheme, selection and pointers are static, so every camera shares them.
 */
#include "engine/widgets/UICamera.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include <SDL.h>

#include "engine/input/Input.h"
#include "engine/io/EventPump.h"
#include "engine/input/InputMap.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Messages.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/widgets/UIKeyNavigation.h"
#include "engine/widgets/UIPanel.h"
#include "engine/widgets/UITextField.h"
#include "engine/widgets/UIWidget.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(UICamera)

std::function<void(SceneObject*)> UICamera::onSelectionChanged;
// An OnKey receiver sets this to keep Navigate from moving the selection. Being static, it holds
// its last value, so it is cleared before each OnKey.
bool UICamera::currentKeyHandled = false;

namespace {

std::vector<UICamera*>& Cameras() {
  static std::vector<UICamera*> list;
  return list;
}

Ref<SceneObject>& Selected() {
  static Ref<SceneObject> s;
  return s;
}
// Counts selection changes, so that SetSelectedObject can tell whether a receiver changed the
// selection while it was still sending messages.
uint64_t gSelectionGeneration = 0;

std::function<float(const std::string&)>& AxisFn() {
  static std::function<float(const std::string&)> fn;
  return fn;
}
std::function<std::string()>& TextFn() {
  static std::function<std::string()> fn;
  return fn;
}

// Typed text from the window, for as long as the input module does not offer it: SDL's text events, heard
// through the event pump (headless there are none). UICamera::SetTextInputFunction replaces it.
std::string& TypedText() {
  static std::string text;
  return text;
}
void ListenForTypedText() {
  // The static local is initialised once, so every OnEnable may call this and still only one
  // listener is added. A second one would double each typed character.
  static const int listener = EventPump::AddListener([](const SDL_Event& e) {
    // Appends, because several text events can arrive before Update collects them.
    if (e.type == SDL_TEXTINPUT) TypedText() += e.text.text;
  });
  (void)listener;
}

// Which widget depth decides a hit on this object: its own widget's, else the highest below it.
int RaycastDepth(const SceneObject& o) {
  if (const UIWidget* w = o.GetComponent<UIWidget>()) return w->depth();
  std::vector<UIWidget*> below;
  o.GetComponentsInChildren(below);
  int d = INT_MIN;
  for (const UIWidget* w : below) d = std::max(d, w->depth());
  // An object with no widget on it or below it counts as depth 0.
  return d == INT_MIN ? 0 : d;
}

// Ray against a box in the box's local space; t is the distance along the world ray (the map is affine).
bool RayBox(Vector3 o, Vector3 d, Vector3 lo, Vector3 hi, float& tHit) {
  // Narrows the span [t0, t1] in which the ray is inside the box, one axis at a time. From (0, 0,
  // -5) along (0, 0, 1) against a box from -1 to 1, x and y are parallel and within bounds, and z
  // gives 4 to 6, so tHit is 4.
  float t0 = -1e30f, t1 = 1e30f;
  for (int i = 0; i < 3; ++i) {
    const float eps = 1e-5f;
    // Dividing by a direction this small would blow up; a parallel ray can only hit if it already
    // runs between the two faces.
    if (std::fabs(d[i]) < 1e-9f) {
      if (o[i] < lo[i] - eps || o[i] > hi[i] + eps) return false;
      continue;
    }
    float a = (lo[i] - o[i]) / d[i], b = (hi[i] - o[i]) / d[i];
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
    // The tolerance lets a box with no thickness be hit, where entry and exit fall on the same t.
    if (t0 > t1 + 1e-6f) return false;
  }
  tHit = t0;
  return true;
}

bool IsArrowKey(KeyCode k) {
  return k == KeyCode::UpArrow || k == KeyCode::DownArrow || k == KeyCode::LeftArrow || k == KeyCode::RightArrow;
}

}  // namespace

UICamera::~UICamera() {
  auto& c = Cameras();
  // Erasing does nothing if OnDisable already removed it; otherwise the list would keep a pointer
  // to a dead camera.
  c.erase(std::remove(c.begin(), c.end(), this), c.end());
  if (sCurrentCamera == this) sCurrentCamera = nullptr;
}

std::vector<UICamera*> UICamera::list() {
  std::vector<UICamera*> out;
  for (UICamera* c : Cameras())
    if (c->camera()) out.push_back(c);
  // Greatest depth first, so the camera drawn on top is asked first. The stable sort leaves equal
  // depths in the order they were enabled, which is also what eventHandler picks.
  std::stable_sort(out.begin(), out.end(), [](UICamera* a, UICamera* b) { return a->camera()->depth() > b->camera()->depth(); });
  return out;
}

UICamera* UICamera::eventHandler() {
  // What list() puts first (the first of the deepest), without building the list: asked every frame.
  UICamera* best = nullptr;
  float bestDepth = 0;
  for (UICamera* c : Cameras()) {
    const Camera* cam = c->camera();
    if (cam && (!best || cam->depth() > bestDepth)) best = c, bestDepth = cam->depth();
  }
  return best;
}

Camera* UICamera::camera() const {
  // The component lookup is repeated only when the ancestry stamp changes, since camera() is
  // called for every registered camera each frame.
  const uint64_t stamp = transform().ancestryStamp();
  if (mCameraStamp != stamp) {
    mCameraStamp = stamp;
    mCamera = gameObject().GetComponent<Camera>();
  }
  return static_cast<Camera*>(mCamera.Get());
}

void UICamera::SetCurrentScheme(UIControlScheme s) {
  if (s == sScheme) return;
  UIControlScheme before = sScheme;
  // Set before OnHover goes out, so a receiver that asks for the scheme gets the new one.
  sScheme = s;
  // Hover belongs to the mouse: leaving it takes the highlight away.
  if (before == UIControlScheme::Mouse) {
    if (SceneObject* h = sMouse.current.Get()) Notify(h, "OnHover", false);
    sMouse.current = nullptr;
  }
}

SceneObject* UICamera::selectedObject() {
  SceneObject* o = Selected().Get();
  // An inactive selection is hidden from callers but stays stored, so it counts again once its
  // object is active.
  return o && o->activeInHierarchy() ? o : nullptr;
}

void UICamera::SetSelectedObject(SceneObject* o) {
  SceneObject* old = Selected().Get();
  if (old == o) return;
  Selected() = o;
  // Say this call takes number 5 and selects B, and B's OnSelect selects C. The inner call takes
  // 6, reports C and returns; the outer one sees 5 differ from 6 and stops, so onSelectionChanged
  // never reports B after C.
  uint64_t gen = ++gSelectionGeneration;
  if (old) Notify(old, "OnSelect", false);
  // A receiver may select something else (a selection forwarder); the latest call then reports.
  if (gen != gSelectionGeneration) return;
  if (o) Notify(o, "OnSelect", true);
  if (gen != gSelectionGeneration) return;
  if (onSelectionChanged) onSelectionChanged(o);
}

SceneObject* UICamera::hoveredObject() { return sMouse.current.Get(); }

void UICamera::SetAxisFunction(std::function<float(const std::string&)> fn) { AxisFn() = std::move(fn); }

float UICamera::GetAxis(const std::string& name) {
  if (name.empty()) return 0;
  if (AxisFn()) return AxisFn()(name);
  InputMap& m = InputMap::Get();
  return m.IsAxisDefined(name) ? m.GetAxisRaw(name) : 0.0f;
}

void UICamera::SetTextInputFunction(std::function<std::string()> fn) { TextFn() = std::move(fn); }

float UICamera::RealTime() { return World::TryGet() ? World::Get().realtimeSinceStartup() : 0.0f; }

void UICamera::Notify(SceneObject* target, const std::string& message, const std::any& arg) {
  // Null and inactive targets are dropped here, so callers can pass a reference's Get() or a
  // missed hit without checking it.
  if (!target || !target->activeInHierarchy()) return;
  Messages::Send(*target, message, arg, false);
}

// Drops all shared input state without sending OnHover, OnSelect or OnPress to the objects
// involved. The camera list stays, because enabled cameras would not register again by themselves.
void UICamera::ResetState() {
  sScheme = UIControlScheme::Mouse;
  sInputEnabled = true;
  sMouse = UIPointer{};
  sController = UIPointer{};
  sTouches.clear();
  sCurrentPointer = nullptr;
  sCurrentCamera = nullptr;
  sInputText.clear();
  sMouseSeen = false;
  Selected() = nullptr;
  onSelectionChanged = nullptr;
  AxisFn() = nullptr;
  TextFn() = nullptr;
  TypedText().clear();
  currentKeyHandled = false;
}

bool UICamera::RaycastThis(Vector2 screen, Hit& hit) const {
  Camera* cam = camera();
  if (!cam || !cam->isActiveAndEnabled()) return false;
  if (!cam->pixelRect().Contains(screen.x, screen.y)) return false;
  Ray ray = cam->ScreenPointToRay({screen.x, screen.y, 0});
  // A layer must be both chosen for events and drawn by this camera; what it does not draw cannot
  // be hit through it.
  const uint32_t mask = eventReceiverMask & cam->cullingMask();
  bool found = false;
  int bestPanel = INT_MIN, bestDepth = INT_MIN;
  float bestT = 1e30f;
  for (Collider* c : Collider::EnabledColliders()) {
    // The game's colliders share this list: the layer rules most of them out before anything else is asked.
    SceneObject& o = c->gameObject();
    if (!(mask & (1u << o.layer())) || c->shapeKind() != ColliderShape::Box || !o.activeInHierarchy()) continue;
    auto* box = static_cast<BoxCollider*>(c);
    // A widget faded out to almost nothing lets the pointer through. A collider without a widget
    // of its own is not tested for this.
    if (const UIWidget* w = o.GetComponent<UIWidget>(); w && w->finalAlpha() < 0.001f) continue;
    const Matrix4x4 toLocal = box->transform().worldToLocalMatrix();
    Vector3 lo = box->center() - box->size() * 0.5f, hi = box->center() + box->size() * 0.5f;
    float t = 0;
    if (!RayBox(toLocal.MultiplyPoint3x4(ray.origin), toLocal.MultiplyVector(ray.direction), lo, hi, t)) continue;
    Vector3 point = ray.origin + ray.direction * t;
    const UIPanel* panel = UIPanel::Find(o.transform());
    // A point the panel does not show, such as a row scrolled out of its clip area, cannot be hit
    // even though its collider is there.
    if (panel && !panel->IsVisible(point)) continue;
    int pd = panel ? panel->depth() : 0, wd = RaycastDepth(o);
    // Panel depth decides first, then widget depth, then distance. Widget depth 5 on panel depth 1
    // beats widget depth 50 on panel depth 0, even if it lies farther along the ray.
    bool better = !found || pd > bestPanel || (pd == bestPanel && (wd > bestDepth || (wd == bestDepth && t < bestT)));
    if (better) {
      found = true;
      bestPanel = pd, bestDepth = wd, bestT = t;
      hit = {&o, point, t};
    }
  }
  return found;
}

bool UICamera::Raycast(Vector2 screen, Hit& hit) {
  // The first camera with a hit ends the search, so its objects cover those of cameras with less
  // depth.
  for (UICamera* c : list())
    if (c->RaycastThis(screen, hit)) return true;
  return false;
}

void UICamera::OnEnable() {
  ListenForTypedText();
  auto& c = Cameras();
  if (std::find(c.begin(), c.end(), this) == c.end()) c.push_back(this);
}

void UICamera::OnDisable() {
  auto& c = Cameras();
  c.erase(std::remove(c.begin(), c.end(), this), c.end());
}

void UICamera::Update() {
  // Every enabled camera gets Update, but only one may handle input, or each press would be sent
  // several times.
  if (eventHandler() != this) return;
  sCurrentCamera = this;
  if (TextFn()) {
    sInputText = TextFn()();
  } else {
    // Takes over the text typed since the last Update. The swap leaves the previous frame's text
    // in the buffer, so it must be cleared or it would come back next frame. This runs before the
    // sInputEnabled test, so text typed while input is off does not pile up.
    sInputText.swap(TypedText());
    TypedText().clear();
  }
  if (!sInputEnabled) return;
  bool touched = false;
  if (useTouch && Input::touchCount() > 0) {
    ProcessTouches();
    touched = true;
  }
  // A first touch also moves the system's mouse; let the touch speak alone.
  if (useMouse && !touched) ProcessMouse();
  if (useKeyboard || useController) ProcessKeys();
  sCurrentPointer = nullptr;
}

void UICamera::SetHover(SceneObject* o) {
  SceneObject* old = sMouse.current.Get();
  if (old == o) return;
  // Stored before the messages, so hoveredObject() already gives the new object while the old one
  // hears that hover ended.
  sMouse.current = o;
  if (old) Notify(old, "OnHover", false);
  if (o) Notify(o, "OnHover", true);
}

void UICamera::Press(UIPointer& p, bool touch) {
  Hit hit;
  SceneObject* target = Raycast(p.pos, hit) ? hit.object : nullptr;
  p.current = target;
  p.pressed = target;
  p.dragged = nullptr;
  p.dragStarted = false;
  // Each press starts as a possible click; Drag takes that away once the pointer has moved too
  // far.
  p.clickNotification = true;
  p.totalDelta = {};
  p.pressTime = RealTime();
  sCurrentPointer = &p;
  Notify(target, "OnPress", true);
  // Pressing selects (nothing, on empty space); a finger selects only what takes typing.
  if (!touch || !target || target->GetComponent<UITextField>()) SetSelectedObject(target);
}

void UICamera::Drag(UIPointer& p, bool touch) {
  if (!p.pressed) return;
  if (p.delta.x == 0 && p.delta.y == 0) return;
  p.totalDelta += p.delta;
  float dragThreshold = touch ? touchDragThreshold : mouseDragThreshold;
  float clickThreshold = touch ? touchClickThreshold : mouseClickThreshold;
  // totalDelta is the net offset from the press, not the path length: 10 right and 10 back gives
  // 0. Once past the threshold, though, the click stays lost even if the pointer returns.
  if (p.totalDelta.magnitude() > clickThreshold) p.clickNotification = false;
  sCurrentPointer = &p;
  if (!p.dragStarted && p.totalDelta.magnitude() > dragThreshold) {
    p.dragStarted = true;
    // The drag belongs to the object that was pressed, whatever is under the pointer later. OnDrag
    // follows OnDragStart in the same call and carries only this step's delta, not the distance
    // already covered.
    p.dragged = p.pressed;
    Notify(p.dragged.Get(), "OnDragStart");
  }
  if (p.dragStarted) Notify(p.dragged.Get(), "OnDrag", p.delta);
}

void UICamera::Release(UIPointer& p, bool touch, bool cancelled) {
  (void)touch;
  SceneObject* pressed = p.pressed.Get();
  sCurrentPointer = &p;
  // The order is OnPress false, OnDragEnd, then OnClick. The raycast comes after the first two, so
  // a receiver that hides or moves its object in them can still prevent the click.
  Notify(pressed, "OnPress", false);
  if (p.dragStarted) Notify(p.dragged.Get(), "OnDragEnd");
  Hit hit;
  SceneObject* under = Raycast(p.pos, hit) ? hit.object : nullptr;
  // A click needs the release over the object that was pressed. A cancelled touch still ends its
  // press and drag, but never clicks.
  if (!cancelled && pressed && p.clickNotification && under == pressed) Notify(pressed, "OnClick");
  p.pressed = nullptr;
  p.dragged = nullptr;
  p.dragStarted = false;
  p.current = under;
}

void UICamera::ProcessMouse() {
  Vector3 mp = Input::mousePosition();
  Vector2 pos{mp.x, mp.y};
  if (!sMouseSeen) {
    // The first position seen becomes the starting point; otherwise the first delta would be a
    // jump that counts as movement and switches the scheme.
    sMouse.lastPos = pos;
    sMouseSeen = true;
  }
  sMouse.pos = pos;
  sMouse.delta = pos - sMouse.lastPos;
  sMouse.lastPos = pos;
  const bool down = Input::GetMouseButtonDown(0), up = Input::GetMouseButtonUp(0), held = Input::GetMouseButton(0);
  const bool moved = sMouse.delta.x != 0 || sMouse.delta.y != 0;
  const Vector2 wheel = Input::mouseScrollDelta();
  // Only real mouse activity takes the scheme back, so a mouse lying still does not disturb a
  // player using the controller.
  if (moved || down || up || wheel.y != 0) SetCurrentScheme(UIControlScheme::Mouse);
  if (sScheme != UIControlScheme::Mouse) return;
  sCurrentPointer = &sMouse;

  if (down) {
    Hit hit;
    // Must come before Press, which also writes sMouse.current: SetHover would then see no change
    // and send no OnHover.
    SetHover(Raycast(pos, hit) ? hit.object : nullptr);
    Press(sMouse, false);
  } else if (held && sMouse.pressed) {
    Drag(sMouse, false);
  }
  if (up) {
    Release(sMouse, false, false);
    SceneObject* under = sMouse.current.Get();
    sMouse.current = nullptr;
    SetHover(under);
  } else if (!held && !sMouse.pressed && moved) {
    // Hover is looked up only when the mouse moves with no button held, so it stays put during a
    // drag.
    Hit hit;
    SetHover(Raycast(pos, hit) ? hit.object : nullptr);
  }
  if (wheel.y != 0) {
    Hit hit;
    if (Raycast(pos, hit)) Notify(hit.object, "OnScroll", wheel.y);
  }
}

void UICamera::ProcessTouches() {
  for (int i = 0; i < Input::touchCount(); ++i) {
    Touch t = Input::GetTouch(i);
    UIPointer* p = nullptr;
    // Records last from frame to frame and are matched by finger id, so each finger keeps its own
    // pressed object and drag.
    for (UIPointer& q : sTouches)
      if (q.id == t.fingerId) p = &q;
    if (!p) {
      sTouches.push_back(UIPointer{});
      p = &sTouches.back();
      p->id = t.fingerId;
      p->lastPos = t.position;
    }
    p->pos = t.position;
    p->delta = t.phase == TouchPhase::Began ? Vector2{} : t.position - p->lastPos;
    p->lastPos = t.position;
    if (t.phase == TouchPhase::Began) {
      SetCurrentScheme(UIControlScheme::Touch);
      Press(*p, true);
    } else if (t.phase == TouchPhase::Moved || t.phase == TouchPhase::Stationary) {
      Drag(*p, true);
    } else {
      Release(*p, true, t.phase == TouchPhase::Canceled);
      // Only marked here and erased after the loop, so the list does not shrink while touches are
      // still being handled.
      p->id = -1;  // finished
    }
  }
  sTouches.erase(std::remove_if(sTouches.begin(), sTouches.end(), [](const UIPointer& p) { return p.id == -1; }),
                 sTouches.end());
}

void UICamera::Navigate(int dx, int dy, KeyCode key) {
  SetCurrentScheme(UIControlScheme::Controller);
  SceneObject* sel = selectedObject();
  if (!sel) {
    // Nothing selected yet: a control that asks to start selected takes it.
    std::vector<UIKeyNavigation*> navs = World::Get().FindObjectsOfType<UIKeyNavigation>();
    for (UIKeyNavigation* n : navs)
      if (n->startsSelected && n->isActiveAndEnabled()) {
        // The key press that makes this first selection does not also move on from it.
        SetSelectedObject(&n->gameObject());
        break;
      }
    return;
  }
  currentKeyHandled = false;
  sController.current = sel;
  sCurrentPointer = &sController;
  // The selected object sees the key before any move, so a control can use the arrows itself, for
  // example to change a value, by setting currentKeyHandled.
  Notify(sel, "OnKey", key);
  if (currentKeyHandled) return;
  if (const UIKeyNavigation* nav = sel->GetComponent<UIKeyNavigation>(); nav && nav->enabled())
    if (SceneObject* next = nav->Get(dx, dy)) SetSelectedObject(next);
}

void UICamera::ProcessKeys() {
  // A focused text field takes the keyboard for itself.
  const bool typing = UITextField::selection() != nullptr;
  sController.current = selectedObject();

  // Navigation: arrow keys and the d-pad move once per press; a held stick or key repeats.
  int dx = 0, dy = 0;
  KeyCode key = KeyCode::None;
  auto pressed = [](KeyCode k) { return Input::GetKeyDown(k); };
  if (useKeyboard && !typing) {
    if (pressed(KeyCode::UpArrow)) dy = 1, key = KeyCode::UpArrow;
    else if (pressed(KeyCode::DownArrow)) dy = -1, key = KeyCode::DownArrow;
    else if (pressed(KeyCode::LeftArrow)) dx = -1, key = KeyCode::LeftArrow;
    else if (pressed(KeyCode::RightArrow)) dx = 1, key = KeyCode::RightArrow;
  }
  if (useController && key == KeyCode::None) {
    // These buttons are passed on as arrow keys, so OnKey receivers have one set of directions to
    // handle.
    if (pressed(KeyCode::JoystickButton11)) dy = 1, key = KeyCode::UpArrow;
    else if (pressed(KeyCode::JoystickButton12)) dy = -1, key = KeyCode::DownArrow;
    else if (pressed(KeyCode::JoystickButton13)) dx = -1, key = KeyCode::LeftArrow;
    else if (pressed(KeyCode::JoystickButton14)) dx = 1, key = KeyCode::RightArrow;
  }
  if (useController && key == KeyCode::None && !typing) {
    float h = GetAxis(horizontalAxisName), v = GetAxis(verticalAxisName);
    int sx = 0, sy = 0;
    // The stick counts only beyond half its travel, and the stronger axis wins, with ties going to
    // horizontal: h = 0.8, v = -0.6 gives sx = 1, sy = 0.
    if (std::fabs(h) > 0.5f || std::fabs(v) > 0.5f) {
      if (std::fabs(h) >= std::fabs(v)) sx = h > 0 ? 1 : -1;
      else sy = v > 0 ? 1 : -1;
    }
    float now = RealTime();
    // A new direction moves at once and then waits for the delay. With a delay of 0.4 and an
    // interval of 0.1, a push at 2.0 moves at 2.0, then from 2.4, then from 2.5. Letting go stores
    // 0, 0, so the next push is immediate again.
    if (sx != mNavDx || sy != mNavDy) {
      mNavDx = sx, mNavDy = sy;
      if (sx || sy) {
        dx = sx, dy = sy;
        mNextNav = now + navigationRepeatDelay;
      }
    } else if ((sx || sy) && now >= mNextNav) {
      dx = sx, dy = sy;
      mNextNav = now + navigationRepeatInterval;
    }
    if (dx || dy) key = dx < 0 ? KeyCode::LeftArrow : dx > 0 ? KeyCode::RightArrow : dy > 0 ? KeyCode::UpArrow : KeyCode::DownArrow;
  }
  if (key != KeyCode::None && IsArrowKey(key)) Navigate(dx, dy, key);

  // Submit: press and click on the selection.
  const KeyCode submits[2] = {submitKey0, submitKey1};
  for (int i = 0; i < 2; ++i) {
    KeyCode k = submits[i];
    if (k == KeyCode::None) continue;
    const bool pad = IsJoystickButton(k);
    if (pad ? !useController : !useKeyboard) continue;
    if (typing && !pad) continue;
    if (Input::GetKeyDown(k)) {
      SetCurrentScheme(UIControlScheme::Controller);
      // Kept for each key, so a release counts only if its press was handled here, not when the
      // key went down while typing.
      mSubmitHeld[i] = true;
      sController.current = selectedObject();
      sController.pressed = sController.current;
      sCurrentPointer = &sController;
      Notify(sController.pressed.Get(), "OnPress", true);
    }
    if (Input::GetKeyUp(k) && mSubmitHeld[i]) {
      mSubmitHeld[i] = false;
      sCurrentPointer = &sController;
      SceneObject* p = sController.pressed.Get();
      Notify(p, "OnPress", false);
      // If the selection moved while the key was held, the press ends without a click.
      if (p && p == selectedObject()) Notify(p, "OnClick");
      sController.pressed = nullptr;
    }
  }

  // Cancel goes to the selection as a key.
  for (KeyCode k : {cancelKey0, cancelKey1}) {
    if (k == KeyCode::None || !Input::GetKeyDown(k)) continue;
    // With nothing selected, cancel sends no message.
    if (SceneObject* sel = selectedObject()) {
      sCurrentPointer = &sController;
      currentKeyHandled = false;
      Notify(sel, "OnKey", k);
    }
  }
}

void UICamera::Reflect(FieldVisitor& v) {
  Visit(v, "eventReceiverMask", eventReceiverMask);
  Visit(v, "useMouse", useMouse);
  Visit(v, "useTouch", useTouch);
  Visit(v, "useKeyboard", useKeyboard);
  Visit(v, "useController", useController);
  Visit(v, "mouseDragThreshold", mouseDragThreshold);
  Visit(v, "mouseClickThreshold", mouseClickThreshold);
  Visit(v, "touchDragThreshold", touchDragThreshold);
  Visit(v, "touchClickThreshold", touchClickThreshold);
  Visit(v, "horizontalAxisName", horizontalAxisName);
  Visit(v, "verticalAxisName", verticalAxisName);
  // Keys are visited by name rather than number. On reading, an absent field leaves s unchanged
  // and an unknown name only warns, so the current key stays in both cases.
  auto keyField = [&](const char* name, KeyCode& k) {
    std::string s(KeyCodeName(k));
    const std::string before = s;
    Visit(v, name, s);
    if (!v.IsReading() || s == before) return;
    if (auto parsed = KeyCodeFromName(s)) k = *parsed;
    else Log::Warning(std::string("UICamera: field '") + name + "': unknown key \"" + s + "\"; keeping " + before);
  };
  keyField("submitKey0", submitKey0);
  keyField("submitKey1", submitKey1);
  keyField("cancelKey0", cancelKey0);
  keyField("cancelKey1", cancelKey1);
  Visit(v, "navigationRepeatDelay", navigationRepeatDelay);
  Visit(v, "navigationRepeatInterval", navigationRepeatInterval);
}

}  // namespace engine
