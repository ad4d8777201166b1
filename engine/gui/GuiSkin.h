// GUI styles by name: how a control of that style looks (background by state, text colour, border, padding,
// text alignment and size) and whether it stretches in layouts. The skin holds the built-in styles of each
// kind of control ("label", "button", "box", "textfield", "toggle", "slider", "window", "scrollview") and the
// named ones a game adds in data/gui/Skin.json:
//
//   { "styles": [ { "name": "boxBG", "base": "box", "background": [0.1, 0.12, 0.2, 0.9], "rounding": 4 } ] }
//
// A style starts as a copy of its base (the kind's style by default) and overrides what it names.
#pragma once

#include <map>
#include <string>

#include "engine/math/Math.h"
#include "engine/reflect/Reflect.h"

namespace engine {

enum class GuiAlignment { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

struct GuiStyle {
  std::string name;
  Color background{0, 0, 0, 0};
  Color hoverBackground{0, 0, 0, 0};
  Color activeBackground{0, 0, 0, 0};
  Color text{1, 1, 1, 1};
  Color border{0, 0, 0, 0};
  float borderSize = 0;
  float rounding = 0;
  Vector2 padding{4, 3};
  float fontSize = 0;  // 0: the skin's font size
  GuiAlignment alignment = GuiAlignment::MiddleLeft;
  bool stretchWidth = false, stretchHeight = false;
  bool wordWrap = false;
  void Reflect(FieldVisitor& v);
};

class GuiSkin {
public:
  // The skin in use; data/gui/Skin.json is read the first time, when it exists.
  static GuiSkin& Get();

  // The style of that name; an empty name gives `kind`. An unknown name is logged once and gives `kind`.
  const GuiStyle& Style(const std::string& name, const std::string& kind) const;
  bool Has(const std::string& name) const { return mStyles.count(name) != 0; }
  void Set(GuiStyle s) { mStyles[s.name] = std::move(s); }
  // Reads styles from a skin description; false (logged) when it is not one. Styles it names are replaced.
  bool LoadFromJson(const std::string& text, const std::string& label);
  // Back to the built-in styles only.
  void Reset();

  float fontSize = 17;

private:
  GuiSkin();
  std::map<std::string, GuiStyle> mStyles;
  mutable std::map<std::string, bool> mWarned;
};

}  // namespace engine
