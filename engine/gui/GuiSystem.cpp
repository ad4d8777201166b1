/*
 * Runs one Dear ImGui context per GuiSystem and ties its frame to the world's GUI pass through two
 * hooks. BeginPass lets the backend supply screen size and input in pixels, converts them to GUI
 * units and opens the frame; EndPass closes it and hands the draw data back to the backend. One
 * backend reads SDL events and draws with OpenGL, the other replays queued test events and draws
 * nothing. ImGui's current context is global, so the code selects its own before touching ImGui.
 * The newest system that started is the current one and remembers its predecessor, which its
 * destructor puts back.
 */
#include "engine/gui/GuiSystem.h"

#include <GL/glew.h>
#include <SDL.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

#include <filesystem>
#include <map>

#include "engine/gui/GuiSkin.h"
#include "engine/io/EventPump.h"
#include "engine/io/Log.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/render/Window.h"
#include "engine/scene/World.h"

namespace engine {

namespace gui_detail {
// Reset runs once the context and its fonts exist, BeginFrame right after ImGui::NewFrame and
// EndFrame right before ImGui::Render, so the last two run inside an open ImGui frame.
void Reset();
void BeginFrame(GuiSystem& system);
void EndFrame();
}  // namespace gui_detail

namespace {
// Not owning: set at the end of a successful construction and moved back by the destructor.
GuiSystem* gCurrent = nullptr;
constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}  // namespace

// Init runs with the new ImGui context current. If it returns false, Shutdown is not called, so
// Init must undo its own partial work. After that NewFrame and Render come in turn, once per pass,
// and Shutdown runs before the context is destroyed.
class GuiSystem::Backend {
public:
  virtual ~Backend() = default;
  virtual bool Init() = 0;
  virtual void Shutdown() {}
  // Fills the frame's display size in pixels, framebuffer scale and input.
  virtual void NewFrame(ImGuiIO& io, float scale) = 0;
  virtual void Render(ImDrawData* data) = 0;
  virtual void* TextureHandle(const std::shared_ptr<Texture>& t) = 0;
  // Called after the font atlas has been refilled, to build it and give it a texture id.
  virtual void FontsChanged() = 0;
  virtual GuiTestInput* testInput() { return nullptr; }
};

namespace {

// --- Test backend: events from GuiTestInput, nothing drawn ---------------------------------------------------

class TestBackend final : public GuiSystem::Backend {
public:
  TestBackend(int w, int h) : mWidth(w), mHeight(h) {}
  // ImGui looks its editing keys up through KeyMap, whose values index KeysDown. The KeyCode
  // values serve as those indices, which lets NewFrame write queued key events straight into
  // KeysDown.
  bool Init() override {
    ImGuiIO& io = ImGui::GetIO();
    const std::pair<ImGuiKey, KeyCode> keys[] = {
        {ImGuiKey_Tab, KeyCode::Tab},          {ImGuiKey_LeftArrow, KeyCode::LeftArrow}, {ImGuiKey_RightArrow, KeyCode::RightArrow},
        {ImGuiKey_UpArrow, KeyCode::UpArrow},  {ImGuiKey_DownArrow, KeyCode::DownArrow}, {ImGuiKey_PageUp, KeyCode::PageUp},
        {ImGuiKey_PageDown, KeyCode::PageDown}, {ImGuiKey_Home, KeyCode::Home},          {ImGuiKey_End, KeyCode::End},
        {ImGuiKey_Insert, KeyCode::Insert},    {ImGuiKey_Delete, KeyCode::Delete},       {ImGuiKey_Backspace, KeyCode::Backspace},
        {ImGuiKey_Space, KeyCode::Space},      {ImGuiKey_Enter, KeyCode::Return},        {ImGuiKey_Escape, KeyCode::Escape},
        {ImGuiKey_KeyPadEnter, KeyCode::KeypadEnter}, {ImGuiKey_A, KeyCode::A},          {ImGuiKey_C, KeyCode::C},
        {ImGuiKey_V, KeyCode::V},              {ImGuiKey_X, KeyCode::X},                 {ImGuiKey_Y, KeyCode::Y},
        {ImGuiKey_Z, KeyCode::Z}};
    for (const auto& [k, code] : keys) io.KeyMap[k] = static_cast<int>(code);
    io.BackendPlatformName = "sunward_test";
    return true;
  }
  void NewFrame(ImGuiIO& io, float scale) override {
    io.DisplaySize = {static_cast<float>(mWidth), static_cast<float>(mHeight)};
    io.DisplayFramebufferScale = {1, 1};
    // Taps pressed in the last pass are let go in this one.
    for (KeyCode k : mRelease) io.KeysDown[static_cast<int>(k)] = false;
    // The swap moves this round's taps into mRelease for the next pass, and the clear drops those
    // just let go. Releases run before the queued events, so a key tapped again for this pass
    // still ends up down.
    mRelease.swap(mInput.releaseNext);
    mInput.releaseNext.clear();
    for (const GuiTestInput::Event& e : mInput.pending) {
      switch (e.kind) {
        // Tests speak GUI units while a backend reports pixels, and BeginPass divides again: at
        // scale 2 an x of 120 is stored as 240 and reaches ImGui as 120.
        case GuiTestInput::Event::Kind::Move: mMouse = {e.position.x * scale, e.position.y * scale}; break;
        case GuiTestInput::Event::Kind::Button:
          // ImGui's MouseDown has five entries; other button numbers are dropped.
          if (e.index >= 0 && e.index < 5) io.MouseDown[e.index] = e.down;
          break;
        // Added up, so several wheel events queued for one pass all count.
        case GuiTestInput::Event::Kind::Wheel: io.MouseWheel += e.amount; break;
        case GuiTestInput::Event::Kind::Key:
          // Key() stores -1 for keys without a place in the table.
          if (e.index >= 0) io.KeysDown[e.index] = e.down;
          break;
        case GuiTestInput::Event::Kind::Text: io.AddInputCharactersUTF8(e.text.c_str()); break;
      }
    }
    mInput.pending.clear();
    // Written on each pass, even without a move, because BeginPass scales io.MousePos in place and
    // would otherwise divide the same value again.
    io.MousePos = mMouse;
    // Worked out after the events, so a modifier and a letter queued for the same pass act
    // together as a shortcut.
    auto down = [&](KeyCode a, KeyCode b) { return io.KeysDown[static_cast<int>(a)] || io.KeysDown[static_cast<int>(b)]; };
    io.KeyCtrl = down(KeyCode::LeftControl, KeyCode::RightControl);
    io.KeyShift = down(KeyCode::LeftShift, KeyCode::RightShift);
    io.KeyAlt = down(KeyCode::LeftAlt, KeyCode::RightAlt);
  }
  void Render(ImDrawData*) override {}
  // The uid is enough of a handle here, as nothing is drawn with it; a null texture gives a null
  // handle.
  void* TextureHandle(const std::shared_ptr<Texture>& t) override {
    return t ? reinterpret_cast<void*>(static_cast<uintptr_t>(t->uid())) : nullptr;
  }
  void FontsChanged() override {
    unsigned char* px = nullptr;
    int w = 0, h = 0;
    // Asking for the pixels is what builds the atlas, and ImGui needs it built before NewFrame.
    // The pixels themselves are not used.
    ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&px, &w, &h);
    ImGui::GetIO().Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(1)));
  }
  GuiTestInput* testInput() override { return &mInput; }

private:
  int mWidth, mHeight;
  // ImGui's mark for "no mouse", kept until the first move event.
  ImVec2 mMouse{-FLT_MAX, -FLT_MAX};
  GuiTestInput mInput;
  std::vector<KeyCode> mRelease;
};

// --- Window backend: SDL2 events, OpenGL 3 drawing ------------------------------------------------------------

class WindowBackend final : public GuiSystem::Backend {
public:
  explicit WindowBackend(Window& w) : mWindow(w) {}
  // The GL context must already be current on this thread. If the OpenGL half fails, the SDL half
  // is shut down again, since Shutdown will not be called.
  bool Init() override {
    if (!ImGui_ImplSDL2_InitForOpenGL(mWindow.sdlWindow(), SDL_GL_GetCurrentContext())) return false;
    if (!ImGui_ImplOpenGL3_Init("#version 330 core")) {
      ImGui_ImplSDL2_Shutdown();
      return false;
    }
    ImGuiContext* ctx = ImGui::GetCurrentContext();
    // Events may arrive while another context is current, so the listener switches to its own and
    // back. It holds a plain pointer to the context and must be removed before that is destroyed.
    mListener = EventPump::AddListener([ctx](const SDL_Event& e) {
      ImGuiContext* before = ImGui::GetCurrentContext();
      ImGui::SetCurrentContext(ctx);
      ImGui_ImplSDL2_ProcessEvent(&e);
      ImGui::SetCurrentContext(before);
    });
    return true;
  }
  void Shutdown() override {
    EventPump::RemoveListener(mListener);
    for (auto& [uid, t] : mTextures) glDeleteTextures(1, &t.name);
    mTextures.clear();
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
  }
  // ImGui's SDL backend fills the current context's io itself, so neither argument is needed.
  void NewFrame(ImGuiIO&, float) override {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
  }
  void Render(ImDrawData* data) override {
    // Over whatever the cameras drew this frame, before the frame is shown.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    ImGui_ImplOpenGL3_RenderDrawData(data);
  }
  // Returns the GL texture name as a pointer. Pixels are uploaded on first use and again when the
  // texture's version has moved on; otherwise the cached name is returned. Anything other than a
  // Texture2D, null included, gives null.
  void* TextureHandle(const std::shared_ptr<Texture>& t) override {
    auto* t2 = dynamic_cast<Texture2D*>(t.get());
    if (!t2) {
      if (t && !mWarnedRenderTexture) {
        mWarnedRenderTexture = true;
        Log::Warning("The GUI cannot show render textures yet: read them into a Texture2D first (" + t->name() + ").");
      }
      return nullptr;
    }
    // A new entry starts with name 0, which marks it as not uploaded yet.
    Uploaded& u = mTextures[t2->uid()];
    if (!u.name || u.version != t2->version()) {
      if (!u.name) glGenTextures(1, &u.name);
      glBindTexture(GL_TEXTURE_2D, u.name);
      // Rows are packed without gaps. Were an alignment of 8 left set, a row 3 pixels wide (12
      // bytes) would be read as 16 and the image would skew.
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t2->width(), t2->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   t2->GetPixels32().data());
      GLint filter = t2->filterMode() == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
      // Only level 0 is uploaded, and GL's default minifying filter expects mipmaps, so the
      // texture would be incomplete without this.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      u.version = t2->version();
      u.keep = t;
    }
    return reinterpret_cast<void*>(static_cast<uintptr_t>(u.name));
  }
  void FontsChanged() override {
    ImGui_ImplOpenGL3_DestroyFontsTexture();
    ImGui_ImplOpenGL3_CreateFontsTexture();
  }

private:
  struct Uploaded {
    GLuint name = 0;
    uint32_t version = 0;
    std::shared_ptr<Texture> keep;  // the texture lives while the GUI may still draw it
  };
  Window& mWindow;
  int mListener = 0;
  std::map<uint64_t, Uploaded> mTextures;
  bool mWarnedRenderTexture = false;
};

}  // namespace

// --- Test input -----------------------------------------------------------------------------------------------

void GuiTestInput::MouseMove(Vector2 p) { pending.push_back({Event::Kind::Move, p, 0, false, 0, {}}); }
void GuiTestInput::MouseButton(int b, bool down) { pending.push_back({Event::Kind::Button, {}, b, down, 0, {}}); }
void GuiTestInput::MouseWheel(float n) { pending.push_back({Event::Kind::Wheel, {}, 0, false, n, {}}); }
// A key at or past kNamedKeyCount is still queued, but with index -1, which NewFrame ignores.
void GuiTestInput::Key(KeyCode k, bool down) {
  int i = static_cast<int>(k);
  // Only keyboard keys have a place in the GUI's key table.
  pending.push_back({Event::Kind::Key, {}, i < kNamedKeyCount ? i : -1, down, 0, {}});
}
void GuiTestInput::Text(const std::string& utf8) { pending.push_back({Event::Kind::Text, {}, 0, false, 0, utf8}); }
// The press joins the queue while the release waits in its own list. The next pass shows the key
// down and the one after lets it go, so ImGui sees it down for one frame.
void GuiTestInput::Tap(KeyCode k) {
  Key(k, true);
  releaseNext.push_back(k);
}

// --- System -----------------------------------------------------------------------------------------------------

GuiSystem* GuiSystem::Current() { return gCurrent; }

// A constructor cannot return failure, so a null mContext is the sign that the backend did not
// start. The destructor returns at once for such an object.
std::unique_ptr<GuiSystem> GuiSystem::CreateForTests(World& world, int width, int height) {
  std::unique_ptr<GuiSystem> g(new GuiSystem(world, std::make_unique<TestBackend>(width, height)));
  if (!g->mContext) return nullptr;
  return g;
}

std::unique_ptr<GuiSystem> GuiSystem::CreateForWindow(World& world) {
  RenderSystem* rs = RenderSystem::Current();
  if (!rs || rs->headless() || !rs->window()) {
    Log::Error("GuiSystem::CreateForWindow: there is no window. Make a windowed RenderSystem first, or use CreateForTests.");
    return nullptr;
  }
  std::unique_ptr<GuiSystem> g(new GuiSystem(world, std::make_unique<WindowBackend>(*rs->window())));
  if (!g->mContext) return nullptr;
  return g;
}

// The context must be current before Init, and the backend must be up before BuildFonts, which
// hands it the atlas. The system becomes current and adds its hooks only after that, so a failed
// start leaves neither behind and puts the earlier context back.
GuiSystem::GuiSystem(World& world, std::unique_ptr<Backend> backend) : mWorld(&world), mBackend(std::move(backend)) {
  IMGUI_CHECKVERSION();
  ImGuiContext* before = ImGui::GetCurrentContext();
  mContext = ImGui::CreateContext();
  ImGui::SetCurrentContext(mContext);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // window places come from the code every frame
  io.LogFilename = nullptr;
  if (!mBackend->Init()) {
    Log::Error("GuiSystem: the GUI backend could not start; the GUI is off.");
    ImGui::DestroyContext(mContext);
    mContext = nullptr;
    ImGui::SetCurrentContext(before);
    return;
  }
  BuildFonts();
  gui_detail::Reset();
  mPrevious = gCurrent;
  gCurrent = this;
  mBeginHook = world.AddHook(FramePhase::GuiBegin, [this] { BeginPass(); });
  mEndHook = world.AddHook(FramePhase::GuiEnd, [this] { EndPass(); });
}

GuiSystem::~GuiSystem() {
  if (!mContext) return;
  // The world may be gone before its GUI. The pointer is only compared here, and the hooks are
  // removed only if that world is still the live one.
  if (World::TryGet() == mWorld) {
    mWorld->RemoveHook(mBeginHook);
    mWorld->RemoveHook(mEndHook);
  }
  ImGui::SetCurrentContext(mContext);
  // Destroyed in the middle of a pass: the open ImGui frame is closed before the backend and
  // context go.
  if (mInPass) ImGui::EndFrame();
  mBackend->Shutdown();
  ImGui::DestroyContext(mContext);
  ImGui::SetCurrentContext(nullptr);
  if (gCurrent == this) gCurrent = mPrevious;
}

void GuiSystem::SetScale(float s) {
  // Written as a negation so that NaN is refused too. The new scale is only stored; BeginPass
  // rebakes the fonts, because ImGui locks the atlas while a frame is open.
  if (!(s > 0.01f)) {
    Log::Warning("GuiSystem::SetScale: a scale of " + std::to_string(s) + " is not usable; keeping " + std::to_string(mScale));
    return;
  }
  mScale = s;
}

void GuiSystem::BuildFonts() {
  ImGui::SetCurrentContext(mContext);
  ImGuiIO& io = ImGui::GetIO();
  io.Fonts->Clear();
  // Baked at the size it shows on screen, so text stays sharp at any GUI scale.
  float px = GuiSkin::Get().fontSize * mScale;
  // The existence check comes first because ImGui asserts on a font file it cannot open. Without
  // the file its built-in font is used at the same pixel size.
  ImFont* f = std::filesystem::exists(kFontPath) ? io.Fonts->AddFontFromFileTTF(kFontPath, px) : nullptr;
  if (!f) {
    ImFontConfig cfg;
    cfg.SizePixels = px;
    io.Fonts->AddFontDefault(&cfg);
  }
  // Undoes the larger bake in GUI units: size 17 at scale 2 is baked at 34 pixels and laid out at
  // 34 * 0.5 = 17 units, which the framebuffer scale turns back into 34 pixels.
  io.FontGlobalScale = 1.0f / mScale;
  mBackend->FontsChanged();
  mBuiltFontScale = mScale;
}

// Reports the size set by the last BeginPass; before the first pass it is ImGui's initial -1 by
// -1. The caller's context is put back, so asking does not disturb another system's pass.
Vector2 GuiSystem::displaySize() const {
  ImGuiContext* before = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(mContext);
  ImVec2 d = ImGui::GetIO().DisplaySize;
  ImGui::SetCurrentContext(before);
  return {d.x, d.y};
}

bool GuiSystem::wantsMouse() const {
  ImGuiContext* before = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(mContext);
  // The whole-screen layer under the windows takes no pointer of its own: only controls and windows count.
  bool w = ImGui::IsAnyItemHovered() || ImGui::IsAnyItemActive() ||
           ImGui::IsWindowHovered(ImGuiHoveredFlags_AnyWindow | ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
  ImGuiContext& g = *ImGui::GetCurrentContext();
  // rfind with position 0 is a "starts with" test. A pointer over nothing but the ##GuiRoot layer
  // is left to the game, while an item hovered or held there still counts.
  if (w && !ImGui::IsAnyItemHovered() && !ImGui::IsAnyItemActive() && g.HoveredWindow &&
      std::string(g.HoveredWindow->Name).rfind("##GuiRoot", 0) == 0)
    w = false;
  ImGui::SetCurrentContext(before);
  return w;
}

bool GuiSystem::wantsKeyboard() const {
  ImGuiContext* before = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(mContext);
  // A text field being edited holds the keyboard.
  ImGuiID active = ImGui::GetActiveID();
  // A held button or slider is active as well but has no text state, so it does not claim the
  // keyboard.
  bool w = active != 0 && ImGui::GetInputTextState(active) != nullptr;
  ImGui::SetCurrentContext(before);
  return w;
}

GuiTestInput* GuiSystem::testInput() const { return mBackend->testInput(); }

void* GuiSystem::TextureHandle(const std::shared_ptr<Texture>& t) { return mBackend->TextureHandle(t); }

// Fonts are rebuilt before NewFrame, while the atlas is unlocked, and the units are converted
// after the backend has written its pixels. The context is left current for the controls drawn
// during the pass.
void GuiSystem::BeginPass() {
  ImGui::SetCurrentContext(mContext);
  if (mBuiltFontScale != mScale) BuildFonts();
  ImGuiIO& io = ImGui::GetIO();
  mBackend->NewFrame(io, mScale);
  float dt = mWorld->unscaledDeltaTime();
  // ImGui asserts on a zero time step once it is past its first frame, so a world that reports
  // none gets a sixtieth of a second.
  io.DeltaTime = dt > 0 ? dt : 1.0f / 60.0f;
  // GUI units: the backend speaks pixels.
  io.DisplaySize = {io.DisplaySize.x / mScale, io.DisplaySize.y / mScale};
  io.DisplayFramebufferScale = {io.DisplayFramebufferScale.x * mScale, io.DisplayFramebufferScale.y * mScale};
  // The "no mouse" value is left alone; dividing it by a scale below 1 would overflow.
  if (io.MousePos.x > -FLT_MAX / 2) io.MousePos = {io.MousePos.x / mScale, io.MousePos.y / mScale};
  ImGui::NewFrame();
  mInPass = true;
  gui_detail::BeginFrame(*this);
}

void GuiSystem::EndPass() {
  // An end without a begin is ignored, as ImGui::Render needs a frame that was opened.
  if (!mInPass) return;
  ImGui::SetCurrentContext(mContext);
  gui_detail::EndFrame();
  ImGui::Render();
  mInPass = false;
  ImDrawData* d = ImGui::GetDrawData();
  mLastVertices = d ? d->TotalVtxCount : 0;
  if (d) mBackend->Render(d);
}

}  // namespace engine
