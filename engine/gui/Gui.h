// The immediate-mode GUI: what the editor and the diagnostics draw in the GUI pass (a component's OnGui).
// Every call draws a control now and answers what the player did with it in this frame; nothing is kept
// between frames but what the caller keeps. Dear ImGui does the work underneath (GuiSystem.h starts it).
//
// Coordinates are GUI units from the top left of the screen (or of the group, area, window or scroll view
// being drawn into), y growing downward; GuiSystem::SetScale says how many pixels a unit is.
//
// Absolute placement, Gui::...:
//   if (engine::Gui::Button({10, 510, 200, 50}, "Toggle Fog")) ...
//   engine::Gui::BeginGroup(safeRect);  ...  engine::Gui::EndGroup();
//   engine::Gui::Window(2, rect, [&](int id) { ... }, "");          // a window by id, drawn over the rest
//
// Automatic layout, GuiLayout::... (rows and columns that size their controls; flexible space takes what is
// left over):
//   engine::GuiLayout::BeginArea(rect);
//   engine::GuiLayout::BeginHorizontal();
//   if (engine::GuiLayout::Button("Prev")) ...
//   engine::GuiLayout::FlexibleSpace();
//   text = engine::GuiLayout::TextField(text, {engine::GuiLayout::MinWidth(60)});
//   engine::GuiLayout::EndHorizontal();
//   engine::GuiLayout::EndArea();
//
// State for the controls that follow: Gui::SetEnabled (disabled controls draw faded and answer nothing),
// Gui::SetColor (tints everything), SetContentColor (text), SetBackgroundColor (backgrounds). Named styles
// come from the skin (data/gui/Skin.json); an unknown name is logged once and the control's own style used.
// Outside a GUI pass every call does nothing and answers its input unchanged.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "engine/math/Math.h"

namespace engine {

class Texture;

struct GuiRect {
  float x = 0, y = 0, width = 0, height = 0;
  constexpr GuiRect() = default;
  constexpr GuiRect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  bool Contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
  friend constexpr bool operator==(GuiRect a, GuiRect b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
  }
};

class Gui {
public:
  // --- State ----------------------------------------------------------------------------------------------
  static bool enabled();
  static void SetEnabled(bool on);
  static Color color();
  static void SetColor(Color c);
  static Color contentColor();
  static void SetContentColor(Color c);
  static Color backgroundColor();
  static void SetBackgroundColor(Color c);
  // The pointer in GUI units of the current group (or window, area).
  static Vector2 mousePosition();
  // True between the GUI pass's start and end (components' OnGui).
  static bool inPass();

  // --- Controls at a rectangle ------------------------------------------------------------------------------
  static void Label(GuiRect r, const std::string& text, const std::string& style = "");
  static void Box(GuiRect r, const std::string& text = "", const std::string& style = "");
  static bool Button(GuiRect r, const std::string& text, const std::string& style = "");
  static bool Button(GuiRect r, const std::shared_ptr<Texture>& image, const std::string& style = "");
  static void DrawTexture(GuiRect r, const std::shared_ptr<Texture>& texture);
  // Gives the text as edited in this frame.
  static std::string TextField(GuiRect r, const std::string& text, const std::string& style = "");
  static bool Toggle(GuiRect r, bool value, const std::string& text, const std::string& style = "");
  static float HorizontalSlider(GuiRect r, float value, float left, float right);
  static float VerticalSlider(GuiRect r, float value, float top, float bottom);

  // --- Groups, scroll views and windows -----------------------------------------------------------------------
  // Moves the origin to the rectangle's corner and clips to it until EndGroup.
  static void BeginGroup(GuiRect r);
  static void EndGroup();
  // A clipped view at `position` onto content of view's size, scrolled by `scroll`; gives the scroll as the
  // player left it. Content is drawn in the content's own coordinates until EndScrollView.
  static Vector2 BeginScrollView(GuiRect position, Vector2 scroll, GuiRect view);
  static void EndScrollView();
  // A window with its own controls, drawn by `draw` (given the id) over everything that is not a window.
  // Windows keep their order between frames; a window is identified by its id alone.
  static GuiRect Window(int id, GuiRect r, const std::function<void(int)>& draw, const std::string& title = "",
                        const std::string& style = "");
  // Puts the window above the others (from the next time it is drawn if it has not been yet).
  static void BringWindowToFront(int id);
  // Gives the window the keyboard focus (and puts it in front).
  static void FocusWindow(int id);

  // --- Keyboard focus ------------------------------------------------------------------------------------
  // Names the next control, for FocusControl and GetNameOfFocusedControl.
  static void SetNextControlName(const std::string& name);
  static void FocusControl(const std::string& name);
  static std::string GetNameOfFocusedControl();
  // Takes the keyboard focus from every control.
  static void ClearFocus();
};

class GuiLayout {
public:
  struct Option {
    enum class Kind { Width, Height, MinWidth, MaxWidth, MinHeight, MaxHeight, ExpandWidth, ExpandHeight };
    Kind kind;
    float value;
  };
  using Options = std::initializer_list<Option>;
  static Option Width(float w) { return {Option::Kind::Width, w}; }
  static Option Height(float h) { return {Option::Kind::Height, h}; }
  static Option MinWidth(float w) { return {Option::Kind::MinWidth, w}; }
  static Option MaxWidth(float w) { return {Option::Kind::MaxWidth, w}; }
  static Option MinHeight(float h) { return {Option::Kind::MinHeight, h}; }
  static Option MaxHeight(float h) { return {Option::Kind::MaxHeight, h}; }
  static Option ExpandWidth(bool e) { return {Option::Kind::ExpandWidth, e ? 1.0f : 0.0f}; }
  static Option ExpandHeight(bool e) { return {Option::Kind::ExpandHeight, e ? 1.0f : 0.0f}; }

  // A rectangle laid out at the current rectangle, as a vertical group.
  static void BeginArea(GuiRect r, const std::string& style = "");
  static void EndArea();
  static void BeginHorizontal(const std::string& style = "", Options o = {});
  static void EndHorizontal();
  static void BeginVertical(const std::string& style = "", Options o = {});
  static void EndVertical();
  // Takes an equal share of the room the group's other contents leave.
  static void FlexibleSpace();
  static void Space(float units);
  // Reserves room in the layout and gives its rectangle (in the current group's coordinates).
  static GuiRect GetRect(float width, float height, Options o = {});

  static void Label(const std::string& text, Options o = {});
  static void Label(const std::string& text, const std::string& style, Options o = {});
  static void Box(const std::string& text, const std::string& style = "", Options o = {});
  static bool Button(const std::string& text, Options o = {});
  static bool Button(const std::string& text, const std::string& style, Options o = {});
  static bool Button(const std::shared_ptr<Texture>& image, const std::string& style = "", Options o = {});
  static std::string TextField(const std::string& text, Options o = {});
  static bool Toggle(bool value, const std::string& text, Options o = {});
  static float HorizontalSlider(float value, float left, float right, Options o = {});
  static float VerticalSlider(float value, float top, float bottom, Options o = {});
  static Vector2 BeginScrollView(Vector2 scroll, Options o = {});
  static void EndScrollView();
};

}  // namespace engine
