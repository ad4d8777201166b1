// Helpers for building and measuring UI hierarchies.
#pragma once

#include <memory>
#include <string>

#include "engine/math/Math.h"

namespace engine {

class AudioClip;
class AudioSource;
class SceneObject;
class Transform;

namespace UITools {
// A copy of `prefab` under `parent` with its local position, rotation and scale reset and the parent's
// layer throughout. The copy is active or inactive as the prefab is.
SceneObject* AddChild(SceneObject* parent, const SceneObject& prefab);
// A new empty child on the parent's layer.
SceneObject* AddChild(SceneObject* parent, const std::string& name);
void SetLayerRecursively(SceneObject* o, int layer);
// The box around every widget below (and on) `content`, in the local space of `relativeTo`. Only widgets
// active in the scene count unless considerInactive. With no widget, an empty box at content's position.
Bounds CalculateRelativeWidgetBounds(const Transform& relativeTo, const Transform& content, bool considerInactive = false);
// The same in world space.
Bounds CalculateAbsoluteWidgetBounds(const Transform& content);
// One more than the highest widget depth below `root` (0 with no widget).
int CalculateNextDepth(const SceneObject& root);
// Moves every widget below (and on) `root` by delta in depth.
void AdjustDepth(SceneObject& root, int delta);

// The UI's sounds (clicks and the like): every one plays at volume x soundVolume, on a flat (2D) source of
// the UI's own, so the game's effects settings reach them. soundVolume starts at 1 and is clamped to 0..1.
float soundVolume();
void SetSoundVolume(float v);
// Plays the clip once at volume x soundVolume and the given pitch; nothing (null) for no clip or when the
// UI's sounds are all but off (soundVolume x volume of 0.01 or less).
AudioSource* PlaySound(const std::shared_ptr<AudioClip>& clip, float volume = 1.0f, float pitch = 1.0f);
}  // namespace UITools

}  // namespace engine
