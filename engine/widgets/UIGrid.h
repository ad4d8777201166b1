// Layouts that place their children.
//
// UIGrid: cells of cellWidth by cellHeight, filled along the arrangement (Horizontal: left to right, a new
// row below every maxPerLine children; Vertical: top to bottom, a new column every maxPerLine), in child
// order or by name. The pivot says which point of the whole block sits at the grid's position (TopLeft: the
// first cell's centre is there).
//
// UITable: children of any size in columns (0: one row), each row as tall as its tallest child and each
// column as wide as its widest, padding around every cell, growing down (or up) from the table's position.
//
// Both skip inactive children when hideInactive, lay out when they start and whenever Reposition is called
// (or repositionNow is set), then run onReposition.
#pragma once

#include <vector>

#include "engine/scene/Component.h"
#include "engine/widgets/UIDelegate.h"
#include "engine/widgets/UIRect.h"

namespace engine {

enum class UILayoutSorting { None, Alphabetic };

class UIGrid final : public Component {
  ENGINE_COMPONENT(UIGrid)
  UIGrid() = default;
  UIGrid(const UIGrid&) = default;

  enum class Arrangement { Horizontal, Vertical };
  Arrangement arrangement = Arrangement::Horizontal;
  UILayoutSorting sorting = UILayoutSorting::None;
  UIPivot pivot = UIPivot::TopLeft;
  int maxPerLine = 0;
  float cellWidth = 200, cellHeight = 200;
  bool hideInactive = true;
  bool keepWithinPanel = false;
  bool repositionNow = false;
  UIDelegateList onReposition;

  // The children the grid places, in the order it places them.
  std::vector<Transform*> GetChildList() const;
  void Reposition();

  void Reflect(FieldVisitor& v) override;
  void Start() override;
  void Update() override;
};

class UITable final : public Component {
  ENGINE_COMPONENT(UITable)
  UITable() = default;
  UITable(const UITable&) = default;

  enum class Direction { Down, Up };
  int columns = 0;
  Direction direction = Direction::Down;
  UILayoutSorting sorting = UILayoutSorting::None;
  Vector2 padding;
  bool hideInactive = true;
  bool keepWithinPanel = false;
  bool repositionNow = false;
  UIDelegateList onReposition;

  std::vector<Transform*> GetChildList() const;
  void Reposition();

  void Reflect(FieldVisitor& v) override;
  void Start() override;
  void Update() override;
};

}  // namespace engine
