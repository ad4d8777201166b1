#include "engine/physics/detail/Broadphase.h"

#include <bit>
#include <cmath>
#include <limits>

#include "engine/scene/Prefetch.h"

namespace engine::physics_detail {

namespace {
// Leaves of their own are kept this much larger than their colliders, so small moves don't reinsert them.
constexpr float kLeafMargin = 0.1f;
// Emptied cells stay in the tree, this many and one in sixteen leaves more: moving a leaf to where a cell
// opens allocates nothing, where a new leaf allocates its node.
constexpr size_t kSpareLeaves = 64;
// Keys hold 21 bits of each cell coordinate.
constexpr int kKeyBits = 21;
constexpr float kKeyReach = Broadphase::kCellSize * float(1 << (kKeyBits - 1));
}  // namespace

Broadphase::Broadphase() {
  // Deeper than the trees here grow between rebuilds, so that a frame's first casts don't grow them.
  mWalk.reserve(128);
  mStack.reserve(128);
}

uint64_t Broadphase::KeyOf(Vector3 lo, Vector3 hi) {
  const Vector3 size = hi - lo, c = (lo + hi) * 0.5f;
  // Written so that a NaN fails a test and so gets a leaf of its own.
  if (!(size.x <= kMaxCellExtent && size.y <= kMaxCellExtent && size.z <= kMaxCellExtent)) return kOwnLeaf;
  if (!(std::fabs(c.x) < kKeyReach && std::fabs(c.y) < kKeyReach && std::fabs(c.z) < kKeyReach)) return kOwnLeaf;
  // Two cells that came out with one key would only share a leaf: a cell's box is its colliders' own.
  auto part = [](float v) {
    auto i = static_cast<int64_t>(std::floor(v / kCellSize)) + (int64_t(1) << (kKeyBits - 1));
    return static_cast<uint64_t>(i) & ((uint64_t(1) << kKeyBits) - 1);
  };
  return part(c.x) | (part(c.y) << kKeyBits) | (part(c.z) << (2 * kKeyBits));
}

// Only for a cell with live entries.
btDbvtVolume Broadphase::Union(const std::vector<Entry>& entries) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  Vector3 lo(inf, inf, inf), hi(-inf, -inf, -inf);
  for (const Entry& e : entries) {
    if (!e.collider) continue;
    lo = Vector3::Min(lo, e.lo);
    hi = Vector3::Max(hi, e.hi);
  }
  return Box(lo, hi);
}

size_t Broadphase::Cell::TakeSlot() {
  ++live;
  if (firstHole < 0) {
    entries.emplace_back();
    return entries.size() - 1;
  }
  const auto slot = static_cast<size_t>(firstHole);
  firstHole = std::bit_cast<int32_t>(entries[slot].lo.x);
  return slot;
}

void Broadphase::Cell::MakeHole(size_t slot) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  Entry& e = entries[slot];
  e.collider = nullptr;
  // Empty on every axis but x, which carries the list of holes: no box test passes it.
  e.lo = {std::bit_cast<float>(firstHole), inf, inf};
  e.hi = {-inf, -inf, -inf};
  firstHole = static_cast<int32_t>(slot);
  --live;
}

bool Broadphase::Shrinks(const btDbvtVolume& v, const Entry& was, const Entry& now) {
  const btVector3 &lo = v.Mins(), &hi = v.Maxs();
  // A side the entry held and now leaves (a removed entry, with no collider, leaves every side).
  auto left = [&](float wasAt, float edge, float nowAt, bool low) {
    bool held = low ? wasAt <= edge : wasAt >= edge;
    return held && (!now.collider || (low ? nowAt > wasAt : nowAt < wasAt));
  };
  return left(was.lo.x, lo.x(), now.lo.x, true) || left(was.lo.y, lo.y(), now.lo.y, true) ||
         left(was.lo.z, lo.z(), now.lo.z, true) || left(was.hi.x, hi.x(), now.hi.x, false) ||
         left(was.hi.y, hi.y(), now.hi.y, false) || left(was.hi.z, hi.z(), now.hi.z, false);
}

btDbvtVolume Broadphase::Box(Vector3 lo, Vector3 hi, float margin) {
  const btVector3 g(margin, margin, margin);
  return btDbvtVolume::FromMM(ToBt(lo) - g, ToBt(hi) + g);
}

// --- membership ----------------------------------------------------------------------------------------------

void Broadphase::Insert(Collider& c) {
  ShapeState& s = c.shapeState();
  const Vector3 lo = s.aabbMin, hi = s.aabbMax;
  const uint64_t key = KeyOf(lo, hi);
  int index = key == kOwnLeaf ? -1 : Find(key);
  if (index < 0) {
    index = OpenCell(key, Box(lo, hi, key == kOwnLeaf ? kLeafMargin : 0));
  } else if (Cell& cell = mCells[static_cast<size_t>(index)]; cell.spareIndex >= 0) {
    // Back in an emptied cell that is still in the tree, where it was.
    const int last = mSpare.back();
    mSpare[static_cast<size_t>(cell.spareIndex)] = last;
    mCells[static_cast<size_t>(last)].spareIndex = cell.spareIndex;
    mSpare.pop_back();
    cell.spareIndex = -1;
    if (!mBatch) Place(cell.leaf, Box(lo, hi));
  } else if (mBatch) {
    // Its cell's box comes at the end of the batch.
  } else if (btDbvtVolume box = Box(lo, hi); !cell.leaf->volume.Contain(box)) {
    Merge(cell.leaf->volume, box, box);
    Place(cell.leaf, box);
  }
  Cell& cell = mCells[static_cast<size_t>(index)];
  const Entry* was = cell.entries.data();
  const size_t slot = cell.TakeSlot();
  if (cell.entries.data() != was && key != kOwnLeaf) RefreshHints(key);
  cell.entries[slot] = {lo, hi, &c};
  s.cell = index;
  s.slot = static_cast<int>(slot);
  s.entryHint = &cell.entries[slot];
  ++mCount;
}

void Broadphase::Remove(Collider& c) {
  ShapeState& s = c.shapeState();
  if (s.cell < 0) return;
  const int index = s.cell;
  Cell& cell = mCells[static_cast<size_t>(index)];
  PrefetchLines(cell.entries.data(), cell.entries.size() * sizeof(Entry));
  __builtin_prefetch(cell.leaf);
  const auto slot = static_cast<size_t>(s.slot);
  const Entry old = cell.entries[slot];
  cell.MakeHole(slot);
  s.cell = s.slot = -1;
  --mCount;
  if (cell.empty()) {
    CloseCell(index);
  } else if (Shrinks(cell.leaf->volume, old, Entry{})) {
    // Shrunk now, while the cell's entries are in the cache, rather than at the end of the step when they
    // have left it again.
    if (mBatch || cell.key == kOwnLeaf) {
      MarkLoose(index);
    } else {
      const btDbvtVolume v = Union(cell.entries);
      if (NotEqual(v, cell.leaf->volume)) {
        cell.leaf->volume = v;
        RefitUp(cell.leaf);
      }
    }
  }
}

void Broadphase::Update(Collider& c) {
  ShapeState& s = c.shapeState();
  if (s.cell < 0) return;
  const Vector3 lo = s.aabbMin, hi = s.aabbMax;
  const uint64_t key = KeyOf(lo, hi);
  Cell& cell = mCells[static_cast<size_t>(s.cell)];
  if (key != cell.key) {
    Remove(c);
    Insert(c);
    return;
  }
  Entry& e = cell.entries[static_cast<size_t>(s.slot)];
  const Entry old = e;
  e.lo = lo;
  e.hi = hi;
  btDbvtNode* leaf = cell.leaf;
  btDbvtVolume tight = Box(lo, hi);
  if (mBatch) {
    // A leaf of its own that went far is out of place in the tree until the next rebuild.
    if (key == kOwnLeaf && !Intersect(leaf->volume, tight)) ++mReinserts;
    return;
  }
  if (key != kOwnLeaf) {
    // The cell stays where it is in the tree: its colliders' centres never leave it, so its box can't
    // wander off.
    if (Shrinks(leaf->volume, old, e)) MarkLoose(s.cell);
    if (!leaf->volume.Contain(tight)) {
      Merge(leaf->volume, tight, tight);
      Place(leaf, tight);
    }
    return;
  }
  if (leaf->volume.Contain(tight)) return;  // still inside the leaf's margin
  btDbvtVolume fat = Box(lo, hi, kLeafMargin);
  // A short move: the leaf keeps its place and the boxes above it grow as far as needed.
  if (Intersect(leaf->volume, tight)) {
    Place(leaf, fat);
    return;
  }
  mTree.update(leaf, fat);
  ++mReinserts;
}

bool Broadphase::Leaves(const Collider& c) const {
  const ShapeState& s = c.shapeState();
  return s.cell >= 0 && KeyOf(s.aabbMin, s.aabbMax) != mCells[static_cast<size_t>(s.cell)].key;
}

int Broadphase::OpenCell(uint64_t key, const btDbvtVolume& volume) {
  int index;
  btDbvtVolume v = volume;
  if (!mSpare.empty()) {
    index = mSpare.back();
    mSpare.pop_back();
    Cell& cell = mCells[static_cast<size_t>(index)];
    cell.spareIndex = -1;
    if (cell.key != kOwnLeaf) EraseKey(cell.key);
    if (!mBatch) mTree.update(cell.leaf, v);
  } else {
    if (!mFree.empty()) {
      index = mFree.back();
      mFree.pop_back();
    } else {
      index = static_cast<int>(mCells.size());
      mCells.emplace_back();
      mCells.back().entries.reserve(8);
    }
    mCells[static_cast<size_t>(index)].leaf = mTree.insert(v, reinterpret_cast<void*>(static_cast<intptr_t>(index)));
  }
  mCells[static_cast<size_t>(index)].key = key;
  if (key != kOwnLeaf) AddKey(key, index);
  ++mReinserts;
  return index;
}

size_t Broadphase::SpareLimit() const { return kSpareLeaves + leafCount() / 16; }

void Broadphase::CloseCell(int index) {
  Cell& cell = mCells[static_cast<size_t>(index)];
  cell.Clear();  // holes only
  if (mSpare.size() < SpareLimit()) {
    // Kept in the tree (and under its key) for the next cell that opens, or for its colliders coming back.
    cell.spareIndex = static_cast<int>(mSpare.size());
    mSpare.push_back(index);
    MarkLoose(index);
    return;
  }
  DropLeaf(index);
}

void Broadphase::DropLeaf(int index) {
  Cell& cell = mCells[static_cast<size_t>(index)];
  if (cell.key != kOwnLeaf) EraseKey(cell.key);
  mTree.remove(cell.leaf);
  cell.leaf = nullptr;
  cell.key = kNoKey;
  cell.loose = false;
  cell.spareIndex = -1;
  mFree.push_back(index);
}

void Broadphase::StartAfresh() {
  mSpare.clear();
  for (size_t i = 0; i < mCells.size(); ++i) {
    Cell& cell = mCells[i];
    if (!cell.leaf) continue;
    cell.Clear();
    // Under no key: a cell that opens takes it wherever it is.
    cell.key = kOwnLeaf;
    cell.spareIndex = static_cast<int>(mSpare.size());
    mSpare.push_back(static_cast<int>(i));
  }
  for (Slot& slot : mSlots) slot.key = kNoKey;
  mKeys = 0;
  mCount = 0;
  mBatch = true;
  // Every leaf goes where its cell now is.
  mReinserts = leafCount() + 65;
}

void Broadphase::StartBatch() { mBatch = true; }

void Broadphase::FinishBatch() {
  mBatch = false;
  while (mSpare.size() > SpareLimit()) {
    const int index = mSpare.back();
    mSpare.pop_back();
    mCells[static_cast<size_t>(index)].spareIndex = -1;
    DropLeaf(index);
  }
  for (Cell& cell : mCells) {
    if (!cell.leaf) continue;
    cell.loose = false;
    if (cell.empty()) {
      const btVector3 c = cell.leaf->volume.Center();
      cell.leaf->volume = btDbvtVolume::FromMM(c, c);
    } else if (cell.key == kOwnLeaf) {
      cell.leaf->volume = Box(cell.entries[0].lo, cell.entries[0].hi, kLeafMargin);
    } else {
      cell.leaf->volume = Union(cell.entries);
    }
  }
  mLoose.clear();
  if (mReinserts > leafCount() / 2 + 64) {
    Rebuild();
    mReinserts = 0;
  } else if (mTree.m_root) {
    Refit(mTree.m_root);
  }
}

void Broadphase::Refit(btDbvtNode* n) {
  if (n->isleaf()) return;
  Refit(n->childs[0]);
  Refit(n->childs[1]);
  Merge(n->childs[0]->volume, n->childs[1]->volume, n->volume);
}

void Broadphase::MarkLoose(int index) {
  Cell& cell = mCells[static_cast<size_t>(index)];
  if (cell.loose) return;
  cell.loose = true;
  mLoose.push_back(index);
}

void Broadphase::Place(btDbvtNode* leaf, const btDbvtVolume& volume) {
  leaf->volume = volume;
  for (btDbvtNode* p = leaf->parent; p && !p->volume.Contain(volume); p = p->parent)
    Merge(p->childs[0]->volume, p->childs[1]->volume, p->volume);
}

void Broadphase::RefitUp(btDbvtNode* leaf) {
  for (btDbvtNode* p = leaf->parent; p; p = p->parent) {
    btDbvtVolume merged;
    Merge(p->childs[0]->volume, p->childs[1]->volume, merged);
    if (!NotEqual(merged, p->volume)) return;
    p->volume = merged;
  }
}

void Broadphase::Maintain() {
  // More spare leaves than are worth keeping (after a Clear, or a field emptied): the tree lets them go.
  while (mSpare.size() > SpareLimit()) {
    const int index = mSpare.back();
    mSpare.pop_back();
    mCells[static_cast<size_t>(index)].spareIndex = -1;
    DropLeaf(index);
  }
  for (int index : mLoose) {
    Cell& cell = mCells[static_cast<size_t>(index)];
    if (!cell.loose) continue;  // closed since, or listed twice
    cell.loose = false;
    if (!cell.leaf) continue;
    btDbvtVolume v;
    if (cell.empty()) {
      // A spare leaf: a point where it was, which no query's path is likely to cross.
      const btVector3 c = cell.leaf->volume.Center();
      v = btDbvtVolume::FromMM(c, c);
    } else if (cell.key == kOwnLeaf) {
      continue;
    } else {
      v = Union(cell.entries);
    }
    if (NotEqual(v, cell.leaf->volume)) {
      cell.leaf->volume = v;
      RefitUp(cell.leaf);
    }
  }
  mLoose.clear();
  // Leaves put in one by one (a field loaded, cells opening along the way, far movers) make a deep tree:
  // rebuild it once as many have gone in as half the tree holds.
  if (mReinserts > leafCount() / 2 + 64) {
    Rebuild();
    mReinserts = 0;
  }
}

void Broadphase::Rebuild() {
  mLeafNodes.clear();
  mInnerNodes.clear();
  if (!mTree.m_root) return;
  std::vector<btDbvtNode*>& open = mRebuildStack;
  open.clear();
  open.push_back(mTree.m_root);
  while (!open.empty()) {
    btDbvtNode* n = open.back();
    open.pop_back();
    if (n->isleaf()) {
      mLeafNodes.push_back(n);
    } else {
      mInnerNodes.push_back(n);
      open.push_back(n->childs[0]);
      open.push_back(n->childs[1]);
    }
  }
  if (mLeafNodes.size() < 3) return;
  // The sort keys are copied out of the nodes once, so the passes below run over one compact array instead
  // of chasing node pointers all over memory.
  mLeafRecords.clear();
  for (btDbvtNode* n : mLeafNodes)
    mLeafRecords.push_back({n->volume.Center(), n->volume.Lengths(), n->volume.Mins() + n->volume.Maxs(), n});
  // A full binary tree has one inner node fewer than leaves: the old inner nodes are reused as they are.
  btDbvtNode** pool = mInnerNodes.data();
  struct Builder {
    static btDbvtNode* Build(LeafRecord* first, LeafRecord* last, btDbvtNode* parent, btDbvtNode**& pool) {
      ptrdiff_t n = last - first;
      if (n == 1) {
        first[0].node->parent = parent;
        return first[0].node;
      }
      btVector3 lo = first[0].center, hi = lo;
      for (LeafRecord* p = first + 1; p != last; ++p) {
        lo.setMin(p->center);
        hi.setMax(p->center);
      }
      int axis = (hi - lo).maxAxis();
      // A leaf as wide as the whole group and far wider than its fellows (the ground under a field) would
      // widen every box on its way down and so let every path in: it hangs from this node instead.
      float total = 0;
      for (LeafRecord* p = first; p != last; ++p) total += p->lengths[axis];
      LeafRecord* wide = nullptr;
      float wideSize = std::max(0.5f * (hi - lo)[axis], 4 * total / float(n));
      for (LeafRecord* p = first; p != last; ++p) {
        float size = p->lengths[axis];
        if (size > wideSize) wideSize = size, wide = p;
      }
      if (wide && n > 2) {
        std::swap(*wide, last[-1]);
        btDbvtNode* node = *pool++;
        node->parent = parent;
        node->childs[0] = Build(first, last - 1, node, pool);
        node->childs[1] = last[-1].node;
        last[-1].node->parent = node;
        Merge(node->childs[0]->volume, node->childs[1]->volume, node->volume);
        return node;
      }
      LeafRecord* mid = first + n / 2;
      std::nth_element(first, mid, last,
                       [axis](const LeafRecord& a, const LeafRecord& b) { return a.sum[axis] < b.sum[axis]; });
      btDbvtNode* node = *pool++;
      node->parent = parent;
      node->childs[0] = Build(first, mid, node, pool);
      node->childs[1] = Build(mid, last, node, pool);
      Merge(node->childs[0]->volume, node->childs[1]->volume, node->volume);
      return node;
    }
  };
  mTree.m_root = Builder::Build(mLeafRecords.data(), mLeafRecords.data() + mLeafRecords.size(), nullptr, pool);
}

// --- the grid's keys -----------------------------------------------------------------------------------------

int Broadphase::Find(uint64_t key) const {
  if (mSlots.empty()) return -1;
  const size_t mask = mSlots.size() - 1;
  for (size_t i = Home(key);; i = (i + 1) & mask) {
    if (mSlots[i].key == key) {
      __builtin_prefetch(mSlots[i].hints[0]);
      __builtin_prefetch(mSlots[i].hints[1]);
      return mSlots[i].cell;
    }
    if (mSlots[i].key == kNoKey) return -1;
  }
}

void Broadphase::RefreshHints(uint64_t key) {
  if (mSlots.empty()) return;
  const size_t mask = mSlots.size() - 1;
  for (size_t i = Home(key); mSlots[i].key != kNoKey; i = (i + 1) & mask)
    if (mSlots[i].key == key) {
      const Cell& cell = mCells[static_cast<size_t>(mSlots[i].cell)];
      mSlots[i].hints[0] = cell.leaf;
      mSlots[i].hints[1] = cell.entries.data();
      return;
    }
}

void Broadphase::AddKey(uint64_t key, int cell) {
  if ((mKeys + 1) * 2 > mSlots.size()) {
    std::vector<Slot> old;
    old.swap(mSlots);
    const size_t size = std::max<size_t>(64, old.size() * 2);
    mSlots.assign(size, {kNoKey, -1, {nullptr, nullptr}});
    mShift = 64 - std::countr_zero(size);
    mKeys = 0;
    for (const Slot& s : old)
      if (s.key != kNoKey) AddKey(s.key, s.cell);
  }
  const size_t mask = mSlots.size() - 1;
  size_t i = Home(key);
  while (mSlots[i].key != kNoKey) i = (i + 1) & mask;
  const Cell& c = mCells[static_cast<size_t>(cell)];
  mSlots[i] = {key, cell, {c.leaf, c.entries.data()}};
  ++mKeys;
}

void Broadphase::EraseKey(uint64_t key) {
  if (mSlots.empty()) return;
  const size_t mask = mSlots.size() - 1;
  size_t i = Home(key);
  while (mSlots[i].key != key) {
    if (mSlots[i].key == kNoKey) return;
    i = (i + 1) & mask;
  }
  // Later slots of the same run move back into the gap, so that every key stays reachable from its home
  // without tombstones.
  for (size_t j = i;;) {
    j = (j + 1) & mask;
    if (mSlots[j].key == kNoKey) break;
    const size_t home = Home(mSlots[j].key);
    if (((j - home) & mask) >= ((j - i) & mask)) {
      mSlots[i] = mSlots[j];
      i = j;
    }
  }
  mSlots[i].key = kNoKey;
  --mKeys;
}

}  // namespace engine::physics_detail
