// A text field: a label that shows `value` and, while the field has the focus (it is the selected control),
// takes typed text (UICamera::inputText), Backspace, Delete, the arrow keys, Home and End. Return submits
// (onSubmit, then the focus goes); Escape drops the focus. Every change of the value runs onChange.
// Empty and unfocused, the label shows defaultText instead. Validation filters what may be typed.
#pragma once

#include <string>

#include "engine/input/KeyCode.h"
#include "engine/scene/Component.h"
#include "engine/widgets/UIDelegate.h"

namespace engine {

class UILabel;

enum class UIInputType { Standard, Password };
enum class UIInputValidation { None, Integer, Float, Alphanumeric };

class UITextField final : public Component {
  ENGINE_COMPONENT(UITextField)
  UITextField() = default;
  UITextField(const UITextField&) = default;

  Ref<UILabel> label;
  std::string defaultText;
  int characterLimit = 0;  // 0: none (characters, not bytes)
  UIInputType inputType = UIInputType::Standard;
  UIInputValidation validation = UIInputValidation::None;
  UIDelegateList onSubmit, onChange;

  const std::string& value() const { return mValue; }
  // Sets the value (cut to the limit), moves the caret to its end and runs onChange when it changed.
  void SetValue(std::string v, bool notify = true);
  // Types text at the caret, as if the player had (validation and limit apply).
  void Insert(const std::string& text);
  void Submit();
  bool isFocused() const;
  size_t caret() const { return mCaret; }

  // The focused field, or null. A field has the focus while it is the UI's selected control.
  static UITextField* selection();
  // The field whose onSubmit or onChange is running.
  static UITextField* current() { return sCurrent; }

  void OnSelect(bool selected);
  void Reflect(FieldVisitor& v) override;
  void Start() override;
  void OnDisable() override;
  void Update() override;

private:
  void UpdateLabel();
  bool Allowed(uint32_t codepoint, const std::string& before) const;
  void Changed();

  std::string mValue;
  size_t mCaret = 0;  // byte offset, on a character boundary
  static inline UITextField* sCurrent = nullptr;
};

}  // namespace engine
