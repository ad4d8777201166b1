// Inside the physics module only: the broad phase, which finds the colliders a query may touch.
//
// Colliders up to a few buildings in size sit in the cells of a uniform grid; a cell keeps a copy of each of
// its colliders' boxes, side by side. The cells, and each collider too large for one (the ground under a
// field), are the leaves of one small tree of boxes. Putting a collider in or taking it out touches its own
// cell and none other, so pools swapping buildings cost the same on a field of any size and a steady frame
// allocates nothing; a query walks the small tree and then reads boxes in a row instead of chasing a tree node
// per collider. The cell edge divides the field's 960-unit chunks, so a floating-origin shift by whole chunks
// moves every cell's colliders into one other cell together.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/physics/detail/Shapes.h"

namespace engine::physics_detail {

// A query's path, origin + s * dir for s from 0, with the query's own half size added to every box it meets.
struct Path {
  Vector3 o, inv, grow;
  Path(Vector3 origin, Vector3 dir, Vector3 g) : o(origin), grow(g) {
    // A zero component gets a huge inverse: its slab then either holds the whole path or none of it.
    inv = {dir.x != 0 ? 1 / dir.x : BT_LARGE_FLOAT, dir.y != 0 ? 1 / dir.y : BT_LARGE_FLOAT,
           dir.z != 0 ? 1 / dir.z : BT_LARGE_FLOAT};
  }
  bool Crosses(Vector3 lo, Vector3 hi, float maxDistance, float& enter, float& exit) const {
    float x1 = (lo.x - grow.x - o.x) * inv.x, x2 = (hi.x + grow.x - o.x) * inv.x;
    float y1 = (lo.y - grow.y - o.y) * inv.y, y2 = (hi.y + grow.y - o.y) * inv.y;
    float z1 = (lo.z - grow.z - o.z) * inv.z, z2 = (hi.z + grow.z - o.z) * inv.z;
    enter = std::max(std::max(std::min(x1, x2), std::min(y1, y2)), std::max(std::min(z1, z2), 0.0f));
    exit = std::min(std::min(std::max(x1, x2), std::max(y1, y2)), std::min(std::max(z1, z2), maxDistance));
    return enter <= exit;
  }
  bool Crosses(const btDbvtVolume& v, float maxDistance, float& enter, float& exit) const {
    return Crosses(FromBt(v.Mins()), FromBt(v.Maxs()), maxDistance, enter, exit);
  }
};

class Broadphase {
public:
  // The grid's cell edge: two building plots of 15 units, 32 cells to a chunk's edge. Larger cells hold more
  // boxes for every query that enters one to test; smaller ones empty and open again with every pool swap.
  static constexpr float kCellSize = 30;
  // Colliders larger than this along any axis (a ground, a cloud bank) get a leaf of their own: in a cell they
  // would widen its box until every query went in.
  static constexpr float kMaxCellExtent = 8 * kCellSize;

  Broadphase();
  Broadphase(const Broadphase&) = delete;
  Broadphase& operator=(const Broadphase&) = delete;

  // The collider's box is its shape state's, as last synced.
  void Insert(Collider& c);
  void Remove(Collider& c);
  // The collider's box changed.
  void Update(Collider& c);
  // Asks for the lines that taking the collider out will touch.
  void PrefetchRemove(const Collider& c) const {
    const ShapeState& s = c.shapeState();
    if (s.cell < 0) return;
    __builtin_prefetch(&mCells[static_cast<size_t>(s.cell)]);
    __builtin_prefetch(s.entryHint);
  }
  // Asks for the hash slot of the cell that putting the collider in (with its box as synced) will look for,
  // then, once that slot and the record of the cell it leaves have come, for the new cell's record, leaf and
  // entries and the old cell's leaf.
  void PrefetchSlot(const Collider& c) const {
    const ShapeState& s = c.shapeState();
    const uint64_t key = KeyOf(s.aabbMin, s.aabbMax);
    if (key != kOwnLeaf && !mSlots.empty()) __builtin_prefetch(&mSlots[Home(key)]);
  }
  void PrefetchCell(const Collider& c) const {
    const ShapeState& s = c.shapeState();
    // The leaf of the cell it leaves, whose box may shrink.
    if (s.cell >= 0) __builtin_prefetch(mCells[static_cast<size_t>(s.cell)].leaf);
    const uint64_t key = KeyOf(s.aabbMin, s.aabbMax);
    if (key == kOwnLeaf) return;
    if (const int index = Find(key); index >= 0) __builtin_prefetch(&mCells[static_cast<size_t>(index)]);
  }
  // Whether the collider's box as it is now belongs in another cell than the one it is in.
  bool Leaves(const Collider& c) const;
  // Much of the world moves at once: between StartBatch and FinishBatch, inserts, updates and removals leave
  // the tree alone, and it is refitted (or rebuilt) once at the end instead of touched at every collider.
  void StartBatch();
  void FinishBatch();
  // Starts a batch that forgets every collider but keeps the cells' storage and the tree's leaves, for
  // Insert to take them all again: when most of the world left its cells, that is cheaper than moving each
  // out of its old one.
  void StartAfresh();
  // Once a step: cells that lost colliders shrink to what is left, and the tree is rebuilt once many leaves
  // have gone in one by one.
  void Maintain();

  size_t colliderCount() const { return mCount; }
  // Leaves of the tree: cells in use or kept spare, and colliders on their own.
  size_t leafCount() const { return mCells.size() - mFree.size(); }

  // visit(collider) for each collider whose box meets [lo, hi]; the visit must leave the broad phase alone.
  template <class Visit>
  void VisitBox(Vector3 lo, Vector3 hi, const Visit& visit);
  // Visits the accepted colliders whose boxes (grown by grow) the path crosses before best, nearest cells
  // first; the visit (collider, s0, s1) lowers best when it finds something nearer.
  template <class Accept, class Visit>
  void Closest(Vector3 origin, Vector3 dir, float& best, Vector3 grow, const Accept& accept, const Visit& visit);

private:
  struct Entry {
    Vector3 lo, hi;
    Collider* collider = nullptr;
  };
  // A collider taken out leaves a hole in its cell's entries, which the next one in takes: moving the last
  // entry into its place would mean telling that entry's collider, whose state is rarely in the cache. A hole
  // has no collider and a box no query meets; its lo.x holds the next hole's place.
  struct Cell {
    uint64_t key;                 // kOwnLeaf for a collider that has a leaf to itself
    btDbvtNode* leaf = nullptr;   // null: the record is free
    std::vector<Entry> entries;   // none live: a spare leaf, kept for the next cell that opens
    uint32_t live = 0;            // entries that are not holes
    int32_t firstHole = -1;
    int spareIndex = -1;
    bool loose = false;           // its leaf may be larger than its entries need
    bool empty() const { return live == 0; }
    void Clear() {
      entries.clear();
      live = 0;
      firstHole = -1;
    }
    // The place for a new entry: the last hole made, else a new one at the end.
    size_t TakeSlot();
    void MakeHole(size_t slot);
  };
  static constexpr uint64_t kNoKey = ~uint64_t(0), kOwnLeaf = kNoKey - 1;

  static uint64_t KeyOf(Vector3 lo, Vector3 hi);
  static btDbvtVolume Box(Vector3 lo, Vector3 hi, float margin = 0);
  static btDbvtVolume Union(const std::vector<Entry>& entries);
  // Whether the entry held an edge of the cell's box and let go of it, so that the box may shrink.
  static bool Shrinks(const btDbvtVolume& cellBox, const Entry& was, const Entry& now);
  static int CellOf(const btDbvtNode* leaf) { return static_cast<int>(reinterpret_cast<intptr_t>(leaf->data)); }

  int OpenCell(uint64_t key, const btDbvtVolume& volume);
  void CloseCell(int index);
  size_t SpareLimit() const;
  void DropLeaf(int index);
  void MarkLoose(int index);
  // Gives the leaf its box where it stands: the boxes above it grow as far as needed.
  static void Place(btDbvtNode* leaf, const btDbvtVolume& volume);
  // The leaf's box shrank: so do the boxes above it, as far as it made them larger.
  static void RefitUp(btDbvtNode* leaf);
  // Recomputes every inner box from the leaves below it.
  static void Refit(btDbvtNode* n);
  void Rebuild();

  // The grid's cells by key: open addressing, linear probing.
  // A slot also keeps where its cell's leaf and entries were, to ask for them as soon as the key is found
  // rather than after the cell's record comes in. Never read through.
  struct Slot {
    uint64_t key;
    int cell;
    const void* hints[2];
  };
  int Find(uint64_t key) const;
  void RefreshHints(uint64_t key);
  void AddKey(uint64_t key, int cell);
  void EraseKey(uint64_t key);
  size_t Home(uint64_t key) const { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> mShift); }

  btDbvt mTree;
  std::vector<Cell> mCells;
  std::vector<int> mFree, mSpare, mLoose;
  std::vector<Slot> mSlots;
  size_t mKeys = 0;
  int mShift = 64;
  size_t mCount = 0;
  size_t mReinserts = 0;  // leaves put in one by one since the last rebuild
  bool mBatch = false;    // in a batch: the leaves get their boxes at its end

  // Scratch, kept so that queries allocate nothing once warmed up.
  struct NodeEntry {
    const btDbvtNode* node;
    float entry;
  };
  std::vector<NodeEntry> mWalk;
  std::vector<const btDbvtNode*> mStack;
  struct LeafRecord {
    btVector3 center, lengths, sum;  // sum: mins + maxs, the sort key along each axis
    btDbvtNode* node;
  };
  std::vector<btDbvtNode*> mLeafNodes, mInnerNodes, mRebuildStack;
  std::vector<LeafRecord> mLeafRecords;
};

template <class Visit>
void Broadphase::VisitBox(Vector3 lo, Vector3 hi, const Visit& visit) {
  if (!mTree.m_root) return;
  const btDbvtVolume query = Box(lo, hi);
  mStack.clear();
  mStack.push_back(mTree.m_root);
  while (!mStack.empty()) {
    const btDbvtNode* n = mStack.back();
    mStack.pop_back();
    if (!Intersect(n->volume, query)) continue;
    if (!n->isleaf()) {
      mStack.push_back(n->childs[0]);
      mStack.push_back(n->childs[1]);
      continue;
    }
    for (const Entry& e : mCells[static_cast<size_t>(CellOf(n))].entries)
      if (e.lo.x <= hi.x && e.hi.x >= lo.x && e.lo.y <= hi.y && e.hi.y >= lo.y && e.lo.z <= hi.z && e.hi.z >= lo.z &&
          e.collider)
        visit(*e.collider);
  }
}

template <class Accept, class Visit>
void Broadphase::Closest(Vector3 o, Vector3 d, float& best, Vector3 grow, const Accept& accept,
                         const Visit& visit) {
  if (!mTree.m_root) return;
  mWalk.clear();
  const Path path(o, d, grow);
  float e, exit;
  if (!path.Crosses(mTree.m_root->volume, best, e, exit)) return;
  mWalk.push_back({mTree.m_root, e});
  while (!mWalk.empty()) {
    NodeEntry top = mWalk.back();
    mWalk.pop_back();
    if (top.entry > best) continue;
    const btDbvtNode* n = top.node;
    if (n->isleaf()) {
      for (const Entry& en : mCells[static_cast<size_t>(CellOf(n))].entries) {
        float s0, s1;
        if (en.collider && path.Crosses(en.lo, en.hi, best, s0, s1) && accept(*en.collider))
          visit(*en.collider, s0, s1);
      }
      continue;
    }
    const btDbvtNode *a = n->childs[0], *b = n->childs[1];
    float ea, eb;
    bool ha = path.Crosses(a->volume, best, ea, exit);
    bool hb = path.Crosses(b->volume, best, eb, exit);
    // The nearer child goes on top, so it is opened first.
    if (ha && hb) {
      if (ea <= eb) {
        mWalk.push_back({b, eb});
        mWalk.push_back({a, ea});
      } else {
        mWalk.push_back({a, ea});
        mWalk.push_back({b, eb});
      }
    } else if (ha) {
      mWalk.push_back({a, ea});
    } else if (hb) {
      mWalk.push_back({b, eb});
    }
  }
}

}  // namespace engine::physics_detail
