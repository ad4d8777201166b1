// A first-in, first-out queue of handles on a ring of reserved slots: pushing and popping within the
// reserved capacity never allocates, so pools can cycle their objects every frame.
//
//   RefQueue<Cloud> pool(20);
//   pool.Enqueue(cloud);
//   engine::Ref<Cloud> next = pool.Dequeue();   // empty Ref when the queue is empty
#pragma once

#include <cstddef>
#include <vector>

#include "engine/scene/Object.h"

template <class T>
class RefQueue {
public:
  explicit RefQueue(size_t capacity = 16) : mSlots(capacity > 0 ? capacity : 1) {}

  size_t size() const { return mCount; }
  bool empty() const { return mCount == 0; }
  // The oldest entry; empty when there is none.
  engine::Ref<T> Peek() const { return mCount ? mSlots[mHead] : engine::Ref<T>(); }
  const engine::Ref<T>& operator[](size_t i) const { return mSlots[(mHead + i) % mSlots.size()]; }

  void Enqueue(engine::Ref<T> r) {
    if (mCount == mSlots.size()) Grow();
    mSlots[(mHead + mCount) % mSlots.size()] = r;
    ++mCount;
  }
  engine::Ref<T> Dequeue() {
    if (!mCount) return {};
    engine::Ref<T> r = mSlots[mHead];
    mSlots[mHead] = nullptr;
    mHead = (mHead + 1) % mSlots.size();
    --mCount;
    return r;
  }
  void Clear() {
    while (mCount) Dequeue();
    mHead = 0;
  }

private:
  void Grow() {
    std::vector<engine::Ref<T>> bigger(mSlots.size() * 2);
    for (size_t i = 0; i < mCount; ++i) bigger[i] = (*this)[i];
    mSlots.swap(bigger);
    mHead = 0;
  }
  std::vector<engine::Ref<T>> mSlots;
  size_t mHead = 0;
  size_t mCount = 0;
};
