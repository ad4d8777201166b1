// The GUI calls on Dear ImGui. Controls are ImGui items placed at absolute screen positions; the look comes
// from the skin and is drawn here. Layout groups size their contents from the previous frame's measurements
// (an immediate-mode GUI draws each control once, so a flexible space cannot know this frame what follows it);
// the first frame of a new layout may place things slightly off, the second is right.
#include "engine/gui/Gui.h"

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <set>
#include <unordered_map>
#include <vector>

#include "engine/gui/GuiSkin.h"
#include "engine/gui/GuiSystem.h"
#include "engine/io/Log.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {

// Gap that Place adds after each element. Sums of element sizes therefore carry one gap too many,
// which Extra and BeginGroupLayout take off again.
constexpr float kSpacing = 4;

// One open Begin of the GUI pass. Each scope has its own entry in State::counters, so the two
// stacks are pushed and popped together.
struct Scope {
  enum class Kind { Root, Window, Group, Area, Scroll } kind;
  ImVec2 origin;  // screen position of this scope's (0, 0)
  size_t layouts; // layout stack size when the scope began
  // Set when the scope pushed a clip rectangle, which has to be popped as the scope closes.
  bool clipped;
};

// A row or column being filled. Along its direction, cursor is the running offset, fixed sums
// natural sizes and gaps, and flex counts the elements that want spare room; crossNatural is the
// largest natural size across it.
struct Layout {
  bool horizontal = false;
  ImVec2 pos, size;
  float cursor = 0, crossNatural = 0, fixed = 0, flex = 0;
  // Taken from the previous frame's Measure for the same id. Both stay 0 for a layout not seen
  // before, so nothing stretches along its direction in that frame.
  float lastFixed = 0, lastFlex = 0;
  ImGuiID id = 0;
};

// What a layout's contents needed when it last closed. PopLayout writes it, and PushLayout and
// BeginGroupLayout read it one frame later.
struct Measure {
  float fixed = 0, flex = 0, cross = 0;
};

// Everything the GUI remembers. The scopes, layouts, counters and names are rebuilt in each pass,
// while the measures, texts and scroll positions have to outlive it because the next frame is
// compared with them.
struct State {
  GuiSystem* system = nullptr;
  bool inPass = false;
  bool enabled = true;
  Color color = Color::white(), content = Color::white(), background = Color::white();
  std::vector<Scope> scopes;
  std::vector<Layout> layouts;
  // The next control number of each open scope, innermost last.
  std::vector<int> counters;
  std::unordered_map<ImGuiID, Measure> measures;
  // nextName waits for the next control that takes an id. NextId moves it to namedNow, and Named
  // then ties it to the widget.
  std::string nextName, namedNow;
  std::unordered_map<ImGuiID, std::string> names;  // by the widget's own id
  // Name of the control that is to get the keyboard; kept until NextId meets a control of that
  // name or ClearFocus drops it.
  std::string focusRequest;
  std::set<int> frontRequests, focusRequests;
  // lastText is what each field returned last. pendingText holds a caller's replacement until the
  // edit callback puts it into the field being edited.
  std::unordered_map<ImGuiID, std::string> lastText, pendingText;
  // What each scroll view returned last, so that ResolveScroll can tell a caller's change from the
  // player's.
  std::unordered_map<ImGuiID, Vector2> lastScroll;
  bool warnedUnbalanced = false;
};

State& S() {
  static State s;
  return s;
}

// Scopes exist only between BeginFrame and EndFrame, so code that reads scopes.back() has to pass
// this test first.
bool Active() { return S().inPass && ImGui::GetCurrentContext(); }

ImU32 ToU32(Color c) {
  return ImGui::ColorConvertFloat4ToU32({Mathf::Clamp01(c.r), Mathf::Clamp01(c.g), Mathf::Clamp01(c.b), Mathf::Clamp01(c.a)});
}

// Halves the alpha while the GUI is disabled: 0.8 becomes 0.4. This is for shapes drawn here;
// ImGui fades its own widgets inside BeginDisabled.
Color Faded(Color c) {
  if (!S().enabled) c.a *= 0.5f;
  return c;
}

// From the current scope's coordinates to the screen: with the origin at (100, 50), the point (10,
// 5) lands on (110, 55).
ImVec2 ToScreen(float x, float y) {
  const ImVec2& o = S().scopes.back().origin;
  return {o.x + x, o.y + y};
}

// The inverse of ToScreen for a position. Layouts place in screen coordinates, but the Gui
// controls they call expect the scope's and convert back themselves.
GuiRect FromScreen(ImVec2 a, ImVec2 size) {
  const ImVec2& o = S().scopes.back().origin;
  return {a.x - o.x, a.y - o.y, size.x, size.y};
}

// A new id for the next control of the current scope; the scope's structure keeps it stable across frames.
ImGuiID NextId() {
  // The number is used up by every call, so a control has to call this in each frame, even when it
  // then draws nothing, or the ids of those after it shift.
  int n = S().counters.back()++;
  ImGuiID id = ImGui::GetCurrentWindow()->GetID(n);
  // A name that the previous control did not claim must not pass to this one.
  S().namedNow.clear();
  if (!S().nextName.empty()) {
    S().namedNow = S().nextName;
    if (S().focusRequest == S().nextName) {
      // ImGui gives the keyboard to the next item submitted, so NextId has to run before the
      // widget it is for.
      ImGui::SetKeyboardFocusHere();
      S().focusRequest.clear();
    }
    S().nextName.clear();
  }
  return id;
}

// The control being drawn has its widget id: remember it under the name given to it, if any.
void Named(ImGuiID widget) {
  if (S().namedNow.empty()) return;
  S().names[widget] = S().namedNow;
  S().namedNow.clear();
}

// A style size of 0 or less means the current ImGui font size.
float FontSize(const GuiStyle& st) { return st.fontSize > 0 ? st.fontSize : ImGui::GetFontSize(); }

ImVec2 TextSize(const GuiStyle& st, const std::string& text, float wrap = 0) {
  return ImGui::GetFont()->CalcTextSizeA(FontSize(st), FLT_MAX, wrap, text.c_str(), text.c_str() + text.size());
}

// The state is 0 for idle, 1 for hovered and 2 for held, as ButtonBehaviour sets it. A held
// control whose style has no visible active background falls back to the hover one, then to the
// plain one.
void DrawFrame(const GuiStyle& st, ImVec2 a, ImVec2 b, int state) {
  Color bg = st.background;
  if (state == 2 && st.activeBackground.a > 0) bg = st.activeBackground;
  else if (state >= 1 && st.hoverBackground.a > 0) bg = st.hoverBackground;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  if (bg.a > 0) dl->AddRectFilled(a, b, ToU32(Faded(bg * S().background * S().color)), st.rounding);
  if (st.borderSize > 0 && st.border.a > 0)
    dl->AddRect(a, b, ToU32(Faded(st.border * S().background * S().color)), st.rounding, 0, st.borderSize);
}

void DrawText(const GuiStyle& st, ImVec2 a, ImVec2 b, const std::string& text) {
  if (text.empty()) return;
  float size = FontSize(st);
  ImVec2 inner0{a.x + st.padding.x, a.y + st.padding.y}, inner1{b.x - st.padding.x, b.y - st.padding.y};
  // At least 1, because a wrap width of 0 would turn wrapping off in a rectangle narrower than its
  // padding.
  float wrap = st.wordWrap ? std::max(inner1.x - inner0.x, 1.0f) : 0.0f;
  ImVec2 ts = TextSize(st, text, wrap);
  // The alignment is read as a cell of a 3 by 3 grid, row times 3 plus column: 5 gives column 2
  // and row 1, right and middle. The enum's order has to keep to this.
  int al = static_cast<int>(st.alignment);
  int hx = al % 3, vy = al / 3;
  // Centred between 10 and 110, a text 40 wide starts at (10 + 110 - 40) / 2 = 40.
  float x = hx == 0 ? inner0.x : hx == 1 ? (inner0.x + inner1.x - ts.x) * 0.5f : inner1.x - ts.x;
  float y = vy == 0 ? inner0.y : vy == 1 ? (inner0.y + inner1.y - ts.y) * 0.5f : inner1.y - ts.y;
  // Clipped to the whole rectangle and not to the padded one, so long text may run into the
  // padding but not out of the control.
  ImVec4 clip{a.x, a.y, b.x, b.y};
  ImGui::GetWindowDrawList()->AddText(ImGui::GetFont(), size, {x, y}, ToU32(Faded(st.text * S().content * S().color)),
                                      text.c_str(), text.c_str() + text.size(), wrap, &clip);
}

// Marks the rectangle as used, so scroll views and windows know their content's extent.
void Extent(ImVec2 a, ImVec2 size) {
  // Shapes added to a draw list do not count as content for ImGui; the Dummy item does. Empty
  // rectangles are left out.
  if (size.x <= 0 || size.y <= 0) return;
  ImGui::SetCursorScreenPos(a);
  ImGui::Dummy(size);
}

// --- Layout ------------------------------------------------------------------------------------------------

struct Resolved {
  // The natural size, which a layout counts as needed. The expand flags ask for more than that,
  // and maxW and maxH cap the result.
  float w, h;
  bool expandW, expandH;
  float maxW = FLT_MAX, maxH = FLT_MAX;
};

// Options are applied in the order given, so a later one can override an earlier one. The style's
// stretch flags are the starting point.
Resolved Resolve(float w, float h, bool stretchW, bool stretchH, GuiLayout::Options opts) {
  Resolved r{w, h, stretchW, stretchH};
  for (const GuiLayout::Option& o : opts) {
    using K = GuiLayout::Option::Kind;
    switch (o.kind) {
      // A fixed width is also its own cap: after Width 80, a later ExpandWidth turns the flag on
      // again, but Place still gives 80.
      case K::Width: r.w = o.value, r.expandW = false, r.maxW = o.value; break;
      case K::Height: r.h = o.value, r.expandH = false, r.maxH = o.value; break;
      case K::MinWidth: r.w = std::max(r.w, o.value); break;
      case K::MinHeight: r.h = std::max(r.h, o.value); break;
      case K::MaxWidth: r.maxW = o.value, r.w = std::min(r.w, o.value); break;
      case K::MaxHeight: r.maxH = o.value, r.h = std::min(r.h, o.value); break;
      case K::ExpandWidth: r.expandW = o.value != 0; break;
      case K::ExpandHeight: r.expandH = o.value != 0; break;
    }
  }
  return r;
}

// What each flexible element of the layout gets beyond its own size, from last frame's contents (their
// sizes and the gaps between them; the gap after the last one takes no room).
float Extra(const Layout& L) {
  // Nothing flexible was counted last frame, or there was no last frame; this also keeps the
  // division below from dividing by zero.
  if (L.lastFlex <= 0) return 0;
  const float avail = L.horizontal ? L.size.x : L.size.y;
  // A row 300 wide held two 80 wide buttons and one flexible space: lastFixed is 2 x 84 = 168,
  // used is 164, and the space gets 136.
  const float used = L.lastFixed > 0 ? L.lastFixed - kSpacing : 0;
  // Contents longer than the layout leave nothing to share, and elements keep their natural size.
  return std::max(0.0f, (avail - used) / L.lastFlex);
}

// Room in the current layout, as a screen rectangle (min, size).
std::pair<ImVec2, ImVec2> Place(const Resolved& r) {
  // A reference into the layouts vector, valid until the next push or pop.
  Layout& L = S().layouts.back();
  const float extra = Extra(L);
  ImVec2 pos, size;
  if (L.horizontal) {
    size.x = std::min(r.w + (r.expandW ? extra : 0), r.maxW);
    // Across the row there is nothing to share: an expanding element takes the row's full height,
    // or its own if that is larger, up to its cap.
    size.y = r.expandH ? std::min(std::max(L.size.y, r.h), r.maxH) : r.h;
    pos = {L.pos.x + L.cursor, L.pos.y};
    // Counts the natural width, not the stretched one. Otherwise this frame's stretch would look
    // like needed room next frame and the spare room would vanish.
    L.fixed += r.w + kSpacing;
    if (r.expandW) L.flex += 1;
    L.crossNatural = std::max(L.crossNatural, r.h);
    // The cursor moves by the size really given, so the next element starts after the stretched
    // one.
    L.cursor += size.x + kSpacing;
  } else {
    size.y = std::min(r.h + (r.expandH ? extra : 0), r.maxH);
    // The same as the row with the axes swapped: width is now the direction across, which an
    // expanding element fills.
    size.x = r.expandW ? std::min(std::max(L.size.x, r.w), r.maxW) : r.w;
    pos = {L.pos.x, L.pos.y + L.cursor};
    L.fixed += r.h + kSpacing;
    if (r.expandH) L.flex += 1;
    L.crossNatural = std::max(L.crossNatural, r.w);
    L.cursor += size.y + kSpacing;
  }
  return {pos, size};
}

// Opens a layout over the given screen rectangle and recalls what its contents needed last frame.
// The id has to be the same in each frame for that lookup to succeed.
void PushLayout(bool horizontal, ImVec2 pos, ImVec2 size, ImGuiID id) {
  Layout L;
  L.horizontal = horizontal;
  L.pos = pos;
  L.size = size;
  L.id = id;
  auto it = S().measures.find(id);
  if (it != S().measures.end()) L.lastFixed = it->second.fixed, L.lastFlex = it->second.flex;
  S().layouts.push_back(L);
}

void PopLayout() {
  // A copy, since pop_back destroys the original before its totals are stored.
  Layout L = S().layouts.back();
  S().layouts.pop_back();
  S().measures[L.id] = {L.fixed, L.flex, L.crossNatural};
}

// Outside the GUI pass this is silently false; inside it, a missing layout is logged. Callers then
// return their input or an empty result unchanged.
bool NeedLayout(const char* what) {
  if (!Active()) return false;
  if (S().layouts.empty()) {
    Log::Error(std::string("GuiLayout::") + what + " outside any layout.");
    return false;
  }
  return true;
}

// Opens a row or column inside the current layout. Its size has to be known before its contents
// are drawn, so the natural size comes from the last frame's Measure under the same id.
void BeginGroupLayout(bool horizontal, const std::string& style, GuiLayout::Options opts) {
  ImGuiID id = NextId();
  Measure m;
  if (auto it = S().measures.find(id); it != S().measures.end()) m = it->second;
  const GuiStyle* st = style.empty() ? nullptr : &GuiSkin::Get().Style(style, "box");
  ImVec2 pad = st ? ImVec2{st->padding.x, st->padding.y} : ImVec2{0, 0};
  // Two 80 wide buttons in a row measured 168 with their gaps; less the last gap that is 164, and
  // with a padding of 6 the group is 176 wide.
  float mainNat = std::max(0.0f, m.fixed - kSpacing), crossNat = m.cross;
  float natW = (horizontal ? mainNat : crossNat) + pad.x * 2, natH = (horizontal ? crossNat : mainNat) + pad.y * 2;
  // Rows fill their column's width; columns share a row's width.
  bool parentHorizontal = S().layouts.back().horizontal;
  // By default a row in a column and a column in a row expand in width, while a row in a row keeps
  // its natural width. Height expands only by option.
  Resolved r = Resolve(natW, natH, parentHorizontal ? !horizontal : horizontal, false, opts);
  // Set after the options have been read. A Width or MaxWidth still holds, because Place cuts the
  // result to maxW.
  if (!parentHorizontal && !horizontal) r.expandW = true;
  auto [pos, size] = Place(r);
  // Drawn before the contents, so that it lies beneath them.
  if (st) DrawFrame(*st, pos, {pos.x + size.x, pos.y + size.y}, 0);
  PushLayout(horizontal, {pos.x + pad.x, pos.y + pad.y}, {size.x - pad.x * 2, size.y - pad.y * 2}, id);
}

void EndGroupLayout(bool horizontal, const char* what) {
  // The first test keeps a group from closing a layout opened before the current scope began; the
  // second catches a row ended as a column. A mismatch leaves the layout open for PopScope or
  // EndFrame to close.
  if (S().layouts.size() <= S().scopes.back().layouts || S().layouts.back().horizontal != horizontal) {
    Log::Error(std::string("GuiLayout::") + what + " without a matching Begin.");
    return;
  }
  PopLayout();
}

}  // namespace

// --- Frame (called by GuiSystem) ----------------------------------------------------------------------------

namespace gui_detail {

// A new GUI context: nothing measured or remembered under the old one's ids applies.
void Reset() {
  // Replaces the whole state, so the error about unbalanced calls may be logged once more too.
  State& s = S();
  s = State();
}

// Starts a pass with the tints, the enabled flag and the stacks at their defaults, then opens a
// bare window over the whole display for controls that are in no other window. The remembered
// measures, texts and scroll positions are kept.
void BeginFrame(GuiSystem& system) {
  State& s = S();
  s.system = &system;
  s.inPass = true;
  s.enabled = true;
  s.color = s.content = s.background = Color::white();
  s.scopes.clear();
  s.layouts.clear();
  // The one counter belongs to the root scope pushed below.
  s.counters.assign(1, 0);
  s.names.clear();
  ImVec2 display = ImGui::GetIO().DisplaySize;
  ImGui::SetNextWindowPos({0, 0});
  ImGui::SetNextWindowSize(display);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  ImGui::Begin("##GuiRoot", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoFocusOnAppearing |
                   ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoScrollWithMouse);
  // ImGui reads these two while beginning the window; popped here, they do not reach windows
  // opened inside it.
  ImGui::PopStyleVar(2);
  // Records 0 layouts, so the scope has to be pushed before the root layout.
  s.scopes.push_back({Scope::Kind::Root, {0, 0}, 0, false});
  PushLayout(false, {0, 0}, display, ImGui::GetID("##RootLayout"));
}

// Closes whatever the pass left open and ends the root window. Closing the layouts also stores
// their measures for the next frame.
void EndFrame() {
  State& s = S();
  if (s.scopes.size() > 1 || s.layouts.size() > 1) {
    if (!s.warnedUnbalanced) {
      s.warnedUnbalanced = true;
      Log::Error("GUI: a group, area, window, layout or scroll view was begun in the GUI pass and not ended.");
    }
    // Innermost first, and in each scope the layouts, then the clip rectangle, then the ImGui
    // window, because the clip rectangle was pushed inside that window. The root scope stays for
    // the end.
    while (s.scopes.size() > 1) {
      Scope sc = s.scopes.back();
      while (s.layouts.size() > sc.layouts) PopLayout();
      if (sc.clipped) ImGui::PopClipRect();
      if (sc.kind == Scope::Kind::Scroll) ImGui::EndChild();
      if (sc.kind == Scope::Kind::Window) ImGui::End();
      s.scopes.pop_back();
      s.counters.pop_back();
    }
  }
  while (s.layouts.size() > 0) PopLayout();
  ImGui::End();
  s.scopes.clear();
  s.inPass = false;
  // A front request lasts for one pass; focus requests are kept until their window is drawn.
  s.frontRequests.clear();
}

}  // namespace gui_detail

// --- State --------------------------------------------------------------------------------------------------

bool Gui::enabled() { return S().enabled; }
// Affects the controls drawn after it, until the next BeginFrame sets it back to true. The three
// tints below work the same way.
void Gui::SetEnabled(bool on) { S().enabled = on; }
Color Gui::color() { return S().color; }
void Gui::SetColor(Color c) { S().color = c; }
Color Gui::contentColor() { return S().content; }
void Gui::SetContentColor(Color c) { S().content = c; }
Color Gui::backgroundColor() { return S().background; }
void Gui::SetBackgroundColor(Color c) { S().background = c; }
bool Gui::inPass() { return Active(); }

Vector2 Gui::mousePosition() {
  if (!Active()) return {};
  ImVec2 m = ImGui::GetIO().MousePos;
  // Relative to the current scope: a mouse at (110, 55) in a group that starts at (100, 50) gives
  // (10, 5).
  const ImVec2& o = S().scopes.back().origin;
  return {m.x - o.x, m.y - o.y};
}

// --- Controls at a rectangle ----------------------------------------------------------------------------------

void Gui::Label(GuiRect r, const std::string& text, const std::string& style) {
  if (!Active()) return;
  const GuiStyle& st = GuiSkin::Get().Style(style, "label");
  ImVec2 a = ToScreen(r.x, r.y), b{a.x + r.width, a.y + r.height};
  DrawFrame(st, a, b, 0);
  DrawText(st, a, b, text);
  // A label takes no id, so adding or removing one leaves the ids of the controls after it alone.
  Extent(a, {r.width, r.height});
}

void Gui::Box(GuiRect r, const std::string& text, const std::string& style) {
  if (!Active()) return;
  const GuiStyle& st = GuiSkin::Get().Style(style, "box");
  ImVec2 a = ToScreen(r.x, r.y), b{a.x + r.width, a.y + r.height};
  DrawFrame(st, a, b, 0);
  DrawText(st, a, b, text);
  Extent(a, {r.width, r.height});
}

namespace {
// The behaviour of a button at a screen rectangle: true when clicked.
bool ButtonBehaviour(ImVec2 a, ImVec2 size, int& state) {
  state = 0;
  // Taken before the size test, so a button without a size still uses its number and later
  // controls keep theirs. ImGui does not accept an invisible button of size zero.
  ImGuiID id = NextId();
  if (size.x <= 0 || size.y <= 0) return false;
  ImGui::SetCursorScreenPos(a);
  // All buttons share one ImGui label; this pushed id is what tells them apart.
  ImGui::PushID(static_cast<int>(id));
  if (!S().enabled) ImGui::BeginDisabled();
  // Has to be asked for inside PushID to match the id that InvisibleButton works out for itself.
  Named(ImGui::GetID("##button"));
  bool clicked = ImGui::InvisibleButton("##button", size);
  // Tested first because a held button is usually hovered as well, and held should win.
  if (ImGui::IsItemActive()) state = 2;
  else if (ImGui::IsItemHovered()) state = 1;
  if (!S().enabled) ImGui::EndDisabled();
  ImGui::PopID();
  return clicked && S().enabled;
}
}  // namespace

bool Gui::Button(GuiRect r, const std::string& text, const std::string& style) {
  if (!Active()) return false;
  const GuiStyle& st = GuiSkin::Get().Style(style, "button");
  ImVec2 a = ToScreen(r.x, r.y), b{a.x + r.width, a.y + r.height};
  int state = 0;
  // Runs before the drawing, so the frame shows this frame's hover or press. The invisible button
  // is an ImGui item and marks the used area itself, so no Extent is needed.
  bool clicked = ButtonBehaviour(a, {r.width, r.height}, state);
  DrawFrame(st, a, b, state);
  DrawText(st, a, b, text);
  return clicked;
}

bool Gui::Button(GuiRect r, const std::shared_ptr<Texture>& image, const std::string& style) {
  if (!Active()) return false;
  const GuiStyle& st = GuiSkin::Get().Style(style, "button");
  ImVec2 a = ToScreen(r.x, r.y), b{a.x + r.width, a.y + r.height};
  int state = 0;
  bool clicked = ButtonBehaviour(a, {r.width, r.height}, state);
  DrawFrame(st, a, b, state);
  // A null image, or one without a texture handle, leaves just the frame; the click works either
  // way.
  if (void* h = image ? S().system->TextureHandle(image) : nullptr)
    ImGui::GetWindowDrawList()->AddImage(h, {a.x + st.padding.x, a.y + st.padding.y}, {b.x - st.padding.x, b.y - st.padding.y},
                                         {0, 1}, {1, 0}, ToU32(Faded(S().color)));
  return clicked;
}

void Gui::DrawTexture(GuiRect r, const std::shared_ptr<Texture>& texture) {
  // Without a texture nothing is drawn and no extent is marked.
  if (!Active() || !texture) return;
  ImVec2 a = ToScreen(r.x, r.y), b{a.x + r.width, a.y + r.height};
  // Texture rows run from the bottom; the GUI's from the top.
  if (void* h = S().system->TextureHandle(texture))
    ImGui::GetWindowDrawList()->AddImage(h, a, b, {0, 1}, {1, 0}, ToU32(Faded(S().color)));
  Extent(a, {r.width, r.height});
}

namespace {
// Carries the widget's id to ReplaceText through ImGui's user data pointer. It lives on the stack
// of TextField, which is long enough because the callback runs inside InputText.
struct FieldCallback {
  ImGuiID id;
};
int ReplaceText(ImGuiInputTextCallbackData* data) {
  auto* cb = static_cast<FieldCallback*>(data->UserData);
  auto it = S().pendingText.find(cb->id);
  // The callback runs on every frame of editing, and usually no replacement is waiting.
  if (it == S().pendingText.end()) return 0;
  // The caller changed the text while it was being edited: what the caller says wins, as it would in a GUI
  // that keeps no state of its own.
  data->DeleteChars(0, data->BufTextLen);
  data->InsertChars(0, it->second.c_str());
  // Used once; if it stayed, it would overwrite what the player types next.
  S().pendingText.erase(it);
  return 0;
}
}  // namespace

std::string Gui::TextField(GuiRect r, const std::string& text, const std::string& style) {
  if (!Active()) return text;
  const GuiStyle& st = GuiSkin::Get().Style(style, "textfield");
  // Taken before the size test, so that a field without a size does not shift the ids after it.
  ImGuiID id = NextId();
  if (r.width <= 0 || r.height <= 0) return text;
  ImVec2 a = ToScreen(r.x, r.y);
  ImGui::SetCursorScreenPos(a);
  ImGui::PushID(static_cast<int>(id));
  ImGuiID widget = ImGui::GetID("##field");
  Named(widget);
  auto last = S().lastText.find(widget);
  // While a field is edited, ImGui works on its own copy and ignores the buffer passed in. If the
  // field returned "abc" and the caller now passes "ABC", the caller changed it, and ReplaceText
  // has to put it in.
  if (ImGui::GetActiveID() == widget && last != S().lastText.end() && last->second != text) S().pendingText[widget] = text;
  ImGui::PushStyleColor(ImGuiCol_FrameBg, ImGui::ColorConvertU32ToFloat4(ToU32(st.background * S().background * S().color)));
  ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, ImGui::ColorConvertU32ToFloat4(ToU32(st.hoverBackground * S().background * S().color)));
  ImGui::PushStyleColor(ImGuiCol_FrameBgActive, ImGui::ColorConvertU32ToFloat4(ToU32(st.activeBackground * S().background * S().color)));
  ImGui::PushStyleColor(ImGuiCol_Text, ImGui::ColorConvertU32ToFloat4(ToU32(st.text * S().content * S().color)));
  ImGui::PushStyleColor(ImGuiCol_Border, ImGui::ColorConvertU32ToFloat4(ToU32(st.border * S().color)));
  // Pads the text line up to the rectangle's height: 30 high with a 14 high font gives 8 above and
  // below.
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, {st.padding.x, std::max(0.0f, (r.height - ImGui::GetFontSize()) * 0.5f)});
  ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, st.rounding);
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, st.borderSize);
  ImGui::SetNextItemWidth(r.width);
  if (!S().enabled) ImGui::BeginDisabled();
  std::string buffer = text;
  FieldCallback cb{widget};
  ImGui::InputText("##field", &buffer, ImGuiInputTextFlags_CallbackAlways, &ReplaceText, &cb);
  if (!S().enabled) ImGui::EndDisabled();
  ImGui::PopStyleVar(3);
  ImGui::PopStyleColor(5);
  ImGui::PopID();
  // A disabled field gives back the caller's text unchanged.
  if (!S().enabled) buffer = text;
  // Compared with what the caller passes next frame, so it has to be exactly what is returned.
  S().lastText[widget] = buffer;
  return buffer;
}

bool Gui::Toggle(GuiRect r, bool value, const std::string& text, const std::string& style) {
  if (!Active()) return value;
  const GuiStyle& st = GuiSkin::Get().Style(style, "toggle");
  ImGuiID id = NextId();
  ImVec2 a = ToScreen(r.x, r.y);
  ImGui::SetCursorScreenPos(a);
  ImGui::PushID(static_cast<int>(id));
  ImGui::PushStyleColor(ImGuiCol_FrameBg, ImGui::ColorConvertU32ToFloat4(ToU32(st.background * S().background * S().color)));
  ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, ImGui::ColorConvertU32ToFloat4(ToU32(st.hoverBackground * S().background * S().color)));
  ImGui::PushStyleColor(ImGuiCol_Text, ImGui::ColorConvertU32ToFloat4(ToU32(st.text * S().content * S().color)));
  // The check box is as high as the font plus twice this padding, which makes it fill the
  // rectangle's height: 20 high with a 14 high font gives 3.
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, {st.padding.y, std::max(0.0f, (r.height - ImGui::GetFontSize()) * 0.5f)});
  if (!S().enabled) ImGui::BeginDisabled();
  bool v = value;
  // The text is part of the widget's id, so this string has to be the same as the one given to
  // Checkbox.
  Named(ImGui::GetID((text + "##toggle").c_str()));
  ImGui::Checkbox((text + "##toggle").c_str(), &v);
  if (!S().enabled) ImGui::EndDisabled();
  ImGui::PopStyleVar();
  ImGui::PopStyleColor(3);
  ImGui::PopID();
  return S().enabled ? v : value;
}

namespace {
// Shared by both directions; from is the left or bottom end, to the right or top one.
float Slider(GuiRect r, float value, float from, float to, bool vertical) {
  if (!Active()) return value;
  const GuiStyle& st = GuiSkin::Get().Style("", "slider");
  ImGuiID id = NextId();
  // Equal ends would divide by zero below. The id has been taken by then, so later controls keep
  // theirs.
  if (r.width <= 0 || r.height <= 0 || from == to) return value;
  ImVec2 a = ToScreen(r.x, r.y);
  ImGui::SetCursorScreenPos(a);
  ImGui::PushID(static_cast<int>(id));
  ImGui::PushStyleColor(ImGuiCol_FrameBg, ImGui::ColorConvertU32ToFloat4(ToU32(st.background * S().background * S().color)));
  ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, ImGui::ColorConvertU32ToFloat4(ToU32(st.hoverBackground * S().background * S().color)));
  ImGui::PushStyleColor(ImGuiCol_SliderGrab, ImGui::ColorConvertU32ToFloat4(ToU32(st.activeBackground * S().color)));
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, {st.padding.x, std::max(0.0f, (r.height - ImGui::GetFontSize()) * 0.5f)});
  if (!S().enabled) ImGui::BeginDisabled();
  // Slid as a fraction, so either end may hold the larger value.
  float t = Mathf::Clamp01((value - from) / (to - from));
  Named(ImGui::GetID("##slider"));
  bool changed;
  if (vertical) {
    changed = ImGui::VSliderFloat("##slider", {r.width, r.height}, &t, 0, 1, "");
  } else {
    ImGui::SetNextItemWidth(r.width);
    changed = ImGui::SliderFloat("##slider", &t, 0, 1, "");
  }
  if (!S().enabled) ImGui::EndDisabled();
  ImGui::PopStyleVar();
  ImGui::PopStyleColor(3);
  ImGui::PopID();
  // From 100 to 0, a fraction of 0.75 gives 100 - 100 x 0.75 = 25. If the player did not move it,
  // the caller's value comes back as it was, even when it lies outside the range.
  return changed && S().enabled ? from + (to - from) * t : value;
}
}  // namespace

float Gui::HorizontalSlider(GuiRect r, float value, float left, float right) { return Slider(r, value, left, right, false); }

// The top end holds `top`: the fraction runs from the bottom.
float Gui::VerticalSlider(GuiRect r, float value, float top, float bottom) { return Slider(r, value, bottom, top, true); }

// --- Groups, scroll views, windows ----------------------------------------------------------------------------

void Gui::BeginGroup(GuiRect r) {
  if (!Active()) return;
  ImVec2 a = ToScreen(r.x, r.y);
  // The last argument cuts the new rectangle with the current one, so a nested group cannot draw
  // outside its parent.
  ImGui::PushClipRect(a, {a.x + r.width, a.y + r.height}, true);
  S().scopes.push_back({Scope::Kind::Group, a, S().layouts.size(), true});
  // A group opens no ImGui window, so starting from 0 again would repeat its parent's ids. It goes
  // on from the parent's number instead.
  S().counters.push_back(S().counters.back());
}

namespace {
// Closes the innermost scope if it is of the given kind, with the layouts still open in it. On
// false nothing was popped, and the caller must not end an ImGui window.
bool PopScope(Scope::Kind kind, const char* what) {
  State& s = S();
  // The root scope is never closed here; EndFrame does that.
  if (s.scopes.size() <= 1 || s.scopes.back().kind != kind) {
    Log::Error(std::string("Gui::") + what + " without a matching Begin.");
    return false;
  }
  Scope sc = s.scopes.back();
  while (s.layouts.size() > sc.layouts) PopLayout();
  if (sc.clipped) ImGui::PopClipRect();
  s.scopes.pop_back();
  // Groups share their parent's control numbering; windows and scroll views have their own.
  int used = s.counters.back();
  s.counters.pop_back();
  // If the parent stood at 3 and the group used two numbers, the parent goes on at 5.
  if (kind == Scope::Kind::Group || kind == Scope::Kind::Area) s.counters.back() = used;
  return true;
}

Vector2 BeginScroll(ImVec2 a, ImVec2 size, ImVec2 content, ImGuiID id) {
  ImGui::SetCursorScreenPos(a);
  // With no content size given, ImGui works it out from the items drawn inside, which is what
  // Extent is for.
  if (content.x > 0 || content.y > 0) ImGui::SetNextWindowContentSize(content);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
  // Transparent, so that whatever lies behind the view shows through.
  ImGui::PushStyleColor(ImGuiCol_ChildBg, {0, 0, 0, 0});
  ImGui::BeginChild(id, size, false, ImGuiWindowFlags_HorizontalScrollbar);
  ImGui::PopStyleColor();
  ImGui::PopStyleVar();
  // The cursor's start position already has the scroll taken off, so content placed from this
  // origin moves as the view scrolls.
  ImVec2 origin{ImGui::GetWindowPos().x + ImGui::GetCursorStartPos().x, ImGui::GetWindowPos().y + ImGui::GetCursorStartPos().y};
  S().scopes.push_back({Scope::Kind::Scroll, origin, S().layouts.size(), false});
  // A child window seeds ids of its own, so numbering can begin at 0.
  S().counters.push_back(0);
  return {ImGui::GetScrollX(), ImGui::GetScrollY()};
}

// The scroll the caller gets: what the player did, unless the caller moved it since the last frame.
Vector2 ResolveScroll(ImGuiID id, Vector2 asked, Vector2 now) {
  auto it = S().lastScroll.find(id);
  Vector2 result = now;
  // If (0, 40) was returned last and the caller passes (0, 0), the view jumps to the top; passing
  // (0, 40) again returns where the player has scrolled to. A view not seen before takes the
  // caller's value.
  if (it == S().lastScroll.end() || !(it->second == asked)) {
    // Acts on the current ImGui window, so this has to run after BeginScroll and before EndChild.
    ImGui::SetScrollX(asked.x);
    ImGui::SetScrollY(asked.y);
    result = asked;
  }
  S().lastScroll[id] = result;
  return result;
}
}  // namespace

void Gui::EndGroup() {
  if (!Active()) return;
  PopScope(Scope::Kind::Group, "EndGroup");
}

Vector2 Gui::BeginScrollView(GuiRect position, Vector2 scroll, GuiRect view) {
  if (!Active()) return scroll;
  // Taken while the parent scope is still current, since BeginScroll pushes a new counter.
  ImGuiID id = NextId();
  Vector2 now = BeginScroll(ToScreen(position.x, position.y), {position.width, position.height}, {view.width, view.height}, id);
  return ResolveScroll(id, scroll, now);
}

void Gui::EndScrollView() {
  if (!Active()) return;
  // EndChild must match a BeginChild, so it is called only if a scroll scope was really closed.
  if (PopScope(Scope::Kind::Scroll, "EndScrollView")) ImGui::EndChild();
}

GuiRect Gui::Window(int id, GuiRect r, const std::function<void(int)>& draw, const std::string& title,
                    const std::string& style) {
  if (!Active()) return r;
  const GuiStyle& st = GuiSkin::Get().Style(style, "window");
  ImVec2 a = ToScreen(r.x, r.y);
  // Position and size are set from the caller's rectangle in every frame, so the caller decides
  // where the window is.
  ImGui::SetNextWindowPos(a, ImGuiCond_Always);
  ImGui::SetNextWindowSize({r.width, r.height}, ImGuiCond_Always);
  ImGuiWindowFlags flags = ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
                           ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollbar |
                           ImGuiWindowFlags_NoScrollWithMouse;
  if (title.empty()) flags |= ImGuiWindowFlags_NoTitleBar;
  ImGui::PushStyleColor(ImGuiCol_WindowBg, ImGui::ColorConvertU32ToFloat4(ToU32(st.background * S().background * S().color)));
  ImGui::PushStyleColor(ImGuiCol_Border, ImGui::ColorConvertU32ToFloat4(ToU32(st.border * S().color)));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {st.padding.x, st.padding.y});
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, st.rounding);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, st.borderSize);
  // ImGui makes the id from the part starting at ###, so the title may change and the window stays
  // the same one. BringWindowToFront looks it up by that part.
  std::string name = title + "###GuiWindow" + std::to_string(id);
  bool visible = ImGui::Begin(name.c_str(), nullptr, flags);
  ImGui::PopStyleVar(3);
  ImGui::PopStyleColor(2);
  // erase returns how many it removed, so the request is tested and used up in one step. Both
  // calls act on the window just begun.
  if (S().focusRequests.erase(id)) ImGui::SetWindowFocus();
  if (S().frontRequests.erase(id)) ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
  ImVec2 wp = ImGui::GetWindowPos();
  S().scopes.push_back({Scope::Kind::Window, wp, S().layouts.size(), false});
  S().counters.push_back(0);
  // Content starts below the title bar: with a bar of 20 and a padding of 8 it begins 28 down, and
  // its height is the window's less 36.
  float top = title.empty() ? 0.0f : ImGui::GetFrameHeight();
  PushLayout(false, {wp.x + st.padding.x, wp.y + top + st.padding.y},
             {r.width - st.padding.x * 2, r.height - top - st.padding.y * 2}, ImGui::GetID("##WindowLayout"));
  // A window that ImGui reports as not visible skips its contents, but still has to be ended.
  if (visible && draw) draw(id);
  // If draw left a group or view open, PopScope refuses, and EndFrame later closes both that and
  // the window.
  if (PopScope(Scope::Kind::Window, "Window")) ImGui::End();
  return r;
}

void Gui::BringWindowToFront(int id) {
  if (!Active()) return;
  std::string name = "###GuiWindow" + std::to_string(id);
  // ImGui knows the window once it has been begun; before that the request waits for Window to be
  // called later in this pass.
  if (ImGuiWindow* w = ImGui::FindWindowByName(name.c_str())) ImGui::BringWindowToDisplayFront(w);
  else S().frontRequests.insert(id);
}

void Gui::FocusWindow(int id) {
  if (!Active()) return;
  S().focusRequests.insert(id);
  S().frontRequests.insert(id);
}

// --- Focus ----------------------------------------------------------------------------------------------------

void Gui::SetNextControlName(const std::string& name) { S().nextName = name; }
// May be called before or after the control is drawn: the request waits, if need be into the next
// frame. The control needs its name set before it in each frame.
void Gui::FocusControl(const std::string& name) { S().focusRequest = name; }

std::string Gui::GetNameOfFocusedControl() {
  if (!ImGui::GetCurrentContext()) return "";
  // Knows the controls named since the last BeginFrame, so during a pass one that is drawn further
  // on is not found yet.
  auto it = S().names.find(ImGui::GetActiveID());
  return it == S().names.end() ? std::string() : it->second;
}

void Gui::ClearFocus() {
  if (!ImGui::GetCurrentContext()) return;
  ImGui::ClearActiveID();
  // A request still waiting would otherwise take the focus again as soon as its control is drawn.
  S().focusRequest.clear();
}

// --- Layout -----------------------------------------------------------------------------------------------------

void GuiLayout::BeginArea(GuiRect r, const std::string& style) {
  if (!Active()) return;
  ImVec2 a = ToScreen(r.x, r.y);
  const GuiStyle* st = style.empty() ? nullptr : &GuiSkin::Get().Style(style, "box");
  if (st) DrawFrame(*st, a, {a.x + r.width, a.y + r.height}, 0);
  ImGui::PushClipRect(a, {a.x + r.width, a.y + r.height}, true);
  // The layout count is taken before the area's own column is pushed, so PopScope closes that
  // column too.
  S().scopes.push_back({Scope::Kind::Area, a, S().layouts.size(), true});
  S().counters.push_back(S().counters.back());
  ImVec2 pad = st ? ImVec2{st->padding.x, st->padding.y} : ImVec2{0, 0};
  // The id comes from the area's counter, which goes on from the parent's and is handed back when
  // the area ends.
  PushLayout(false, {a.x + pad.x, a.y + pad.y}, {r.width - pad.x * 2, r.height - pad.y * 2}, NextId());
}

void GuiLayout::EndArea() {
  if (!Active()) return;
  PopScope(Scope::Kind::Area, "EndArea");
}

void GuiLayout::BeginHorizontal(const std::string& style, Options o) {
  if (NeedLayout("BeginHorizontal")) BeginGroupLayout(true, style, o);
}
void GuiLayout::EndHorizontal() {
  if (Active()) EndGroupLayout(true, "EndHorizontal");
}
void GuiLayout::BeginVertical(const std::string& style, Options o) {
  if (NeedLayout("BeginVertical")) BeginGroupLayout(false, style, o);
}
void GuiLayout::EndVertical() {
  if (Active()) EndGroupLayout(false, "EndVertical");
}

void GuiLayout::FlexibleSpace() {
  if (!NeedLayout("FlexibleSpace")) return;
  Layout& L = S().layouts.back();
  // Flexible spaces on both sides of an 80 wide button in a row of 200: last frame's 84 less one
  // gap is 80, each space gets 60, and the button sits in the middle.
  L.cursor += Extra(L);
  L.flex += 1;
}

void GuiLayout::Space(float units) {
  if (!NeedLayout("Space")) return;
  Layout& L = S().layouts.back();
  L.cursor += units;
  // Counted as given, without a gap of its own, so the next frame shares out only what is left.
  L.fixed += units;
}

GuiRect GuiLayout::GetRect(float width, float height, Options o) {
  if (!NeedLayout("GetRect")) return {};
  auto [pos, size] = Place(Resolve(width, height, false, false, o));
  // The caller may draw nothing there, so the extent is marked here.
  Extent(pos, size);
  return FromScreen(pos, size);
}

namespace {
// Reserves room for a styled control and returns it in the scope's coordinates. It marks no
// extent, because the Gui control called with it does so.
GuiRect LayoutRect(const GuiStyle& st, ImVec2 natural, GuiLayout::Options o) {
  auto [pos, size] = Place(Resolve(natural.x, natural.y, st.stretchWidth, st.stretchHeight, o));
  return FromScreen(pos, size);
}
ImVec2 TextNatural(const GuiStyle& st, const std::string& text) {
  // Empty text is measured as a space to get a line's height, and its width is then set to 0.
  ImVec2 t = TextSize(st, text.empty() ? std::string(" ") : text);
  if (text.empty()) t.x = 0;
  return {t.x + st.padding.x * 2, t.y + st.padding.y * 2};
}
}  // namespace

void GuiLayout::Label(const std::string& text, Options o) { Label(text, "", o); }

void GuiLayout::Label(const std::string& text, const std::string& style, Options o) {
  if (!NeedLayout("Label")) return;
  const GuiStyle& st = GuiSkin::Get().Style(style, "label");
  Gui::Label(LayoutRect(st, TextNatural(st, text), o), text, style);
}

void GuiLayout::Box(const std::string& text, const std::string& style, Options o) {
  if (!NeedLayout("Box")) return;
  const GuiStyle& st = GuiSkin::Get().Style(style, "box");
  Gui::Box(LayoutRect(st, TextNatural(st, text), o), text, style);
}

bool GuiLayout::Button(const std::string& text, Options o) { return Button(text, "", o); }

bool GuiLayout::Button(const std::string& text, const std::string& style, Options o) {
  if (!NeedLayout("Button")) return false;
  const GuiStyle& st = GuiSkin::Get().Style(style, "button");
  return Gui::Button(LayoutRect(st, TextNatural(st, text), o), text, style);
}

bool GuiLayout::Button(const std::shared_ptr<Texture>& image, const std::string& style, Options o) {
  if (!NeedLayout("Button")) return false;
  const GuiStyle& st = GuiSkin::Get().Style(style, "button");
  // A missing image reserves 16 by 16 plus the padding.
  ImVec2 nat{st.padding.x * 2 + (image ? static_cast<float>(image->width()) : 16.0f),
             st.padding.y * 2 + (image ? static_cast<float>(image->height()) : 16.0f)};
  return Gui::Button(LayoutRect(st, nat, o), image, style);
}

std::string GuiLayout::TextField(const std::string& text, Options o) {
  if (!NeedLayout("TextField")) return text;
  const GuiStyle& st = GuiSkin::Get().Style("", "textfield");
  ImVec2 nat = TextNatural(st, text);
  // Leaves at least 20 units for text, so that an empty field can still be seen and clicked.
  nat.x = std::max(nat.x, 20.0f + st.padding.x * 2);
  return Gui::TextField(LayoutRect(st, nat, o), text);
}

bool GuiLayout::Toggle(bool value, const std::string& text, Options o) {
  if (!NeedLayout("Toggle")) return value;
  const GuiStyle& st = GuiSkin::Get().Style("", "toggle");
  float box = ImGui::GetFontSize() + st.padding.y * 2;
  ImVec2 t = TextSize(st, text);
  // The box is as wide as it is high, and 6 units separate it from the text: a box of 20 and a
  // text of 50 need 76.
  return Gui::Toggle(LayoutRect(st, {box + (text.empty() ? 0 : 6 + t.x), box}, o), value, text);
}

float GuiLayout::HorizontalSlider(float value, float left, float right, Options o) {
  if (!NeedLayout("HorizontalSlider")) return value;
  const GuiStyle& st = GuiSkin::Get().Style("", "slider");
  // At least 100 wide by default and expanding: it fills a column's width, or shares the spare
  // room of a row.
  auto [pos, size] = Place(Resolve(100, ImGui::GetFontSize() + st.padding.y * 2, true, false, o));
  return Gui::HorizontalSlider(FromScreen(pos, size), value, left, right);
}

float GuiLayout::VerticalSlider(float value, float top, float bottom, Options o) {
  if (!NeedLayout("VerticalSlider")) return value;
  const GuiStyle& st = GuiSkin::Get().Style("", "slider");
  // The horizontal slider turned round: 100 is now the height, and height is what expands.
  auto [pos, size] = Place(Resolve(ImGui::GetFontSize() + st.padding.y * 2, 100, false, true, o));
  return Gui::VerticalSlider(FromScreen(pos, size), value, top, bottom);
}

Vector2 GuiLayout::BeginScrollView(Vector2 scroll, Options o) {
  if (!NeedLayout("BeginScrollView")) return scroll;
  const GuiStyle& st = GuiSkin::Get().Style("", "scrollview");
  ImGuiID id = NextId();
  auto [pos, size] = Place(Resolve(100, 100, st.stretchWidth, st.stretchHeight, o));
  // Place already returned screen coordinates, so they go in without ToScreen.
  Vector2 now = BeginScroll(pos, size, {0, 0}, id);
  Vector2 result = ResolveScroll(id, scroll, now);
  // The content is a column as wide as the view (less the scroll bar); it is as long as it needs.
  ImVec2 origin = S().scopes.back().origin;
  // Taken off whether or not a bar is showing, so the column keeps its width when one appears.
  float bar = ImGui::GetStyle().ScrollbarSize;
  // No height: a column in a scroll view has no room to share out, so flexible space there is empty.
  PushLayout(false, origin, {std::max(0.0f, size.x - bar), 0.0f}, ImGui::GetID("##ScrollLayout"));
  return result;
}

void GuiLayout::EndScrollView() {
  if (!Active()) return;
  // Both kinds of scroll view push the same kind of scope, so they end the same way; PopScope also
  // closes the column opened for the content.
  if (PopScope(Scope::Kind::Scroll, "EndScrollView")) ImGui::EndChild();
}

}  // namespace engine
