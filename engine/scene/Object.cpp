/*
 * Gives each object an instance id and a table slot, reusing freed slots newest first under a
 * raised generation so that old handles stop resolving.
 */
#include "engine/scene/Object.h"

namespace engine {
namespace {
int gNextInstanceId = 1;
}

uint32_t HandleTable::Acquire(Object* o, uint32_t& generation) {
  uint32_t index;
  if (sFreeHead != 0xffffffffu) {
    index = sFreeHead;
    sFreeHead = sSlots[index].nextFree;
  } else {
    index = static_cast<uint32_t>(sSlots.size());
    sSlots.emplace_back();
  }
  sSlots[index].object = o;
  sSlots[index].nextFree = 0xffffffffu;
  // A new slot hands out 1; after one release its next object gets 2.
  generation = sSlots[index].generation;
  ++sLive;
  return index;
}

void HandleTable::Release(uint32_t index) {
  Slot& s = sSlots[index];
  s.object = nullptr;
  // Generation 0 is never handed out, so an empty Ref can never resolve.
  if (++s.generation == 0) s.generation = 1;
  s.nextFree = sFreeHead;
  sFreeHead = index;
  --sLive;
}

Object::Object() : mInstanceId(gNextInstanceId++) { mHandleIndex = HandleTable::Acquire(this, mHandleGeneration); }

Object::Object(const Object&) : Object() {}

Object::~Object() { ReleaseHandle(); }

void Object::ReleaseHandle() {
  // The world may release before the destructor does; releasing twice would free the slot twice.
  if (mHandleIndex == kNoHandle) return;
  HandleTable::Release(mHandleIndex);
  mHandleIndex = kNoHandle;
}

}  // namespace engine
