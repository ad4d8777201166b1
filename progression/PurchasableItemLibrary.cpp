/*
 * Turns catalogue JSON into a list of checked item definitions. Load fetches the text and
 * LoadFromText parses it, finds the item array and passes each entry to ReadItem, which answers a
 * fault text or an empty string. The set of type and index pairs lasts for one parse and is shared
 * by those calls, so a list built here has at most one match for Find. Faults end up in the log
 * and not in the return value, so a caller sees them just as missing items.
 */
#include "progression/PurchasableItemLibrary.h"

#include <set>
#include <utility>

#include "engine/io/Json.h"
#include "engine/io/Log.h"
#include "engine/io/Resources.h"
#include "engine/scene/JsonFields.h"

using engine::Log;
using ItemType = PurchasableItemLibrary::ItemType;

// The unnamed parameter only picks this overload by type. The numbers must stay equal to the
// enumerators, because ReadItem and LoadFromText cast between the two.
const engine::EnumNames& ReflectEnumNames(ItemType) {
  static const engine::EnumNames names{"ItemType", {{"SHIP", 0}, {"TRAILS", 1}, {"DECAL", 2}}};
  return names;
}

// These strings are the keys an entry may use; ReadItem reports others as unknown, apart from
// "why".
void PurchasableItemLibrary::ItemDefinition::Reflect(engine::FieldVisitor& v) {
  engine::Visit(v, "m_Name", m_Name);
  engine::Visit(v, "m_Description", m_Description);
  engine::Visit(v, "m_Cost", m_Cost);
  engine::Visit(v, "m_Type", m_Type);
  engine::Visit(v, "m_Icon", m_Icon);
  engine::Visit(v, "m_DisplayTemplate", m_DisplayTemplate);
  engine::Visit(v, "m_Index", m_Index);
}

namespace {

// The fault of one entry, or "" when it is usable. `seen` holds the (type, index) pairs already listed.
std::string ReadItem(const nlohmann::json& entry, const std::string& where, std::set<std::pair<int32_t, int32_t>>& seen,
                     PurchasableItemLibrary::ItemDefinition& item) {
  if (!entry.is_object()) return "it is not an object";
  // Types are written by name in the file; the reflected field holds the number.
  nlohmann::json copy = entry;
  // Works on the copy because the caller's entry is const. "TRAILS" becomes 1 here, while an
  // m_Type already written as a number passes through and is checked after the read.
  if (auto t = copy.find("m_Type"); t != copy.end() && t->is_string()) {
    int32_t value = 0;
    if (!ReflectEnumNames(ItemType{}).ValueOf(t->get<std::string>(), value))
      return "m_Type \"" + t->get<std::string>() + "\" is not SHIP, TRAILS or DECAL";
    *t = value;
  }
  engine::JsonFieldReader reader(copy, where);
  item.Reflect(reader);
  // Has to run before the error count is tested, so that a misspelt key also rejects the entry.
  reader.ReportUnknownKeys({"why"});
  if (reader.errorCount() > 0) return "a field has the wrong type or an unknown name (see the warnings above)";
  if (item.m_Name.empty()) return "it has no m_Name";
  const auto type = static_cast<int32_t>(item.m_Type);
  // A numeric m_Type skipped the name lookup above: 3 would arrive here as an ItemType without a
  // name.
  if (!ReflectEnumNames(ItemType{}).NameOf(type)) return "m_Type " + std::to_string(type) + " is not 0, 1 or 2";
  if (item.m_Cost < 0) return "m_Cost is " + std::to_string(item.m_Cost) + "; a price is 0 tris or more";
  if (item.m_Index < 0) return "m_Index is " + std::to_string(item.m_Index) + "; indices count from 0";
  // Comes last because the insert claims the pair. A SHIP 2 with a negative price is refused
  // earlier, so a later valid SHIP 2 is still accepted.
  if (!seen.insert({type, item.m_Index}).second)
    return std::string("an earlier entry is already ") + ReflectEnumNames(ItemType{}).NameOf(type) + " " +
           std::to_string(item.m_Index);
  return {};
}

}  // namespace

std::shared_ptr<PurchasableItemLibrary> PurchasableItemLibrary::Load(const std::string& resource) {
  std::optional<std::string> text = engine::Resources::LoadText(resource);
  if (!text) {
    Log::Error("No store catalogue at Resources path " + resource + "; the store is empty");
    return std::make_shared<PurchasableItemLibrary>();
  }
  return LoadFromText(*text, resource);
}

std::shared_ptr<PurchasableItemLibrary> PurchasableItemLibrary::LoadFromText(const std::string& text,
                                                                             const std::string& label) {
  auto library = std::make_shared<PurchasableItemLibrary>();
  std::string error;
  std::optional<nlohmann::json> doc = engine::ParseJson(text, &error);
  if (!doc) {
    Log::Error("Store catalogue " + label + " is not JSON (" + error + "); the store is empty");
    return library;
  }
  // Stays null when the root is not an object or has no "items". It points into doc, which must
  // therefore outlive the loop.
  const nlohmann::json* list = nullptr;
  if (doc->is_object())
    if (auto it = doc->find("items"); it != doc->end()) list = &*it;
  if (!list || !list->is_array()) {
    Log::Error("Store catalogue " + label + " holds no \"items\" list; the store is empty");
    return library;
  }
  std::set<std::pair<int32_t, int32_t>> seen;
  for (size_t i = 0; i < list->size(); ++i) {
    const nlohmann::json& entry = (*list)[i];
    std::string name;
    // Read ahead of ReadItem just to label log messages, for example: entry 3 ("Comet"). Entries
    // count from 0.
    if (entry.is_object()) engine::JsonRead(entry, "m_Name", name);
    const std::string where =
        "Store catalogue " + label + " entry " + std::to_string(i) + (name.empty() ? "" : " (\"" + name + "\")");
    ItemDefinition item;
    const std::string fault = ReadItem(entry, where, seen, item);
    if (!fault.empty()) {
      Log::Error(where + " is skipped: " + fault);
      continue;
    }
    library->m_Items.push_back(std::move(item));
  }
  // Every player owns ship 0 and trail 0; the store screens list them as owned.
  for (ItemType type : {ItemType::SHIP, ItemType::TRAILS})
    if (!library->Find(type, 0))
      Log::Error("Store catalogue " + label + " has no " + ReflectEnumNames(type).NameOf(static_cast<int32_t>(type)) +
                 " with m_Index 0, which every player owns");
  return library;
}

// The pointer leads into m_Items, so it is valid only while the library lives and the list is not
// changed.
const PurchasableItemLibrary::ItemDefinition* PurchasableItemLibrary::Find(ItemType type, int32_t index) const {
  for (const ItemDefinition& item : m_Items)
    if (item.m_Type == type && item.m_Index == index) return &item;
  return nullptr;
}
