/*
 * Keeps the process-wide scene look and quality values in two lazily built static structs and
 * gives access to them through static getters and setters. SceneRenderSettings carries a look in a
 * scene file and copies it into the shared one when enabled, so the last component enabled
 * decides. Quality setters clamp or round what they are given, and a quality level overwrites
 * several of them at once. The Screen functions keep no state: they ask the current RenderSystem
 * and its window at each call, with fixed fallbacks when there is none.
 */
#include "engine/render/RenderSettings.h"

#include <algorithm>

#include "engine/io/Log.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Object.h"

namespace engine {

// --- RenderSettings --------------------------------------------------------------------------------------

namespace {
// These defaults match the field defaults of SceneRenderSettings, so an untouched component
// applies the same look that Reset gives. Change both together.
struct SceneLook {
  bool fog = false;
  FogMode fogMode = FogMode::ExponentialSquared;
  Color fogColor{0.5f, 0.5f, 0.5f, 1};
  float fogDensity = 0.01f;
  float fogStart = 0, fogEnd = 300;
  Color ambient{0.2f, 0.2f, 0.2f, 1};
  float ambientIntensity = 1;
  std::shared_ptr<Material> skybox;
  Ref<Light> sun;
};
// The struct is built on the first call, so code that runs during static initialisation can use it
// whatever the order of source files.
SceneLook& Look() {
  static SceneLook l;
  return l;
}
}  // namespace

bool RenderSettings::fog() { return Look().fog; }
void RenderSettings::SetFog(bool on) { Look().fog = on; }
FogMode RenderSettings::fogMode() { return Look().fogMode; }
void RenderSettings::SetFogMode(FogMode m) { Look().fogMode = m; }
Color RenderSettings::fogColor() { return Look().fogColor; }
void RenderSettings::SetFogColor(Color c) { Look().fogColor = c; }
float RenderSettings::fogDensity() { return Look().fogDensity; }
void RenderSettings::SetFogDensity(float d) { Look().fogDensity = d; }
float RenderSettings::fogStartDistance() { return Look().fogStart; }
void RenderSettings::SetFogStartDistance(float d) { Look().fogStart = d; }
float RenderSettings::fogEndDistance() { return Look().fogEnd; }
void RenderSettings::SetFogEndDistance(float d) { Look().fogEnd = d; }
Color RenderSettings::ambientLight() { return Look().ambient; }
void RenderSettings::SetAmbientLight(Color c) { Look().ambient = c; }
float RenderSettings::ambientIntensity() { return Look().ambientIntensity; }
void RenderSettings::SetAmbientIntensity(float i) { Look().ambientIntensity = i; }
const std::shared_ptr<Material>& RenderSettings::skybox() { return Look().skybox; }
// The look shares ownership of the material until another is set or Reset runs.
void RenderSettings::SetSkybox(std::shared_ptr<Material> m) { Look().skybox = std::move(m); }
Light* RenderSettings::sun() { return Look().sun.Get(); }
void RenderSettings::SetSun(Light* l) { Look().sun = l; }
// Assigning a fresh struct restores each default at once, and also lets go of the skybox and the
// sun. A field added to SceneLook is covered without a change here.
void RenderSettings::Reset() { Look() = SceneLook(); }

// Every field is pushed, including those left at their defaults, so nothing of an earlier look
// survives. The values are copied: changing a field of an enabled component shows only after Apply
// runs again.
void SceneRenderSettings::Apply() const {
  RenderSettings::SetFog(mFog);
  RenderSettings::SetFogMode(mFogMode);
  RenderSettings::SetFogColor(mFogColor);
  RenderSettings::SetFogDensity(mFogDensity);
  RenderSettings::SetFogStartDistance(mFogStartDistance);
  RenderSettings::SetFogEndDistance(mFogEndDistance);
  RenderSettings::SetAmbientLight(mAmbientLight);
  RenderSettings::SetAmbientIntensity(mAmbientIntensity);
  RenderSettings::SetSkybox(mSkybox);
  RenderSettings::SetSun(mSun.Get());
}

// The strings are the keys under which the fields are visited, so renaming one breaks scene files
// that use it. The skybox goes through ReflectMaterial because it is stored as a path.
void SceneRenderSettings::Reflect(FieldVisitor& v) {
  Visit(v, "mFog", mFog);
  Visit(v, "mFogMode", mFogMode);
  Visit(v, "mFogColor", mFogColor);
  Visit(v, "mFogDensity", mFogDensity);
  Visit(v, "mFogStartDistance", mFogStartDistance);
  Visit(v, "mFogEndDistance", mFogEndDistance);
  Visit(v, "mAmbientLight", mAmbientLight);
  Visit(v, "mAmbientIntensity", mAmbientIntensity);
  ReflectMaterial(v, "mSkybox", mSkybox);
  Visit(v, "mSun", static_cast<RefBase&>(mSun));
}

ENGINE_REGISTER_COMPONENT(SceneRenderSettings)

// --- QualitySettings -------------------------------------------------------------------------------------

namespace {
// The initial values together describe level 0, except shadowDistance, which Q() fills in. They
// must agree with the level 0 branch of SetQualityLevel, since that function need not have run
// before the first read.
struct Quality {
  int level = 0;
  float shadowDistance = 0;
  ShadowQuality shadows = ShadowQuality::All;
  int shadowResolution = 2048;
  int antiAliasing = 4;
  int pixelLights = 4;
  int vsync = 1;
};
Quality& Q() {
  static Quality q = [] {
    Quality x;
    x.shadowDistance = 1500;
    return x;
  }();
  return q;
}
// With no render system, or a headless one, the value stays stored and nothing else happens.
void ApplyVSync() {
  if (RenderSystem* rs = RenderSystem::Current())
    if (Window* w = rs->window()) w->SetVSync(Q().vsync);
}
}  // namespace

// The position in this list is the level number, and its size bounds SetQualityLevel. A third name
// would also need its own branch there, or level 2 would get the values of "Fast".
const std::vector<std::string>& QualitySettings::names() {
  static const std::vector<std::string> n = {"Good", "Fast"};
  return n;
}
int QualitySettings::GetQualityLevel() { return Q().level; }
// Choosing a level overwrites shadow, anti-aliasing and pixel light values set one by one before,
// so custom values must be set after it. The vsync count is left alone.
void QualitySettings::SetQualityLevel(int level) {
  int n = static_cast<int>(names().size());
  if (level < 0 || level >= n) {
    Log::Warning("QualitySettings::SetQualityLevel: no level " + std::to_string(level) + " (0 to " +
                 std::to_string(n - 1) + "); clamped");
    // With two names, level 5 becomes 1 and level -3 becomes 0; the call still takes effect after
    // the warning.
    level = std::clamp(level, 0, n - 1);
  }
  Quality& q = Q();
  q.level = level;
  if (level == 0) {
    q.shadowDistance = 1500;
    q.shadows = ShadowQuality::All;
    q.shadowResolution = 2048;
    q.antiAliasing = 4;
    q.pixelLights = 4;
  } else {
    q.shadowDistance = 800;
    q.shadows = ShadowQuality::HardOnly;
    q.shadowResolution = 1024;
    q.antiAliasing = 0;
    q.pixelLights = 1;
  }
}
float QualitySettings::shadowDistance() { return Q().shadowDistance; }
void QualitySettings::SetShadowDistance(float d) { Q().shadowDistance = std::max(0.0f, d); }
ShadowQuality QualitySettings::shadows() { return Q().shadows; }
void QualitySettings::SetShadows(ShadowQuality s) { Q().shadows = s; }
int QualitySettings::shadowResolution() { return Q().shadowResolution; }
// Only the range is enforced, without rounding to a power of two: 1000 stays 1000, while 64
// becomes 128.
void QualitySettings::SetShadowResolution(int px) { Q().shadowResolution = std::clamp(px, 128, 8192); }
int QualitySettings::antiAliasing() { return Q().antiAliasing; }
// Rounds down to 0, 2, 4 or 8 samples: 6 gives 4, 1 gives 0 and 16 gives 8. The tests must run
// from high to low, as the first match wins.
void QualitySettings::SetAntiAliasing(int s) { Q().antiAliasing = s >= 8 ? 8 : s >= 4 ? 4 : s >= 2 ? 2 : 0; }
int QualitySettings::pixelLightCount() { return Q().pixelLights; }
void QualitySettings::SetPixelLightCount(int n) { Q().pixelLights = std::clamp(n, 0, 8); }
int QualitySettings::vSyncCount() { return Q().vsync; }
// The clamped value is stored first because ApplyVSync reads it back from there.
void QualitySettings::SetVSyncCount(int n) {
  Q().vsync = std::clamp(n, 0, 4);
  ApplyVSync();
}
void QualitySettings::Reset() {
  SetQualityLevel(0);
  // Levels do not cover vsync, so its stored count is put back separately.
  Q().vsync = 1;
}

// --- Screen ----------------------------------------------------------------------------------------------

namespace {
// Null means either no render system or one without a window, so callers handle both cases with
// one test.
Window* CurrentWindow() {
  RenderSystem* rs = RenderSystem::Current();
  return rs ? rs->window() : nullptr;
}
}  // namespace

int Screen::width() {
  RenderSystem* rs = RenderSystem::Current();
  return rs ? rs->width() : 1280;
}
int Screen::height() {
  RenderSystem* rs = RenderSystem::Current();
  return rs ? rs->height() : 720;
}
bool Screen::fullScreen() {
  Window* w = CurrentWindow();
  return w && w->fullScreen();
}
void Screen::SetFullScreen(bool on) {
  if (Window* w = CurrentWindow()) w->SetFullScreen(on);
}
std::vector<Resolution> Screen::resolutions() {
  if (Window* w = CurrentWindow()) return w->DisplayModes();
  // Callers without a window still get one entry, the current virtual size at a nominal 60.
  return {Resolution{width(), height(), 60}};
}
// In full screen this is the desktop's mode; otherwise it is the window's size with the desktop's
// refresh rate.
Resolution Screen::currentResolution() {
  if (Window* w = CurrentWindow())
    return w->fullScreen() ? w->DesktopMode() : Resolution{w->width(), w->height(), w->DesktopMode().refreshRate};
  return {width(), height(), 60};
}
void Screen::SetResolution(int w, int h, bool full) {
  if (w <= 0 || h <= 0) {
    Log::Warning("Screen::SetResolution: refused " + std::to_string(w) + "x" + std::to_string(h));
    return;
  }
  if (Window* win = CurrentWindow()) {
    // Full screen is left before the size is set, so the size applies to the ordinary window. When
    // going full screen, w and h are not passed on.
    win->SetFullScreen(full);
    if (!full) win->SetSize(w, h);
  } else if (RenderSystem* rs = RenderSystem::Current()) {
    // Without a window only the virtual size changes, and full has no effect.
    rs->SetHeadlessSize(w, h);
  }
}
float Screen::dpi() { return 96; }

}  // namespace engine
