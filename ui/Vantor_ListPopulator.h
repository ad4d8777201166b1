// The data-driven list: the scene gives it a template row and the parts of a row that data can address
// (itemLookup); a screen hands it rows (ListRow: key -> value), and the list makes one copy of the template
// per row, puts each value into the part of that key by the value's type (see ListRow.h), wires key
// navigation down through the rows and keeps the selected row selected across refills.
//
//   list->SetListData({ ListRow{{"label", std::string("Play")}, {"OnClick", ListRowClick(onPlay)}},
//                       ListRow{{"label", std::string("Options")}, {"New", false}} });
//
// Every fill deletes the rows and builds them anew from the template, so no row carries state over.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "ui/ListRow.h"

// One part of a row that data can address.
struct ListItemLookup {
  // The row key that addresses the part.
  std::string id;
  // The part inside the template row (set in the scene).
  engine::Ref<engine::SceneObject> objectLink;
  // The part's path below the row ("Icon/Label"), worked out from objectLink.
  std::string objectPath;

  void Reflect(engine::FieldVisitor& v);
};

class Vantor_ListPopulator : public engine::Component {
  ENGINE_COMPONENT(Vantor_ListPopulator)
  Vantor_ListPopulator() = default;
  Vantor_ListPopulator(const Vantor_ListPopulator&) = default;

  // Detached from the list and hidden the first time the list is set up.
  engine::Ref<engine::SceneObject> rowTemplate;
  std::vector<ListItemLookup> itemLookup;
  // The grid's cell height and the template's height before any fitting; recorded at the first fill.
  float originalCellHeight = 0;
  int originalButtonHeight = 0;
  // 0: rows keep their size; otherwise the total height the rows are fitted into, with this spacing.
  float scaleToTotalSize = 0;
  float scalePadding = 0;
  // The rows last set.
  std::vector<ListRow> itemData;
  std::string itemNamePrefix;

  // Fills the list; it must be active in the scene.
  void SetListData(std::vector<ListRow> rows);
  // Wires key navigation through the rows: a vertical chain entered from the control above the list and
  // left toward the control below, left and right leading where the list's own links lead.
  void SetupKeys();
  void Clear();

  // Detaches and hides the template and works out each lookup's path; once (a hidden template is left alone).
  static void SetupRowTemplate(engine::SceneObject* rowTemplate, std::vector<ListItemLookup>& lookups);
  // Puts one row's data into an existing row object.
  static void SetupRowWithItemData(const ListRow& row, const std::vector<ListItemLookup>& lookups,
                                   engine::SceneObject* rowObject);
  // The value rules for one part.
  static void AssignDataToListItemInstance(engine::SceneObject* part, const ListRowValue& value);

  // The list itself selected: the first row takes the selection.
  void OnSelect(bool selected);

  void Reflect(engine::FieldVisitor& v) override;
  void OnEnable() override;
};
