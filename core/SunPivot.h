// The sun, as far as the menus reach it so far: its stack of timed light overrides and the screen colour
// blended from them (the screen fades ride on it). The sun clock, the shadow test and the sky colours come
// with the game core and complete this class.
//
//   LightOverride flash;  flash.mOverrideScreenColor = true;  flash.mScreenColor = {255, 255, 255, 255};
//   sun->AddColorOverride(std::make_shared<LightOverride>(flash));
//   engine::Color c = sun->GetCurrentScreenColor(sun->defaultScreenFadeColor);
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Mathf.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "ui/ScreenFadeManager.h"
#include "ui/VelkoraHUD.h"
#include "world/LightOverride.h"

// One live entry of the override stack. The override is shared with whoever added it, so the same record
// may be live several times.
struct LightOverrideInstance {
  std::shared_ptr<LightOverride> mOverride;
  // Starts at the duration and goes negative during the blend-out.
  float mTimeLeft = 0;
  float mCurrentWeight = 0;
};

class SunPivot : public engine::Component {
  ENGINE_COMPONENT(SunPivot)

  // Base colour of the screen fades: white with no alpha, so a fade at the bottom of the stack takes its
  // hue from the fade itself.
  engine::Color defaultScreenFadeColor{1, 1, 1, 0};
  // Ascending priority; equal priorities in the order they were added.
  std::vector<LightOverrideInstance> mLightAndColorOverrides;

  void AddColorOverride(std::shared_ptr<LightOverride> o) {
    if (!o) return;
    size_t at = 0;
    for (size_t i = mLightAndColorOverrides.size(); i-- > 0;)
      if (mLightAndColorOverrides[i].mOverride->mPriority <= o->mPriority) {
        at = i + 1;
        break;
      }
    LightOverrideInstance entry;
    entry.mTimeLeft = o->mDuration;
    entry.mOverride = std::move(o);
    mLightAndColorOverrides.insert(mLightAndColorOverrides.begin() + static_cast<std::ptrdiff_t>(at), entry);
  }

  // Removes the topmost entry with that tag, at most one.
  void RemoveColorOverride(const std::string& tag) {
    for (size_t i = mLightAndColorOverrides.size(); i-- > 0;)
      if (mLightAndColorOverrides[i].mOverride->mTag == tag) {
        mLightAndColorOverrides.erase(mLightAndColorOverrides.begin() + static_cast<std::ptrdiff_t>(i));
        return;
      }
  }

  void UpdateColorOverrides(float dt) {
    for (size_t i = mLightAndColorOverrides.size(); i-- > 0;) {
      LightOverrideInstance& e = mLightAndColorOverrides[i];
      const LightOverride& o = *e.mOverride;
      e.mTimeLeft -= dt;
      if (e.mTimeLeft < -o.mBlendOutTime) {
        mLightAndColorOverrides.erase(mLightAndColorOverrides.begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
      float w = 1;
      if (e.mTimeLeft < 0 && o.mBlendOutTime > 0) w = (e.mTimeLeft + o.mBlendOutTime) / o.mBlendOutTime;
      const float elapsed = o.mDuration - e.mTimeLeft;
      if (o.mBlendInTime > 0 && elapsed < o.mBlendInTime) w = elapsed / o.mBlendInTime;
      e.mCurrentWeight = w;
      if (w > 0 && o.mScreenColor.a >= 1) ActivateFadeManager();
    }
  }

  engine::Color GetCurrentScreenColor(engine::Color baseColor) const {
    engine::Color c = baseColor;
    if (!mLightAndColorOverrides.empty() && mLightAndColorOverrides.front().mOverride->mOverrideScreenColor) {
      c = mLightAndColorOverrides.front().mOverride->mScreenColor.ToColor();
      c.a = 0;
    }
    for (const LightOverrideInstance& e : mLightAndColorOverrides)
      if (e.mOverride->mOverrideScreenColor)
        c = engine::Color::Lerp(c, e.mOverride->mScreenColor.ToColor(), e.mOverride->mBlendWeight * e.mCurrentWeight);
    return c;
  }

  // The sun's frame step as far as the overrides go: every second frame while time runs, with the time
  // since the last step, so fades also run on the menus and freeze while the game is paused.
  void Update() override {
    mSinceLastStep += engine::Time::deltaTime();
    if (engine::Time::timeScale() <= 0 || engine::Time::frameCount() % 2 != 0) return;
    UpdateColorOverrides(mSinceLastStep);
    mSinceLastStep = 0;
  }

private:
  static void ActivateFadeManager() {
    VelkoraHUD* hud = VelkoraHUD::Instance();
    if (!hud || !hud->fadeManager) return;
    engine::SceneObject& o = hud->fadeManager->gameObject();
    if (!o.activeSelf()) o.SetActive(true);
  }
  float mSinceLastStep = 0;
};
