/*
 * Keeps components sorted by key across small sorted arrays, so a lookup is two binary searches:
 * over the chunks' last keys, then inside one chunk. Inserting splits a full chunk and removing
 * merges sparse ones. While ForEach runs, Remove only blanks entries and queues their keys;
 * FinishRemovals takes them out once the walking flag is down.
 */
#include "engine/scene/UpdateList.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace engine {

// Needs at least one chunk, as size() - 1 would wrap around on an empty list; callers test for
// that first.
size_t UpdateList::ChunkFor(Key key) const {
  auto it = std::lower_bound(mChunks.begin(), mChunks.end(), key,
                             [](const Chunk* c, const Key& k) { return c->last() < k; });
  if (it == mChunks.end()) return mChunks.size() - 1;
  return static_cast<size_t>(it - mChunks.begin());
}

UpdateList::Chunk* UpdateList::NewChunk() {
  if (!mSpare.empty()) {
    Chunk* c = mSpare.back();
    mSpare.pop_back();
    c->count = 0;
    return c;
  }
  mStorage.push_back(std::make_unique<Chunk>());
  return mStorage.back().get();
}

void UpdateList::FreeChunk(size_t index) {
  mSpare.push_back(mChunks[index]);
  mChunks.erase(mChunks.begin() + static_cast<std::ptrdiff_t>(index));
}

void UpdateList::Insert(Component* c, Key key) {
  if (mWalking) {
    // The world queues what joins during a pass; reaching here would reorder the walk under its feet.
    std::fprintf(stderr, "UpdateList::Insert during a walk\n");
    std::abort();
  }
  if (mChunks.empty()) {
    Chunk* first = NewChunk();
    first->entries[0] = {key, c};
    first->count = 1;
    mChunks.push_back(first);
    ++mSize;
    return;
  }
  size_t ci = ChunkFor(key);
  if (mChunks[ci]->count == kChunk) {
    // Split the full chunk in two halves; the upper one follows it.
    Chunk* upper = NewChunk();
    Chunk* full = mChunks[ci];
    constexpr uint32_t half = kChunk / 2;
    std::memcpy(upper->entries, full->entries + half, sizeof(Entry) * (kChunk - half));
    upper->count = kChunk - half;
    full->count = half;
    mChunks.insert(mChunks.begin() + static_cast<std::ptrdiff_t>(ci) + 1, upper);
    // With 64 entries each half gets 32. A key between the halves goes to the front of the upper
    // one.
    if (full->last() < key) ++ci;
  }
  Chunk& ch = *mChunks[ci];
  Entry* end = ch.entries + ch.count;
  Entry* at = std::lower_bound(ch.entries, end, key, [](const Entry& e, const Key& k) { return e.key < k; });
  std::memmove(at + 1, at, sizeof(Entry) * static_cast<size_t>(end - at));
  *at = {key, c};
  ++ch.count;
  ++mSize;
}

void UpdateList::Remove(Key key) {
  if (!mWalking) {
    RemoveNow(key);
    return;
  }
  if (mChunks.empty()) return;
  Chunk& ch = *mChunks[ChunkFor(key)];
  Entry* end = ch.entries + ch.count;
  Entry* at = std::lower_bound(ch.entries, end, key, [](const Entry& e, const Key& k) { return e.key < k; });
  if (at == end || !(at->key == key) || !at->component) return;
  // The key stays, so the order and the walk's indices hold; the null also stops a second Remove
  // from queueing the key again.
  at->component = nullptr;
  mPendingRemovals.push_back(key);
}

void UpdateList::RemoveNow(Key key) {
  if (mChunks.empty()) return;
  size_t ci = ChunkFor(key);
  Chunk& ch = *mChunks[ci];
  Entry* end = ch.entries + ch.count;
  Entry* at = std::lower_bound(ch.entries, end, key, [](const Entry& e, const Key& k) { return e.key < k; });
  if (at == end || !(at->key == key)) return;
  std::memmove(at, at + 1, sizeof(Entry) * static_cast<size_t>(end - at - 1));
  --ch.count;
  --mSize;
  // An empty chunk can't stay listed: last() would read before its first entry.
  if (ch.count == 0) {
    FreeChunk(ci);
    return;
  }
  // Keep chunks reasonably full, so a walk never visits many near-empty ones: a quarter-full chunk joins a
  // neighbour that has room for it.
  if (ch.count < kChunk / 4) {
    size_t next = ci + 1;
    // A chunk below 16 entries merges only if the sum is at most 32: 15 and 17 join, 15 and 18
    // don't. The result is at most half full, so the next inserts don't split it again at once.
    if (next < mChunks.size() && mChunks[next]->count + ch.count <= kChunk / 2) {
      Chunk& n = *mChunks[next];
      std::memcpy(ch.entries + ch.count, n.entries, sizeof(Entry) * n.count);
      ch.count += n.count;
      FreeChunk(next);
    } else if (ci > 0 && mChunks[ci - 1]->count + ch.count <= kChunk / 2) {
      Chunk& p = *mChunks[ci - 1];
      std::memcpy(p.entries + p.count, ch.entries, sizeof(Entry) * ch.count);
      p.count += ch.count;
      FreeChunk(ci);
    }
  }
}

void UpdateList::FinishRemovals() {
  for (const Key& k : mPendingRemovals) RemoveNow(k);
  mPendingRemovals.clear();
}

// Blanked entries are left out, so a copy taken during a walk can hold fewer components than
// size() reports.
void UpdateList::CopyTo(std::vector<Component*>& out) const {
  out.clear();
  for (const Chunk* ch : mChunks)
    for (uint32_t i = 0; i < ch->count; ++i)
      if (ch->entries[i].component) out.push_back(ch->entries[i].component);
}

}  // namespace engine
