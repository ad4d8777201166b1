/*
 * Edits a UTF-8 string in mValue with a caret held as a byte offset, and mirrors both into the
 * label. While the field is the selected control, Update passes typed text to Insert and then
 * handles the editing keys. Edits change mValue and mCaret first, then rebuild the label, then run
 * onChange, so a handler sees the finished state. Focus is not stored: it is read from UICamera
 * when needed, which is why OnSelect has to redraw the label.
 */
#include "engine/widgets/UITextField.h"

#include "engine/input/Input.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Messages.h"
#include "engine/widgets/UICamera.h"
#include "engine/widgets/UILabel.h"
#include "engine/widgets/UIReflect.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(UITextField)

namespace {
const bool kRegistered = [] {
  Messages::Register<UITextField, UITextField, bool>("OnSelect", &UITextField::OnSelect);
  return true;
}();

constexpr const char* kTypeNames[] = {"Standard", "Password"};
constexpr const char* kValidationNames[] = {"None", "Integer", "Float", "Alphanumeric"};

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Counts the bytes that begin a character, so "é", two bytes long, counts as 1.
size_t CharCount(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s)
    if (!IsContinuation(c)) ++n;
  return n;
}

// One code point from s[i] (i advances); malformed bytes count as one character each.
uint32_t Next(const std::string& s, size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  // The lead byte tells how many bytes follow: 0xE2 matches the 0xE0 pattern and gives 2. A stray
  // continuation byte matches none and gives 0.
  int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 0;
  // Drops the length bits of the lead byte: with two bytes to follow the mask is 0x0F, so 0xE2
  // leaves 2.
  uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
  size_t start = i++;
  for (int k = 0; k < extra && i < s.size() && IsContinuation(static_cast<unsigned char>(s[i])); ++k, ++i)
    cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
  // A sequence cut short yields the replacement character, and i stays at the byte that broke it,
  // so that byte is read next.
  if (extra && i - start != static_cast<size_t>(extra) + 1) return 0xFFFD;
  return cp;
}
}  // namespace

// A disabled field on the selected object does not count as focused, so it takes no typing and
// shows no caret.
UITextField* UITextField::selection() {
  SceneObject* o = UICamera::selectedObject();
  if (!o) return nullptr;
  UITextField* f = o->GetComponent<UITextField>();
  return f && f->isActiveAndEnabled() ? f : nullptr;
}

bool UITextField::isFocused() const { return selection() == this; }

void UITextField::SetValue(std::string v, bool notify) {
  if (characterLimit > 0 && CharCount(v) > static_cast<size_t>(characterLimit)) {
    // Steps over whole characters so the cut cannot split one: with a limit of 2, "aéb" advances i
    // by 1 and then 2 bytes and keeps the first 3. Validation is not applied here.
    size_t i = 0, n = 0;
    while (i < v.size() && n < static_cast<size_t>(characterLimit)) Next(v, i), ++n;
    v.resize(i);
  }
  // Compared before the move below, which gives up v's contents.
  bool changed = v != mValue;
  mValue = std::move(v);
  mCaret = mValue.size();
  UpdateLabel();
  if (changed && notify) Changed();
}

// `before` is the text ahead of the caret, so a minus passes only at the very start. The decimal
// point is checked against the whole value, because one behind the caret also rules out a second.
bool UITextField::Allowed(uint32_t c, const std::string& before) const {
  // Control characters such as tab and newline are refused even when validation is None.
  if (c < 32 || c == 127) return false;
  switch (validation) {
    case UIInputValidation::None: return true;
    case UIInputValidation::Integer: return (c >= '0' && c <= '9') || (c == '-' && before.empty());
    case UIInputValidation::Float:
      return (c >= '0' && c <= '9') || (c == '-' && before.empty()) || (c == '.' && mValue.find('.') == std::string::npos);
    case UIInputValidation::Alphanumeric:
      return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  }
  return true;
}

// Takes the text one character at a time: a refused one is skipped, while reaching the limit ends
// the loop. With Integer validation, "1a2" typed into an empty field leaves "12". onChange runs
// once for the whole text.
void UITextField::Insert(const std::string& text) {
  bool changed = false;
  for (size_t i = 0; i < text.size();) {
    size_t start = i;
    uint32_t c = Next(text, i);
    if (characterLimit > 0 && CharCount(mValue) >= static_cast<size_t>(characterLimit)) break;
    // The prefix is taken afresh each turn because mCaret moves: of "--5", the second minus
    // already has one before it and is dropped.
    if (!Allowed(c, mValue.substr(0, mCaret))) continue;
    mValue.insert(mCaret, text, start, i - start);
    mCaret += i - start;
    changed = true;
  }
  if (changed) {
    UpdateLabel();
    Changed();
  }
}

// The previous sCurrent is put back afterwards, so a handler that changes another field still
// finds its own field in current() when that inner call returns.
void UITextField::Changed() {
  UITextField* before = sCurrent;
  sCurrent = this;
  UIDelegates::Execute(onChange, &gameObject());
  sCurrent = before;
}

void UITextField::Submit() {
  UITextField* before = sCurrent;
  sCurrent = this;
  UIDelegates::Execute(onSubmit, &gameObject());
  sCurrent = before;
}

// The argument is not needed, since UpdateLabel asks for the focus itself.
void UITextField::OnSelect(bool) { UpdateLabel(); }

void UITextField::UpdateLabel() {
  UILabel* l = label.Get();
  if (!l) return;
  const bool focused = isFocused();
  if (mValue.empty() && !focused) {
    l->SetText(defaultText);
    return;
  }
  std::string shown;
  size_t caretShown = 0;
  if (inputType == UIInputType::Password) {
    shown.assign(CharCount(mValue), '*');
    // Each star is one byte, so the caret's byte offset becomes a character count: in "éa" a caret
    // at byte 2 goes after the first star.
    caretShown = CharCount(mValue.substr(0, mCaret));
  } else {
    shown = mValue;
    caretShown = mCaret;
  }
  // The caret bar goes into the displayed copy, so value() does not contain it.
  if (focused) shown.insert(caretShown, "|");
  l->SetText(shown);
}

void UITextField::Start() {
  // Typed text is shown as typed: brackets are not markup here.
  if (UILabel* l = label.Get()) l->SetSupportEncoding(false);
  mCaret = mValue.size();
  UpdateLabel();
}

void UITextField::OnDisable() {
  // Compares the object directly because isFocused() is false once the field is no longer active
  // and enabled.
  if (UICamera::selectedObject() == &gameObject()) UICamera::SetSelectedObject(nullptr);
}

void UITextField::Update() {
  if (!isFocused() || !UICamera::inputEnabled()) return;
  bool changed = false, moved = false;
  if (!UICamera::inputText().empty()) Insert(UICamera::inputText());
  if (Input::GetKeyDown(KeyCode::Backspace) && mCaret > 0) {
    // Walks back to the byte that begins the character: in "aé" with the caret at 3, p goes from 2
    // to 1 and two bytes are erased.
    size_t p = mCaret - 1;
    while (p > 0 && IsContinuation(static_cast<unsigned char>(mValue[p]))) --p;
    mValue.erase(p, mCaret - p);
    mCaret = p;
    changed = true;
  }
  if (Input::GetKeyDown(KeyCode::Delete) && mCaret < mValue.size()) {
    size_t e = mCaret;
    Next(mValue, e);
    mValue.erase(mCaret, e - mCaret);
    changed = true;
  }
  if (Input::GetKeyDown(KeyCode::LeftArrow) && mCaret > 0) {
    --mCaret;
    while (mCaret > 0 && IsContinuation(static_cast<unsigned char>(mValue[mCaret]))) --mCaret;
    moved = true;
  }
  if (Input::GetKeyDown(KeyCode::RightArrow) && mCaret < mValue.size()) {
    Next(mValue, mCaret);
    moved = true;
  }
  if (Input::GetKeyDown(KeyCode::Home)) mCaret = 0, moved = true;
  if (Input::GetKeyDown(KeyCode::End)) mCaret = mValue.size(), moved = true;
  // Insert has already redrawn and notified for typed text; these flags cover the keys alone, so
  // Backspace and Delete in one frame give a single onChange.
  if (changed || moved) UpdateLabel();
  if (changed) Changed();
  if (Input::GetKeyDown(KeyCode::Return) || Input::GetKeyDown(KeyCode::KeypadEnter)) {
    Submit();
    // An onSubmit handler may have selected another control, and that choice is kept.
    if (isFocused()) UICamera::SetSelectedObject(nullptr);
    UpdateLabel();
  } else if (Input::GetKeyDown(KeyCode::Escape)) {
    UICamera::SetSelectedObject(nullptr);
    UpdateLabel();
  }
}

void UITextField::Reflect(FieldVisitor& v) {
  Visit(v, "label", label);
  std::string value = mValue;
  Visit(v, "value", value);
  Visit(v, "defaultText", defaultText);
  Visit(v, "characterLimit", characterLimit);
  VisitEnumName(v, "inputType", inputType, kTypeNames);
  VisitEnumName(v, "validation", validation, kValidationNames);
  Visit(v, "onSubmit", onSubmit);
  Visit(v, "onChange", onChange);
  // A loaded value is stored without onChange, and the caret is reset because the old offset may
  // not fit the new text.
  if (v.IsReading()) {
    mValue = value;
    mCaret = mValue.size();
  }
}

}  // namespace engine
