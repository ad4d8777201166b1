#include "engine/scene/Transform.h"

#include <algorithm>

#include "engine/io/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace engine {

Transform::Transform(const Transform& o)
    : Component(o), mLocalPosition(o.mLocalPosition), mLocalRotation(o.mLocalRotation), mLocalScale(o.mLocalScale) {}

// Chains can be far deeper than the call stack, so neither walk below recurses.
void Transform::MarkDirty() {
  mDirty = true;
  ++mStamp;
  if (mObserver) NotifyObservers();  // most transforms have none
  if (mChildren.empty()) return;
  // Observers may move other transforms, so the scratch list is taken for the walk and a nested call makes its own.
  thread_local std::vector<Transform*> scratch;
  std::vector<Transform*> stack;
  stack.swap(scratch);
  stack.assign(mChildren.begin(), mChildren.end());
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    t->mDirty = true;
    ++t->mStamp;
    if (t->mObserver) t->NotifyObservers();
    stack.insert(stack.end(), t->mChildren.begin(), t->mChildren.end());
  }
  stack.swap(scratch);
}

void Transform::NotifyObservers() {
  if (!mObserver) return;
  if (mMoreObservers.empty()) {
    mObserver->OnTransformChanged();
    return;
  }
  // Observers may add or remove others while told: each that was there at the start is told once, if it is
  // still there. The scratch list is taken for the walk, as a nested change makes its own.
  thread_local std::vector<TransformObserver*> scratch;
  std::vector<TransformObserver*> told;
  told.swap(scratch);
  told.assign(1, mObserver);
  told.insert(told.end(), mMoreObservers.begin(), mMoreObservers.end());
  for (TransformObserver* o : told)
    if (o == mObserver || std::find(mMoreObservers.begin(), mMoreObservers.end(), o) != mMoreObservers.end())
      o->OnTransformChanged();
  told.clear();
  told.swap(scratch);
}

void Transform::AddObserver(TransformObserver* o) {
  if (!o || o == mObserver) return;
  if (!mObserver) {
    mObserver = o;
    return;
  }
  if (std::find(mMoreObservers.begin(), mMoreObservers.end(), o) == mMoreObservers.end())
    mMoreObservers.push_back(o);
}

void Transform::RemoveObserver(TransformObserver* o) {
  if (!o) return;
  if (o == mObserver) {
    // The next one moves up, so they keep hearing in the order they were added.
    if (mMoreObservers.empty()) {
      mObserver = nullptr;
    } else {
      mObserver = mMoreObservers.front();
      mMoreObservers.erase(mMoreObservers.begin());
    }
    return;
  }
  auto it = std::find(mMoreObservers.begin(), mMoreObservers.end(), o);
  if (it != mMoreObservers.end()) mMoreObservers.erase(it);
}

void Transform::AncestryChanged() {
  const uint64_t stamp = ++sStructureStamp;
  // Iterative: hierarchies can be far deeper than the stack allows recursion.
  static std::vector<Transform*> open;
  open.clear();
  open.push_back(this);
  while (!open.empty()) {
    Transform* t = open.back();
    open.pop_back();
    t->mAncestryStamp = stamp;
    open.insert(open.end(), t->mChildren.begin(), t->mChildren.end());
  }
}

void Transform::SubtreeChanged() {
  const uint64_t stamp = ++sStructureStamp;
  mSubtreeStamp = stamp;
  for (Transform* t = mParent; t && t->mSubtreeStamp <= sSubtreeStampsReadAt; t = t->mParent)
    t->mSubtreeStamp = stamp;
}


const Matrix4x4& Transform::localToWorldMatrix() const {
  if (!mDirty) return mWorld;
  // Marking dirty marks the whole subtree, so the dirty transforms form an unbroken run up from this one: find
  // its top, then fill the run in from there down.
  thread_local std::vector<const Transform*> run;
  run.clear();
  for (const Transform* t = this; t && t->mDirty; t = t->mParent) run.push_back(t);
  for (size_t i = run.size(); i-- > 0;) {
    const Transform* t = run[i];
    Matrix4x4 local = Matrix4x4::TRS(t->mLocalPosition, t->mLocalRotation, t->mLocalScale);
    if (t->mParent) {
      t->mWorld = t->mParent->mWorld * local;
      t->mWorldRotation = (t->mParent->mWorldRotation * t->mLocalRotation).normalized();
    } else {
      t->mWorld = local;
      t->mWorldRotation = t->mLocalRotation;
    }
    t->mDirty = false;
  }
  return mWorld;
}

void Transform::SetLocalPosition(Vector3 p) {
  mLocalPosition = p;
  MarkDirty();
}
void Transform::SetLocalRotation(Quaternion r) {
  mLocalRotation = r.normalized();
  MarkDirty();
}
void Transform::SetLocalScale(Vector3 s) {
  mLocalScale = s;
  MarkDirty();
}

Vector3 Transform::position() const {
  if (!mParent) return mLocalPosition;
  const Matrix4x4& m = localToWorldMatrix();
  return {m(0, 3), m(1, 3), m(2, 3)};
}

Quaternion Transform::rotation() const {
  if (!mParent) return mLocalRotation;
  localToWorldMatrix();  // brings the world rotation up to date with it
  return mWorldRotation;
}

namespace {
// The scale left over once the world rotation is taken out of the world matrix's upper 3x3.
Vector3 ScaleUnder(const Matrix4x4& rs, const Quaternion& rot) {
  Matrix4x4 s = Matrix4x4::Rotate(Quaternion::Inverse(rot)) * rs;
  return {s(0, 0), s(1, 1), s(2, 2)};
}
Matrix4x4 Upper3x3(const Matrix4x4& m) {
  Matrix4x4 r = m;
  r(0, 3) = r(1, 3) = r(2, 3) = 0;
  r(3, 0) = r(3, 1) = r(3, 2) = 0;
  r(3, 3) = 1;
  return r;
}
}  // namespace

Vector3 Transform::lossyScale() const {
  if (!mParent) return mLocalScale;
  return ScaleUnder(Upper3x3(localToWorldMatrix()), rotation());
}

void Transform::SetPosition(Vector3 p) {
  mLocalPosition = mParent ? mParent->InverseTransformPoint(p) : p;
  MarkDirty();
}

void Transform::SetRotation(Quaternion r) {
  mLocalRotation = mParent ? (Quaternion::Inverse(mParent->rotation()) * r).normalized() : r.normalized();
  MarkDirty();
}

void Transform::SetPositionAndRotation(Vector3 p, Quaternion r) {
  SetPosition(p);
  SetRotation(r);
}

bool Transform::IsChildOf(const Transform* other) const {
  for (const Transform* t = this; t; t = t->mParent)
    if (t == other) return true;
  return false;
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->mParent) t = t->mParent;
  return t;
}

void Transform::RemoveChild(Transform* c) {
  for (size_t i = 0; i < mChildren.size(); ++i)
    if (mChildren[i] == c) {
      mChildren.erase(mChildren.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
}

void Transform::SetParent(Transform* parent, bool keepWorld) {
  if (parent == mParent) return;
  // Only an object with children can be asked to go under its own descendant; skipping the walk up for the
  // others keeps building a long chain link by link linear.
  if (parent && (parent == this || (!mChildren.empty() && parent->IsChildOf(this)))) {
    Log::Error("Can't parent '" + name() + "' under its own child '" + parent->name() + "'.");
    return;
  }
  Vector3 worldPos = position();
  Quaternion worldRot = rotation();
  Matrix4x4 worldRS = Upper3x3(localToWorldMatrix());

  World* world = gameObject().mWorld;
  if (mParent) {
    mParent->RemoveChild(this);
    mParent->SubtreeChanged();
  } else {
    world->RemoveRoot(&gameObject());
  }
  mParent = parent;
  if (parent) {
    parent->mChildren.push_back(this);
  } else {
    world->AddRoot(&gameObject());
  }

  if (keepWorld) {
    if (parent) {
      mLocalPosition = parent->InverseTransformPoint(worldPos);
      mLocalRotation = (Quaternion::Inverse(parent->rotation()) * worldRot).normalized();
      Matrix4x4 m = Upper3x3(parent->localToWorldMatrix()).inverse() * worldRS;
      mLocalScale = ScaleUnder(m, mLocalRotation);
    } else {
      mLocalPosition = worldPos;
      mLocalRotation = worldRot;
      mLocalScale = ScaleUnder(worldRS, worldRot);
    }
  }
  MarkDirty();
  AncestryChanged();
  SubtreeChanged();
  gameObject().UpdateActiveInHierarchy();
  // Again once the activation callbacks have run: what they saw is not what a search would find now.
  SubtreeChanged();
}

int Transform::GetSiblingIndex() const {
  const std::vector<Transform*>* list = nullptr;
  std::vector<Transform*> roots;
  if (mParent) {
    list = &mParent->mChildren;
  } else {
    for (SceneObject* r : gameObject().mWorld->roots()) roots.push_back(&r->transform());
    list = &roots;
  }
  for (size_t i = 0; i < list->size(); ++i)
    if ((*list)[i] == this) return static_cast<int>(i);
  return 0;
}

void Transform::SetSiblingIndex(int index) {
  if (!mParent) return;  // root order is creation order
  auto& c = mParent->mChildren;
  mParent->RemoveChild(this);
  index = Mathf::Clamp(index, 0, static_cast<int>(c.size()));
  c.insert(c.begin() + index, this);
  mParent->SubtreeChanged();
}

void Transform::SetAsLastSibling() {
  if (mParent) SetSiblingIndex(static_cast<int>(mParent->mChildren.size()));
}

Transform* Transform::Find(const std::string& path) const {
  const Transform* t = this;
  size_t start = 0;
  while (t && start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (!part.empty()) {
      const Transform* next = nullptr;
      for (Transform* c : t->mChildren)
        if (c->gameObject().name() == part) {
          next = c;
          break;
        }
      t = next;
    }
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return const_cast<Transform*>(t == this && !path.empty() ? nullptr : t);
}

void Transform::DetachChildren() {
  auto children = mChildren;
  for (Transform* c : children) c->SetParent(nullptr, true);
}

void Transform::Translate(Vector3 delta, Space relativeTo) {
  SetPosition(position() + (relativeTo == Space::Self ? TransformDirection(delta) : delta));
}

void Transform::Rotate(Vector3 euler, Space relativeTo) {
  Quaternion q = Quaternion::Euler(euler);
  if (relativeTo == Space::Self) SetLocalRotation(mLocalRotation * q);
  else SetRotation(q * rotation());
}

void Transform::Rotate(Vector3 axis, float degrees, Space relativeTo) {
  Quaternion q = Quaternion::AngleAxis(degrees, axis);
  if (relativeTo == Space::Self) SetLocalRotation(mLocalRotation * q);
  else SetRotation(q * rotation());
}

void Transform::RotateAround(Vector3 point, Vector3 axis, float degrees) {
  Quaternion q = Quaternion::AngleAxis(degrees, axis);
  SetPosition(point + q * (position() - point));
  SetRotation(q * rotation());
}

void Transform::LookAt(Vector3 target, Vector3 worldUp) {
  Vector3 d = target - position();
  if (d.sqrMagnitude() < 1e-12f) return;
  SetRotation(Quaternion::LookRotation(d, worldUp));
}

}  // namespace engine
