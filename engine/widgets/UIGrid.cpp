/*
 * Arranges the children of a layout object, UIGrid in equal cells and UITable in rows and columns
 * sized from the children's widget bounds. Both collect the children, compute the positions, write
 * those that differ, then optionally bring the enclosing scroll view back within bounds and run
 * onReposition. Start does the first layout, and Update repeats it when repositionNow is set.
 */
#include "engine/widgets/UIGrid.h"

#include <algorithm>

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"
#include "engine/widgets/UIReflect.h"
#include "engine/widgets/UIScrollView.h"
#include "engine/widgets/UITools.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(UIGrid)
ENGINE_REGISTER_COMPONENT(UITable)

namespace {
constexpr const char* kSortingNames[] = {"None", "Alphabetic"};

std::vector<Transform*> Children(const Transform& t, bool hideInactive, UILayoutSorting sorting) {
  std::vector<Transform*> out;
  // Tests the child's own active flag, not its ancestors', so a layout under an inactive parent
  // still counts its children.
  for (Transform* c : t.children())
    if (!hideInactive || c->gameObject().activeSelf()) out.push_back(c);
  // The stable sort leaves children of equal name in child order. Names compare character by
  // character, so "Item10" comes before "Item2".
  if (sorting == UILayoutSorting::Alphabetic)
    std::stable_sort(out.begin(), out.end(),
                     [](Transform* a, Transform* b) { return a->gameObject().name() < b->gameObject().name(); });
  return out;
}

void KeepWithinPanel(const Component& layout) {
  if (UIScrollView* sv = layout.gameObject().GetComponentInParent<UIScrollView>()) sv->RestrictWithinBounds(true);
}
}  // namespace

// --- Grid -------------------------------------------------------------------------------------------------

std::vector<Transform*> UIGrid::GetChildList() const { return Children(transform(), hideInactive, sorting); }

void UIGrid::Reposition() {
  // Cleared before the work, so that a request made by an onReposition callback survives until the
  // next Update.
  repositionNow = false;
  std::vector<Transform*> list = GetChildList();
  int cols = 0, rows = 0;
  std::vector<std::pair<int, int>> cells;
  for (size_t i = 0; i < list.size(); ++i) {
    int n = static_cast<int>(i), x, y;
    if (arrangement == Arrangement::Horizontal) {
      // With maxPerLine 3, child 4 gets x = 4 % 3 = 1 and y = 4 / 3 = 1, the second cell of the
      // second row. Vertical swaps the two, and zero or less puts everything on one line.
      x = maxPerLine > 0 ? n % maxPerLine : n;
      y = maxPerLine > 0 ? n / maxPerLine : 0;
    } else {
      y = maxPerLine > 0 ? n % maxPerLine : n;
      x = maxPerLine > 0 ? n / maxPerLine : 0;
    }
    cells.emplace_back(x, y);
    cols = std::max(cols, x + 1), rows = std::max(rows, y + 1);
  }
  // The block spans from the first cell's centre to the last one's; the pivot picks the point of it that
  // sits at the grid's position.
  Vector2 po = UIPivotOffset(pivot);
  float spanX = static_cast<float>(std::max(cols - 1, 0)) * cellWidth;
  float spanY = static_cast<float>(std::max(rows - 1, 0)) * cellHeight;
  // For a pivot offset of (0.5, 0.5), three columns of 200 span 400 and fx is 200, so they land at
  // -200, 0 and 200. Two rows of 200 give fy = -100 and land at 100 and -100.
  float fx = spanX * po.x, fy = -spanY * (1 - po.y);
  for (size_t i = 0; i < list.size(); ++i) {
    Vector3 p = list[i]->localPosition();
    Vector3 np{static_cast<float>(cells[i].first) * cellWidth - fx, -static_cast<float>(cells[i].second) * cellHeight - fy, p.z};
    // Writes only real changes and keeps the child's z.
    if (!(np == p)) list[i]->SetLocalPosition(np);
  }
  if (keepWithinPanel) KeepWithinPanel(*this);
  UIDelegates::Execute(onReposition, &gameObject());
}

void UIGrid::Start() { Reposition(); }

void UIGrid::Update() {
  if (repositionNow) Reposition();
}

void UIGrid::Reflect(FieldVisitor& v) {
  static const char* const kArrangement[] = {"Horizontal", "Vertical"};
  VisitEnumName(v, "arrangement", arrangement, kArrangement);
  VisitEnumName(v, "sorting", sorting, kSortingNames);
  VisitEnumName(v, "pivot", pivot, kUIPivotNames);
  Visit(v, "maxPerLine", maxPerLine);
  Visit(v, "cellWidth", cellWidth);
  Visit(v, "cellHeight", cellHeight);
  Visit(v, "hideInactive", hideInactive);
  Visit(v, "keepWithinPanel", keepWithinPanel);
  Visit(v, "onReposition", onReposition);
}

// --- Table ------------------------------------------------------------------------------------------------

std::vector<Transform*> UITable::GetChildList() const { return Children(transform(), hideInactive, sorting); }

void UITable::Reposition() {
  repositionNow = false;
  std::vector<Transform*> list = GetChildList();
  const size_t n = list.size();
  // At least 1 even without children, since the row count below divides by it.
  const size_t perRow = columns > 0 ? static_cast<size_t>(columns) : std::max<size_t>(n, 1);
  // Each child's box in the table's space, relative to the child's own position.
  std::vector<Bounds> boxes(n);
  // The row count rounds up: 7 children in 3 columns give (7 + 2) / 3 = 3 rows.
  std::vector<float> colWidth(perRow, 0), rowHeight((n + perRow - 1) / perRow, 0);
  for (size_t i = 0; i < n; ++i) {
    Bounds b = UITools::CalculateRelativeWidgetBounds(transform(), *list[i]);
    // Taking the position out leaves edge offsets that stay true after the child is moved.
    b.center -= list[i]->localPosition();
    boxes[i] = b;
    colWidth[i % perRow] = std::max(colWidth[i % perRow], b.size().x);
    rowHeight[i / perRow] = std::max(rowHeight[i / perRow], b.size().y);
  }
  float y = 0;
  for (size_t r = 0; r < rowHeight.size(); ++r) {
    float x = 0;
    for (size_t c = 0; c < perRow; ++c) {
      size_t i = r * perRow + c;
      if (i >= n) break;
      const Bounds& b = boxes[i];
      Vector3 p = list[i]->localPosition();
      // Puts the child's edge, not its origin, at the padding: with x 0, padding 5 and a box whose
      // left edge is at -50, px is 55 and the edge lands at 5.
      float px = x + padding.x - b.min().x;
      // Down aligns top edges within a row, Up aligns bottom edges.
      float py = direction == Direction::Down ? -(y + padding.y) - b.max().y : y + padding.y - b.min().y;
      Vector3 np{px, py, p.z};
      if (!(np == p)) list[i]->SetLocalPosition(np);
      // Padding counts on both sides of a cell, so a 100 wide column with padding 5 moves the next
      // one by 110.
      x += colWidth[c] + padding.x * 2;
    }
    y += rowHeight[r] + padding.y * 2;
  }
  if (keepWithinPanel) KeepWithinPanel(*this);
  UIDelegates::Execute(onReposition, &gameObject());
}

void UITable::Start() { Reposition(); }

void UITable::Update() {
  if (repositionNow) Reposition();
}

void UITable::Reflect(FieldVisitor& v) {
  static const char* const kDirection[] = {"Down", "Up"};
  Visit(v, "columns", columns);
  VisitEnumName(v, "direction", direction, kDirection);
  VisitEnumName(v, "sorting", sorting, kSortingNames);
  Visit(v, "padding", padding);
  Visit(v, "hideInactive", hideInactive);
  Visit(v, "keepWithinPanel", keepWithinPanel);
  Visit(v, "onReposition", onReposition);
}

}  // namespace engine
