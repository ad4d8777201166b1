/*
 * Keeps the looks that GUI controls are drawn with, keyed by style name in one process-wide skin.
 * On construction Reset builds a set of styles in code, then LoadFromJson lays the entries of the
 * gui/Skin resource over them, each starting as a copy of a style already present. Reflect turns
 * one such entry into field values. Style answers lookups by falling back from the asked name to
 * the control's kind and then to "label", so a caller gets a style whatever name it passes.
 */
#include "engine/gui/GuiSkin.h"

#include <nlohmann/json.hpp>

#include "engine/io/Log.h"
#include "engine/io/Resources.h"
#include "engine/scene/JsonFields.h"

namespace engine {

namespace {
// Indexed by the GuiAlignment value, so the order must match the enum: LowerLeft is 6 in both.
constexpr const char* kAlignmentNames[] = {"UpperLeft",  "UpperCenter",  "UpperRight", "MiddleLeft", "MiddleCenter",
                                           "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight"};
}  // namespace

void GuiStyle::Reflect(FieldVisitor& v) {
  Visit(v, "background", background);
  Visit(v, "hoverBackground", hoverBackground);
  Visit(v, "activeBackground", activeBackground);
  Visit(v, "text", text);
  Visit(v, "border", border);
  Visit(v, "borderSize", borderSize);
  Visit(v, "rounding", rounding);
  Visit(v, "padding", padding);
  Visit(v, "fontSize", fontSize);
  // The alignment travels as text. When reading, a string that comes back different is looked up
  // in the table; one that matches nothing leaves the alignment inherited from the base.
  std::string align = kAlignmentNames[static_cast<int>(alignment)];
  const std::string before = align;
  Visit(v, "alignment", align);
  if (v.IsReading() && align != before) {
    bool found = false;
    for (int i = 0; i < 9; ++i)
      if (align == kAlignmentNames[i]) alignment = static_cast<GuiAlignment>(i), found = true;
    if (!found) Log::Warning("GUI style '" + name + "': unknown alignment \"" + align + "\"");
  }
  Visit(v, "stretchWidth", stretchWidth);
  Visit(v, "stretchHeight", stretchHeight);
  Visit(v, "wordWrap", wordWrap);
}

GuiSkin::GuiSkin() { Reset(); }

void GuiSkin::Reset() {
  mStyles.clear();
  mWarned.clear();
  // The built-in look: dark blue panels, light text, a blue accent, as the rest of the game's UI.
  const Color panel{0.10f, 0.12f, 0.19f, 0.94f}, frame{0.18f, 0.21f, 0.31f, 1}, accent{0.33f, 0.52f, 0.86f, 1};
  GuiStyle label;
  label.name = "label";
  label.stretchWidth = true;
  label.padding = {2, 2};
  mStyles["label"] = label;

  GuiStyle button;
  button.name = "button";
  button.background = {0.24f, 0.32f, 0.50f, 1};
  button.hoverBackground = {0.33f, 0.45f, 0.70f, 1};
  button.activeBackground = {0.18f, 0.26f, 0.44f, 1};
  button.border = {0.45f, 0.58f, 0.85f, 1};
  button.borderSize = 1;
  button.rounding = 4;
  button.padding = {8, 5};
  button.alignment = GuiAlignment::MiddleCenter;
  button.stretchWidth = true;
  mStyles["button"] = button;

  GuiStyle box;
  box.name = "box";
  box.background = panel;
  box.border = {0.35f, 0.45f, 0.70f, 1};
  box.borderSize = 1;
  box.rounding = 3;
  box.alignment = GuiAlignment::UpperCenter;
  box.stretchWidth = true;
  mStyles["box"] = box;

  GuiStyle field;
  field.name = "textfield";
  field.background = frame;
  field.hoverBackground = {0.22f, 0.26f, 0.38f, 1};
  field.activeBackground = {0.24f, 0.28f, 0.42f, 1};
  field.border = {0.40f, 0.48f, 0.66f, 1};
  field.borderSize = 1;
  field.rounding = 2;
  field.padding = {4, 3};
  field.stretchWidth = true;
  mStyles["textfield"] = field;

  // Copies, so a change to the text field's look above carries over to the toggle and the slider.
  GuiStyle toggle = field;
  toggle.name = "toggle";
  toggle.stretchWidth = false;
  mStyles["toggle"] = toggle;

  GuiStyle slider = field;
  slider.name = "slider";
  slider.activeBackground = accent;
  mStyles["slider"] = slider;

  GuiStyle window = box;
  window.name = "window";
  window.padding = {8, 8};
  mStyles["window"] = window;

  GuiStyle scroll;
  scroll.name = "scrollview";
  scroll.stretchWidth = true;
  scroll.stretchHeight = true;
  scroll.padding = {0, 0};
  mStyles["scrollview"] = scroll;

  // Comes last because its entries copy from the styles above and may replace them. Text that is
  // not a skin description changes nothing, and the look built in code stands.
  if (auto text = Resources::LoadText("gui/Skin")) LoadFromJson(*text, "gui/Skin.json");
}

GuiSkin& GuiSkin::Get() {
  static GuiSkin skin;
  return skin;
}

const GuiStyle& GuiSkin::Style(const std::string& name, const std::string& kind) const {
  if (!name.empty()) {
    if (auto it = mStyles.find(name); it != mStyles.end()) return it->second;
    // operator[] enters the name as false at first sight, which is why the map is mutable. Reset
    // empties it, so a name can then be reported again.
    if (!mWarned[name]) {
      mWarned[name] = true;
      Log::Warning("GUI style '" + name + "' is not in the skin; drawing with '" + kind + "'.");
    }
  }
  auto it = mStyles.find(kind);
  return it != mStyles.end() ? it->second : mStyles.at("label");
}

bool GuiSkin::LoadFromJson(const std::string& text, const std::string& label) {
  // With exceptions off, a syntax error yields a discarded value, which is no object and so ends
  // in the error below.
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (!doc.is_object() || !doc.contains("styles") || !doc["styles"].is_array()) {
    Log::Error("GUI skin " + label + ": expected {\"styles\": [ ... ]}");
    return false;
  }
  if (auto f = doc.find("fontSize"); f != doc.end() && f->is_number()) fontSize = f->get<float>();
  for (const auto& s : doc["styles"]) {
    if (!s.is_object() || !s.contains("name") || !s["name"].is_string()) {
      Log::Warning("GUI skin " + label + ": a style has no name; skipped");
      continue;
    }
    std::string name = s["name"].get<std::string>();
    std::string base = s.contains("base") && s["base"].is_string() ? s["base"].get<std::string>() : "box";
    // Entries are taken in array order, so a base must be built in or come earlier; otherwise
    // "box" is copied. An entry "button" without a base therefore restarts from "box", while
    // "base": "button" adjusts the existing button.
    GuiStyle st = mStyles.count(base) ? mStyles.at(base) : mStyles.at("box");
    st.name = name;
    JsonFieldReader reader(s, label + ": style '" + name + "'");
    st.Reflect(reader);
    // Reflect does not visit these two keys, so they are named here to keep them out of the
    // unknown-key report.
    reader.ReportUnknownKeys({"name", "base"});
    mStyles[name] = st;
  }
  return true;
}

}  // namespace engine
