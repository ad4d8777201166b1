// Starts the immediate-mode GUI on a world: a Dear ImGui context whose frame opens when the world's GUI pass
// begins and is drawn when it ends, with a backend for input and drawing:
//
//   auto gui = engine::GuiSystem::CreateForWindow(world);    // the render module's SDL window and GL context
//   auto gui = engine::GuiSystem::CreateForTests(world);     // no window: events come from testInput()
//
//   gui->testInput()->MouseMove({120, 40});                  // GUI units; applied when the next pass begins
//   gui->testInput()->MouseButton(0, true);
//   world.Step();
//
// One GuiSystem at a time is current (the last made). Nothing here is needed by code that only draws: the
// Gui and GuiLayout calls find the current system themselves.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/input/KeyCode.h"
#include "engine/math/Math.h"

struct ImGuiContext;
struct ImDrawData;

namespace engine {

class World;
class Texture;

// Events for the test backend, applied in order when the next GUI pass begins (one frame sees each state:
// press and release a button in different frames to click).
class GuiTestInput {
public:
  void MouseMove(Vector2 guiPosition);
  void MouseButton(int button, bool down);
  void MouseWheel(float notches);
  // Keyboard keys the GUI knows: Tab, arrows, Home, End, Delete, Backspace, Return, Escape, Space, A, C, V,
  // X, Y, Z (with Ctrl for editing) and the modifier keys.
  void Key(KeyCode key, bool down);
  void Text(const std::string& utf8);
  // Presses and releases a key over the next two passes.
  void Tap(KeyCode key);

  struct Event {
    enum class Kind { Move, Button, Wheel, Key, Text } kind;
    Vector2 position;
    int index = 0;
    bool down = false;
    float amount = 0;
    std::string text;
  };
  std::vector<Event> pending;
  std::vector<KeyCode> releaseNext;  // from Tap
};

class GuiSystem {
public:
  class Backend;

  // Null (logged) without a windowed render system.
  static std::unique_ptr<GuiSystem> CreateForWindow(World& world);
  static std::unique_ptr<GuiSystem> CreateForTests(World& world, int width = 1280, int height = 720);
  static GuiSystem* Current();
  ~GuiSystem();
  GuiSystem(const GuiSystem&) = delete;
  GuiSystem& operator=(const GuiSystem&) = delete;

  // Pixels per GUI unit (the game shell's guiScaleFactor). Fonts are rebaked for the new size.
  float scale() const { return mScale; }
  void SetScale(float s);
  // The screen in GUI units.
  Vector2 displaySize() const;
  // Whether the pointer or the keyboard belong to the GUI now (over a window or control, or typing).
  bool wantsMouse() const;
  bool wantsKeyboard() const;
  // Null for the windowed backend.
  GuiTestInput* testInput() const;
  // What the last pass drew (tests): draw lists' vertex count.
  int lastVertexCount() const { return mLastVertices; }
  bool inPass() const { return mInPass; }
  ImGuiContext* context() const { return mContext; }

  // The backend's handle for a texture in draw commands (uploads it when it changed).
  void* TextureHandle(const std::shared_ptr<Texture>& texture);

private:
  GuiSystem(World& world, std::unique_ptr<Backend> backend);
  void BeginPass();
  void EndPass();
  void BuildFonts();

  World* mWorld;
  std::unique_ptr<Backend> mBackend;
  ImGuiContext* mContext = nullptr;
  GuiSystem* mPrevious = nullptr;
  int mBeginHook = 0, mEndHook = 0;
  float mScale = 1;
  float mBuiltFontScale = 0;
  bool mInPass = false;
  int mLastVertices = 0;
};

}  // namespace engine
