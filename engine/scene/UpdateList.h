// Inside the scene module only: the components one per-frame pass calls (Update, LateUpdate...), in update
// order: UpdateOrder, then the order they were attached in. A run keeps tens of thousands of components and
// pools swap hundreds in and out every frame, so joining and leaving must cost what changed, not what the list
// holds: entries live in ordered chunks of at most kChunk, so an insert or a removal finds its chunk by a
// binary search and moves at most one chunk's entries. Chunks are recycled, so a steady frame allocates
// nothing.
//
// A removal while the list is being walked only empties the entry (the walk skips it) and is finished when the
// walk ends; inserts never happen during a walk (the world queues them until its next pass).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class Component;

class UpdateList {
public:
  struct Key {
    int32_t order = 0;
    uint64_t sequence = 0;
    friend bool operator<(const Key& a, const Key& b) {
      return a.order != b.order ? a.order < b.order : a.sequence < b.sequence;
    }
    friend bool operator==(const Key& a, const Key& b) = default;
  };

  UpdateList() = default;
  UpdateList(const UpdateList&) = delete;
  UpdateList& operator=(const UpdateList&) = delete;

  // Keys are unique: one per component.
  void Insert(Component* c, Key key);
  void Remove(Key key);
  size_t size() const { return mSize; }
  bool empty() const { return mSize == 0; }

  // Calls fn(Component*) for each entry in order; fn may remove entries (they are skipped from then on).
  template <class Fn>
  void ForEach(Fn&& fn) {
    mWalking = true;
    for (size_t ci = 0; ci < mChunks.size(); ++ci) {
      Chunk& ch = *mChunks[ci];
      for (uint32_t i = 0; i < ch.count; ++i)
        if (Component* c = ch.entries[i].component) fn(c);
    }
    mWalking = false;
    FinishRemovals();
  }
  // The components in order, into out (cleared first).
  void CopyTo(std::vector<Component*>& out) const;

private:
  static constexpr uint32_t kChunk = 64;
  struct Entry {
    Key key;
    Component* component;
  };
  struct Chunk {
    uint32_t count = 0;
    Entry entries[kChunk];
    const Key& last() const { return entries[count - 1].key; }
  };

  // The chunk that holds key or would take it: the first whose last key is not below it, else the last one.
  size_t ChunkFor(Key key) const;
  Chunk* NewChunk();
  void FreeChunk(size_t index);
  void RemoveNow(Key key);
  void FinishRemovals();

  std::vector<Chunk*> mChunks;  // in order, none empty
  std::vector<std::unique_ptr<Chunk>> mStorage;
  std::vector<Chunk*> mSpare;
  std::vector<Key> mPendingRemovals;  // emptied during a walk
  size_t mSize = 0;
  bool mWalking = false;
};

}  // namespace engine
