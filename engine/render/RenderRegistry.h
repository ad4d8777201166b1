// The live render components, kept in lists that the renderer walks each frame. Components add themselves
// in OnEnable and remove themselves in OnDisable (and in their destructor, should the world skip it), so the
// lists hold only enabled components of active objects. They exist whether or not a RenderSystem does.
#pragma once

#include <cstdint>
#include <vector>

namespace engine {

class Camera;
class Light;
class Renderer;
class Projector;

namespace detail {
// A component's place in a registry list. Copies (Instantiate) start unregistered.
struct RegistrySlot {
  int index = -1;
  RegistrySlot() = default;
  RegistrySlot(const RegistrySlot&) {}
  RegistrySlot& operator=(const RegistrySlot&) { return *this; }
};

template <class T>
class RegistryList {
public:
  void Add(T* item, RegistrySlot& slot) {
    if (slot.index >= 0) return;
    slot.index = static_cast<int>(mItems.size());
    mItems.push_back(item);
    mSlots.push_back(&slot);
    ++mStamp;
  }
  void Remove(RegistrySlot& slot) {
    if (slot.index < 0) return;
    size_t i = static_cast<size_t>(slot.index);
    size_t last = mItems.size() - 1;
    if (i != last) {
      mItems[i] = mItems[last];
      mSlots[i] = mSlots[last];
      mSlots[i]->index = static_cast<int>(i);
    }
    mItems.pop_back();
    mSlots.pop_back();
    slot.index = -1;
    ++mStamp;
  }
  const std::vector<T*>& items() const { return mItems; }
  // Bumped on every add and remove.
  uint64_t stamp() const { return mStamp; }

private:
  std::vector<T*> mItems;
  std::vector<RegistrySlot*> mSlots;
  uint64_t mStamp = 0;
};
}  // namespace detail

struct RenderRegistry {
  static detail::RegistryList<Camera>& cameras();
  static detail::RegistryList<Light>& lights();
  static detail::RegistryList<Renderer>& renderers();
  static detail::RegistryList<Projector>& projectors();
};

}  // namespace engine
