// The UI camera: sits on a Camera that draws the UI's layer and turns mouse, touch, keyboard and controller
// input into events sent (as messages) to the objects under the pointer or to the selected control:
//
//   "OnHover" (bool)  the mouse entered / left the object
//   "OnPress" (bool)  pressed / released on it (or the submit key on the selection)
//   "OnClick"         released on the object it was pressed on, without dragging past the click threshold
//                     (or the submit key released on the selection)
//   "OnSelect" (bool) it became / stopped being the selected control
//   "OnDragStart", "OnDrag" (Vector2 pixels moved this frame), "OnDragEnd"
//   "OnScroll" (float) the mouse wheel over it
//   "OnKey" (KeyCode) a navigation or cancel key while it is selected; a receiver that uses the key sets
//                     UICamera::currentKeyHandled so that the key does not also move the selection
//
// Objects are hit through their BoxColliders on the camera's event layers (its culling mask and
// eventReceiverMask), tested against the boxes as they are now; among the hits the one with the highest
// panel depth, then widget depth wins, and hits outside a clipping panel's region or on invisible widgets are
// ignored. A disabled collider makes its object untouchable.
//
// Control schemes: the scheme follows the input last used (pointer movement or clicks: Mouse; touches:
// Touch; navigation and submit keys, the sticks: Controller). Entering Controller clears the mouse hover;
// selection changes reach onSelectionChanged. Key navigation moves the selection along the selected object's
// UIKeyNavigation links. While the UI input is off (SetInputEnabled(false)), no event is sent.
//
// With several UI cameras, the one with the highest camera depth handles the input; hits are tested through
// all of them, top first.
#pragma once

#include <any>
#include <functional>
#include <string>
#include <vector>

#include "engine/input/KeyCode.h"
#include "engine/math/Math.h"
#include "engine/scene/Component.h"

namespace engine {

class Camera;
class SceneObject;

enum class UIControlScheme { Mouse, Touch, Controller };

// One source of pointer events: the mouse, a finger, or the controller (whose `current` is the selection
// while a submit key is handled).
struct UIPointer {
  int id = 0;
  Vector2 pos, lastPos, delta, totalDelta;
  Ref<SceneObject> current;  // under the pointer
  Ref<SceneObject> pressed;
  Ref<SceneObject> dragged;
  bool dragStarted = false;
  bool clickNotification = false;  // the release may still click
  float pressTime = 0;
};

class UICamera final : public Component {
  ENGINE_COMPONENT(UICamera)
  UICamera() = default;
  UICamera(const UICamera&) = default;
  ~UICamera() override;

  // --- Settings ------------------------------------------------------------------------------------------
  uint32_t eventReceiverMask = 0xffffffffu;  // and-ed with the camera's culling mask
  bool useMouse = true, useTouch = true, useKeyboard = true, useController = true;
  float mouseDragThreshold = 4, mouseClickThreshold = 10;  // pixels
  float touchDragThreshold = 40, touchClickThreshold = 40;
  std::string horizontalAxisName = "Horizontal", verticalAxisName = "Vertical";
  KeyCode submitKey0 = KeyCode::Return, submitKey1 = KeyCode::JoystickButton0;
  KeyCode cancelKey0 = KeyCode::Escape, cancelKey1 = KeyCode::JoystickButton1;
  float navigationRepeatDelay = 0.35f, navigationRepeatInterval = 0.15f;  // real seconds, held stick or key

  // --- The UI's state (shared by all UI cameras) ---------------------------------------------------------
  // Enabled UI cameras, highest camera depth first.
  static std::vector<UICamera*> list();
  static UICamera* eventHandler();
  static UICamera* currentCamera() { return sCurrentCamera; }

  static UIControlScheme currentScheme() { return sScheme; }
  static void SetCurrentScheme(UIControlScheme s);
  static SceneObject* selectedObject();
  static void SetSelectedObject(SceneObject* o);
  static SceneObject* hoveredObject();
  static bool inputEnabled() { return sInputEnabled; }
  static void SetInputEnabled(bool on) { sInputEnabled = on; }
  // Called with the new selection (or null) after every change.
  static std::function<void(SceneObject*)> onSelectionChanged;
  // The axis function used for navigation; by default the input map's axis of that name (0 when undefined).
  static void SetAxisFunction(std::function<float(const std::string&)> fn);
  static float GetAxis(const std::string& name);
  // Text typed this frame: from the function given, else from the window's text events (none headless).
  static void SetTextInputFunction(std::function<std::string()> fn);
  static const std::string& inputText() { return sInputText; }
  // Unscaled seconds: UI timing ignores the time scale.
  static float RealTime();

  static UIPointer& mouse() { return sMouse; }
  static UIPointer& controller() { return sController; }
  // The pointer whose event is being delivered, or null.
  static UIPointer* currentPointer() { return sCurrentPointer; }
  static void SetCurrentPointer(UIPointer* p) { sCurrentPointer = p; }
  static bool currentKeyHandled;

  // Sends the event message to the object's components (no receiver needed). Null objects are ignored.
  static void Notify(SceneObject* target, const std::string& message, const std::any& arg = {});

  struct Hit {
    SceneObject* object = nullptr;
    Vector3 point;
    float distance = 0;
  };
  // The topmost hit object at a screen point (pixels, y up), through every UI camera.
  static bool Raycast(Vector2 screenPos, Hit& hit);
  bool RaycastThis(Vector2 screenPos, Hit& hit) const;
  Camera* camera() const;

  // Forgets the pointers, the selection and the scheme (tests; a new UI).
  static void ResetState();

  void Reflect(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  int UpdateOrder() const override { return -1000; }

private:
  void ProcessMouse();
  void ProcessTouches();
  void ProcessKeys();
  void Press(UIPointer& p, bool touch);
  void Drag(UIPointer& p, bool touch);
  void Release(UIPointer& p, bool touch, bool cancelled);
  void SetHover(SceneObject* o);
  void Navigate(int dx, int dy, KeyCode key);

  static inline UIControlScheme sScheme = UIControlScheme::Mouse;
  static inline bool sInputEnabled = true;
  static inline UIPointer sMouse, sController;
  static inline std::vector<UIPointer> sTouches;
  static inline UIPointer* sCurrentPointer = nullptr;
  static inline UICamera* sCurrentCamera = nullptr;
  static inline std::string sInputText;
  static inline bool sMouseSeen = false;

  // The Camera on this object, as of mCameraStamp (the object's ancestry stamp): asked for every frame.
  mutable Ref<Component> mCamera;
  mutable uint64_t mCameraStamp = 0;
  int mNavDx = 0, mNavDy = 0;  // direction of the held stick
  float mNextNav = 0;
  bool mSubmitHeld[2] = {false, false};
};

}  // namespace engine
