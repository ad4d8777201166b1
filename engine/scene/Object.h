// The base of scene objects and components: a unique instance id and a slot in the handle table, so that
// Ref<T> handles can tell when their object has been destroyed.
//
//   engine::Ref<Player> mPlayer;       // weak; reads as empty once the player is destroyed
//   if (Player* p = mPlayer.Get()) ...
//   if (mPlayer) ...
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <string>
#include <vector>

namespace engine {

class Object {
public:
  virtual ~Object();
  int GetInstanceID() const { return mInstanceId; }
  uint32_t HandleIndex() const { return mHandleIndex; }
  uint32_t HandleGeneration() const { return mHandleGeneration; }
  // False once the object has been destroyed (immediately or at the end of the frame); Refs are then empty.
  bool IsAlive() const { return mHandleIndex != kNoHandle; }

protected:
  Object();
  // Copies get an identity of their own.
  Object(const Object&);
  Object& operator=(const Object&) = delete;

private:
  friend class World;
  friend class HandleTable;
  static constexpr uint32_t kNoHandle = 0xffffffffu;
  void ReleaseHandle();  // Refs go empty; called by the world when the object is destroyed
  int mInstanceId;
  uint32_t mHandleIndex;
  uint32_t mHandleGeneration;
};

// Generation-checked slots: one per live Object.
class HandleTable {
public:
  static Object* Resolve(uint32_t index, uint32_t generation) {
    if (index >= sSlots.size()) return nullptr;
    const Slot& s = sSlots[index];
    return s.generation == generation ? s.object : nullptr;
  }
  static size_t LiveCount() { return sLive; }

private:
  friend class Object;
  struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
    uint32_t nextFree = 0xffffffffu;
  };
  static uint32_t Acquire(Object* o, uint32_t& generation);
  static void Release(uint32_t index);
  static inline std::vector<Slot> sSlots;
  static inline uint32_t sFreeHead = 0xffffffffu;
  static inline size_t sLive = 0;
};

// Untyped weak handle. Typed code uses Ref<T>; readers of reflected fields set it through Set(), which
// refuses objects of the wrong type.
class RefBase {
public:
  Object* GetObject() const { return HandleTable::Resolve(mIndex, mGeneration); }
  explicit operator bool() const { return GetObject() != nullptr; }
  void Reset() { mIndex = 0xffffffffu, mGeneration = 0; }
  // False (and the handle left empty) if o is not of the handle's type.
  bool Set(Object* o) {
    if (o && !mAccept(o)) {
      Reset();
      return false;
    }
    Assign(o);
    return true;
  }
  bool Accepts(Object* o) const { return o && mAccept(o); }
  friend bool operator==(const RefBase& a, const RefBase& b) { return a.GetObject() == b.GetObject(); }

protected:
  using AcceptFn = bool (*)(Object*);
  explicit RefBase(AcceptFn accept) : mAccept(accept) {}
  void Assign(Object* o) {
    if (o && o->IsAlive()) {
      mIndex = o->HandleIndex();
      mGeneration = o->HandleGeneration();
    } else {
      Reset();
    }
  }
  uint32_t mIndex = 0xffffffffu;
  uint32_t mGeneration = 0;
  AcceptFn mAccept;
};

template <class T>
class Ref : public RefBase {
public:
  Ref() : RefBase(&AcceptT) {}
  Ref(std::nullptr_t) : RefBase(&AcceptT) {}
  Ref(T* o) : RefBase(&AcceptT) { Assign(o); }
  template <class U>
    requires std::is_base_of_v<T, U>
  Ref(const Ref<U>& other) : RefBase(&AcceptT) {
    Assign(other.Get());
  }
  Ref(const Ref&) = default;
  Ref& operator=(const Ref& o) {
    mIndex = o.mIndex;
    mGeneration = o.mGeneration;
    return *this;
  }
  Ref& operator=(T* o) {
    Assign(o);
    return *this;
  }
  Ref& operator=(std::nullptr_t) {
    Reset();
    return *this;
  }

  T* Get() const { return static_cast<T*>(GetObject()); }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return GetObject() != nullptr; }
  friend bool operator==(const Ref& a, const Ref& b) { return a.GetObject() == b.GetObject(); }
  friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }
  friend bool operator==(const Ref& a, std::nullptr_t) { return !a; }

  // A handle to a U if the object is one, else empty.
  template <class U>
  Ref<U> As() const {
    return Ref<U>(dynamic_cast<U*>(Get()));
  }

private:
  static bool AcceptT(Object* o) { return dynamic_cast<T*>(o) != nullptr; }
};

}  // namespace engine
