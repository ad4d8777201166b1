/*
 * Turns rows of keyed values into copies of a template object. Setup detaches the template and
 * records each part's path, because a reference into the template cannot address the same part in
 * a copy. SetListData then fits the sizes, deletes the old rows, fills the new copies through
 * those paths, lays them out, links their key navigation and restores the selection. Images named
 * by address arrive later through a routine that runs on the game.
 */
#include "ui/Vantor_ListPopulator.h"

#include <algorithm>
#include <memory>

#include "core/GameState.h"
#include "engine/io/Log.h"
#include "engine/io/Web.h"
#include "engine/render/Texture.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Messages.h"
#include "engine/widgets/UIGrid.h"
#include "engine/widgets/UIKeyNavigation.h"
#include "engine/widgets/UILabel.h"
#include "engine/widgets/UISprite.h"
#include "engine/widgets/UITexture.h"
#include "engine/widgets/UITools.h"
#include "engine/widgets/UIWidget.h"
#include "ui/VantorManager.h"
#include "ui/VantorScreen_Base.h"

using engine::Log;
using engine::SceneObject;

ENGINE_REGISTER_COMPONENT(Vantor_ListPopulator)

namespace {
const bool sMessages = [] {
  engine::Messages::Register<Vantor_ListPopulator>("OnSelect", &Vantor_ListPopulator::OnSelect);
  return true;
}();

// Fetches the image into the part's texture widget. Runs on the game, so it outlives the list.
engine::Routine FetchRemoteImage(engine::Ref<SceneObject> part, std::string url) {
  auto request = engine::WebClient::Shared().Get(url);
  co_await engine::WaitForAsync{request};
  // Looked up only after the wait, since a refill may have deleted the row while the download ran.
  SceneObject* o = part.Get();
  if (!o) {
    Log::Info("Tried to fetch remote data with null object");
    co_return;
  }
  if (!request->Succeeded()) {
    Log::Warning("Couldn't find remote data at: " + url);
    co_return;
  }
  auto* widget = o->GetComponent<engine::UITexture>();
  if (!widget) co_return;
  // The starting size is a placeholder, as loading replaces it with the image's own; the pixel
  // limit bounds what a download may decode to.
  auto image = std::make_shared<engine::Texture2D>(2, 2);
  if (!image->LoadImage(request->body(), engine::Texture2D::kMaxDownloadedImagePixels)) {
    Log::Warning("Couldn't find remote data at: " + url + " (not an image)");
    co_return;
  }
  widget->SetTexture(image);
}

engine::UIKeyNavigation* NavOf(SceneObject* o) { return o ? o->GetComponent<engine::UIKeyNavigation>() : nullptr; }
}  // namespace

void ListItemLookup::Reflect(engine::FieldVisitor& v) {
  engine::Visit(v, "id", id);
  engine::Visit(v, "objectLink", objectLink);
}

void Vantor_ListPopulator::Reflect(engine::FieldVisitor& v) {
  engine::Visit(v, "rowTemplate", rowTemplate);
  engine::Visit(v, "itemLookup", itemLookup);
  engine::Visit(v, "scaleToTotalSize", scaleToTotalSize);
  engine::Visit(v, "scalePadding", scalePadding);
  engine::Visit(v, "itemNamePrefix", itemNamePrefix);
}

void Vantor_ListPopulator::OnEnable() { SetupRowTemplate(rowTemplate.Get(), itemLookup); }

void Vantor_ListPopulator::SetupRowTemplate(SceneObject* rowTemplate, std::vector<ListItemLookup>& lookups) {
  // An inactive template counts as already set up, which makes the calls from OnEnable and from
  // every fill harmless after the first.
  if (!rowTemplate || !rowTemplate->activeSelf()) return;
  // Detaching keeps the template out of the list's children, which each fill deletes and counts.
  rowTemplate->transform().SetParent(nullptr);
  rowTemplate->SetActive(false);
  for (ListItemLookup& l : lookups) {
    SceneObject* link = l.objectLink.Get();
    if (!link || !link->transform().IsChildOf(&rowTemplate->transform())) {
      Log::Warning("itemLookup in ListPopulator wasn't a child of list object, or objectLink was null: " + l.id);
      continue;
    }
    // From the template's child down to the part; the template's own name is not part of it.
    std::string path;
    // Walks upward and puts each name in front: a link to "Label" inside "Icon" gives "Label"
    // first and then "Icon/Label".
    for (const engine::Transform* t = &link->transform(); t != &rowTemplate->transform(); t = t->parent())
      path = path.empty() ? t->gameObject().name() : t->gameObject().name() + "/" + path;
    l.objectPath = path;
  }
}

// The value's type picks the rule, and the part's widgets decide what takes it: a text goes to a
// label and a sprite alike if the part has both. An empty value clears the texture, and a click
// handler is ignored here.
void Vantor_ListPopulator::AssignDataToListItemInstance(SceneObject* part, const ListRowValue& value) {
  if (!part) return;
  auto* texture = part->GetComponent<engine::UITexture>();
  if (const std::string* text = std::get_if<std::string>(&value)) {
    // Only "http:" is taken for an address; anything else is text.
    if (text->size() >= 6 && text->compare(0, 5, "http:") == 0) {
      if (GameState* game = GameState::Instance())
        game->StartRoutine("FetchRemoteImage", FetchRemoteImage(part, *text));
      return;
    }
    if (auto* label = part->GetComponent<engine::UILabel>()) label->SetText(*text);
    if (auto* sprite = part->GetComponent<engine::UISprite>()) sprite->SetSpriteName(*text);
  } else if (const auto* tex = std::get_if<std::shared_ptr<engine::Texture>>(&value)) {
    if (texture) texture->SetTexture(*tex);
  } else if (std::holds_alternative<std::monostate>(value)) {
    if (texture) texture->SetTexture(nullptr);
  } else if (const bool* shown = std::get_if<bool>(&value)) {
    part->SetActive(*shown);
  }
}

void Vantor_ListPopulator::SetupRowWithItemData(const ListRow& row, const std::vector<ListItemLookup>& lookups,
                                                SceneObject* rowObject) {
  if (!rowObject) return;
  for (const ListItemLookup& l : lookups) {
    auto it = row.find(l.id);
    // A key the row does not supply leaves that part as the template has it.
    if (it == row.end()) continue;
    SceneObject* part = rowObject;
    // An empty path addresses the row object itself.
    if (!l.objectPath.empty()) {
      engine::Transform* t = rowObject->transform().Find(l.objectPath);
      part = t ? &t->gameObject() : nullptr;
    }
    if (!part) {
      Log::Warning("error: couldn't find child item for list instance called " + l.objectPath);
      continue;
    }
    AssignDataToListItemInstance(part, it->second);
  }
  // The click handler needs no lookup entry, because it belongs to the whole row; an empty
  // function is not hung on it.
  if (auto it = row.find("OnClick"); it != row.end())
    if (const ListRowClick* click = std::get_if<ListRowClick>(&it->second); click && *click)
      VantorScreen_Base::AddClickListener(*rowObject, engine::UIDelegate(*click));
}

void Vantor_ListPopulator::SetListData(std::vector<ListRow> rows) {
  if (!gameObject().activeInHierarchy()) Log::Error("ListPopulator.SetListData called while inactive. This won't work!");
  SceneObject* templ = rowTemplate.Get();
  if (!templ) {
    Log::Error("ListPopulator " + gameObject().name() + " has no rowTemplate set.");
    return;
  }
  auto* grid = gameObject().GetComponent<engine::UIGrid>();
  auto* table = grid ? nullptr : gameObject().GetComponent<engine::UITable>();
  auto* templWidget = templ->GetComponent<engine::UIWidget>();
  // Recorded before the fitting below overwrites both heights, and only while still 0, so later
  // fills measure against the unfitted sizes.
  if (originalCellHeight == 0 && grid) originalCellHeight = grid->cellHeight;
  if (originalButtonHeight == 0 && templWidget) originalButtonHeight = templWidget->height();
  SetupRowTemplate(templ, itemLookup);

  const int n = static_cast<int>(rows.size());
  if (scaleToTotalSize != 0 && n > 0 && templWidget) {
    // Spacing is taken off before the rest is shared out: 4 rows in 300 with padding 10 get (300 -
    // 30) / 4 = 67.5, cut to 67. With 2 rows the result is 145, so a template of height 80 keeps
    // its 80; rows shrink but never grow past the original.
    const int fitted = static_cast<int>((scaleToTotalSize - static_cast<float>(n - 1) * scalePadding) / static_cast<float>(n));
    templWidget->SetHeight(std::min(originalButtonHeight, fitted));
  }

  // Read before the rows are deleted, because the index is all that can carry the selection over
  // to the new ones. Only a direct child of the list counts.
  int selectedIndex = -1;
  if (SceneObject* sel = VantorManager::SelectedObject(); sel && sel->transform().parent() == &transform())
    selectedIndex = sel->transform().GetSiblingIndex();

  // At once, so the child count below is already the new one.
  VantorManager::DeleteAllChildren(&gameObject());
  itemData = std::move(rows);

  for (int i = 0; i < n; ++i) {
    SceneObject* row = engine::UITools::AddChild(&gameObject(), *templ);
    // Copies start hidden like the template. Activation comes before the data, so a false value
    // addressed to the row itself can still hide it.
    row->SetActive(true);
    row->SetName(itemNamePrefix + std::to_string(i));
    SetupRowWithItemData(itemData[static_cast<size_t>(i)], itemLookup, row);
  }

  if (table) {
    table->SetEnabled(true);
    table->Reposition();
  } else if (grid) {
    // Computed from the recorded height, so a shorter list gets its taller cells back. With no
    // rows and a positive total the division gives infinity, and the original height is used.
    if (scaleToTotalSize != 0)
      grid->cellHeight = std::min(originalCellHeight, scalePadding + scaleToTotalSize / static_cast<float>(n));
    grid->SetEnabled(true);
    grid->Reposition();
  }

  SetupKeys();

  const int count = transform().childCount();
  // The same position is selected again, or the last row if the list got shorter: index 4 with 3
  // rows left becomes 2.
  if (selectedIndex >= 0 && count > 0)
    VantorManager::SetSelectedObject(&transform().GetChild(std::min(selectedIndex, count - 1))->gameObject());
}

// Each row's up link goes to the row before it, and the first row's to the control above the list.
// Side links are copied from the list only where it has them, so a row otherwise keeps those of
// its template.
void Vantor_ListPopulator::SetupKeys() {
  engine::UIKeyNavigation* own = NavOf(&gameObject());
  SceneObject* above = own ? own->onUp.Get() : nullptr;
  SceneObject* previous = above;
  engine::UIKeyNavigation* last = nullptr;
  for (engine::Transform* t : transform().children()) {
    SceneObject* child = &t->gameObject();
    engine::UIKeyNavigation* nav = NavOf(child);
    if (!nav) nav = child->AddComponent<engine::UIKeyNavigation>();
    nav->onUp = previous;
    if (own && own->onRight) nav->onRight = own->onRight;
    if (own && own->onLeft) nav->onLeft = own->onLeft;
    // Fills only an empty down link, so one already set on the control above or brought along by
    // the template stays.
    if (engine::UIKeyNavigation* prevNav = NavOf(previous); prevNav && !prevNav->onDown) prevNav->onDown = child;
    previous = child;
    last = nav;
  }
  // The last row leaves the list by the list's own down link, replacing whatever it had; an empty
  // list changes nothing.
  if (last && own) last->onDown = own->onDown;
}

void Vantor_ListPopulator::Clear() {
  if (!rowTemplate) {
    Log::Warning("ListPopulator " + gameObject().name() + " has no rowTemplate set.");
    return;
  }
  VantorManager::DeleteAllChildren(&gameObject());
}

// Losing the selection is ignored, as is an empty list. The first row must be active and carry key
// navigation, which SetupKeys gives to rows lacking it.
void Vantor_ListPopulator::OnSelect(bool selected) {
  if (!selected || transform().childCount() == 0) return;
  SceneObject* first = &transform().GetChild(0)->gameObject();
  if (NavOf(first) && first->activeInHierarchy()) VantorManager::SetSelectedObject(first);
}
