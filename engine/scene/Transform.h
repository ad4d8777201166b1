// Every scene object has exactly one Transform: its place in the hierarchy and its local position, rotation
// and scale. World values are derived through the parents' matrices (shear is possible under non-uniformly
// scaled parents; rotation() and lossyScale() then approximate, as the game expects).
#pragma once

#include <vector>

#include "engine/math/Math.h"
#include "engine/scene/Component.h"

namespace engine {

enum class Space { Self, World };

// Told whenever a transform's world placement may have changed: it or a parent moved, or it was re-parented.
// Colliders listen, so that a collision world learns which of its colliders moved instead of polling them all.
class TransformObserver {
public:
  virtual void OnTransformChanged() = 0;

protected:
  ~TransformObserver() = default;
};

class Transform final : public Component {
  ENGINE_COMPONENT(Transform)
  Transform() = default;
  Transform(const Transform& o);

  // Hierarchy.
  Transform* parent() const { return mParent; }
  // keepWorld keeps the world position, rotation and (as far as possible) scale.
  void SetParent(Transform* parent, bool keepWorld = true);
  int childCount() const { return static_cast<int>(mChildren.size()); }
  Transform* GetChild(int i) const { return mChildren[static_cast<size_t>(i)]; }
  const std::vector<Transform*>& children() const { return mChildren; }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  Transform* root();
  bool IsChildOf(const Transform* other) const;  // true for itself too
  // Slash path below this transform ("Body/Wing"); null if missing.
  Transform* Find(const std::string& path) const;
  void DetachChildren();

  // Local placement.
  Vector3 localPosition() const { return mLocalPosition; }
  Quaternion localRotation() const { return mLocalRotation; }
  Vector3 localScale() const { return mLocalScale; }
  Vector3 localEulerAngles() const { return mLocalRotation.eulerAngles(); }
  void SetLocalPosition(Vector3 p);
  void SetLocalRotation(Quaternion r);
  void SetLocalScale(Vector3 s);
  void SetLocalEulerAngles(Vector3 e) { SetLocalRotation(Quaternion::Euler(e)); }

  // World placement.
  Vector3 position() const;
  Quaternion rotation() const;
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  Vector3 lossyScale() const;
  void SetPosition(Vector3 p);
  void SetRotation(Quaternion r);
  void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
  void SetPositionAndRotation(Vector3 p, Quaternion r);

  const Matrix4x4& localToWorldMatrix() const;
  Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }

  Vector3 forward() const { return rotation() * Vector3::forward(); }
  Vector3 right() const { return rotation() * Vector3::right(); }
  Vector3 up() const { return rotation() * Vector3::up(); }
  void SetForward(Vector3 f) { SetRotation(Quaternion::LookRotation(f)); }

  Vector3 TransformPoint(Vector3 p) const { return localToWorldMatrix().MultiplyPoint3x4(p); }
  Vector3 InverseTransformPoint(Vector3 p) const { return worldToLocalMatrix().MultiplyPoint3x4(p); }
  Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
  Vector3 InverseTransformDirection(Vector3 d) const { return Quaternion::Inverse(rotation()) * d; }
  Vector3 TransformVector(Vector3 v) const { return localToWorldMatrix().MultiplyVector(v); }
  Vector3 InverseTransformVector(Vector3 v) const { return worldToLocalMatrix().MultiplyVector(v); }

  void Translate(Vector3 delta, Space relativeTo = Space::Self);
  void Rotate(Vector3 eulerDegrees, Space relativeTo = Space::Self);
  void Rotate(Vector3 axis, float degrees, Space relativeTo = Space::Self);
  void RotateAround(Vector3 point, Vector3 axis, float degrees);
  void LookAt(Vector3 worldPosition, Vector3 worldUp = Vector3::up());
  void LookAt(const Transform& target, Vector3 worldUp = Vector3::up()) { LookAt(target.position(), worldUp); }

  // Bumped on every change of this transform or a parent: lets renderers and colliders skip static ones.
  uint32_t changeStamp() const { return mStamp; }
  // Observers hear of every change that bumps the stamp, until removed (a copy of the transform has none).
  void AddObserver(TransformObserver* o);
  void RemoveObserver(TransformObserver* o);

  // Structure stamps, for caches that must not search the hierarchy every frame; a changed stamp never takes a
  // value it had before.
  // ancestryStamp changes when this object or one above it gets another parent, or gains or loses a
  // component: what an object finds above it (its panel, the rectangles whose alpha it takes) stands while it
  // holds. subtreeStamp changes when anything at or below this object gets another parent, another place
  // among its siblings, a component more or less, or another active state: what a search below it found
  // stands while it holds.
  uint64_t ancestryStamp() const { return mAncestryStamp; }
  uint64_t subtreeStamp() const {
    sSubtreeStampsReadAt = sStructureStamp;
    return mSubtreeStamp;
  }
  void AncestryChanged();
  void SubtreeChanged();

private:
  friend class SceneObject;
  friend class World;
  void MarkDirty();
  void NotifyObservers();
  void RemoveChild(Transform* c);

  static inline uint64_t sStructureStamp = 0;
  // The counter's value when a subtree stamp was last read. A transform marked since then has every ancestor
  // marked since then too, so a mark going up stops there: building a deep chain link by link stays linear.
  static inline uint64_t sSubtreeStampsReadAt = 0;

  // A pooled object's move and switch read and write all of these together; the matrix follows.
  Transform* mParent = nullptr;
  std::vector<Transform*> mChildren;
  mutable bool mDirty = true;
  mutable uint32_t mStamp = 1;
  // The first observer is kept here (a transform rarely has more, usually its collider), the rest after it.
  TransformObserver* mObserver = nullptr;
  uint64_t mAncestryStamp = ++sStructureStamp;
  // Not a fresh stamp: a new transform must never look marked-since-the-last-read to the walk above, or a mark
  // from below would stop at it before reaching its ancestors. 1 still differs from a cache's "never read" 0.
  uint64_t mSubtreeStamp = 1;
  Vector3 mLocalPosition;
  Quaternion mLocalRotation;
  Vector3 mLocalScale{1, 1, 1};
  mutable Matrix4x4 mWorld;
  mutable Quaternion mWorldRotation;  // kept with mWorld, under the same dirty flag
  std::vector<TransformObserver*> mMoreObservers;
};

}  // namespace engine
