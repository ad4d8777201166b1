/*
 * Turns JSON text into the four progression tables and then repairs what makes no sense in them.
 * Loading walks the document with a reader that resolves items and statistic kinds by name,
 * filling only the tables that the text holds and noting the file each came from. Validation comes
 * after all loads, because it checks level rows and abilities against the item entries and uses
 * the noted file names to tell which tables were loaded. Both stages log each problem and return a
 * count, so a caller can add them up.
 */
#include "progression/PlayerStatsTables.h"

#include <algorithm>
#include <optional>

#include "core/StringManager.h"
#include "engine/io/Json.h"
#include "engine/io/Log.h"
#include "engine/io/Resources.h"
#include "engine/scene/JsonFields.h"

using engine::Log;

// The quoted names are the keys in the data files, so renaming one here leaves existing data
// unread. The same holds for the other Reflect methods below.
void PlayerLevelDefinition::Reflect(engine::FieldVisitor& v) {
  engine::Visit(v, "mUnlocks", mUnlocks);
  engine::Visit(v, "requiredXP", requiredXP);
  engine::Visit(v, "triReward", triReward);
}

void PlayerObjective::Reflect(engine::FieldVisitor& v) {
  engine::Visit(v, "mType", mType);
  engine::Visit(v, "mIsCounterValue", mIsCounterValue);
  engine::Visit(v, "mValue", mValue);
  engine::Visit(v, "mXPReward", mXPReward);
}

void ItemUnlock::Reflect(engine::FieldVisitor& v) {
  engine::Visit(v, "mItemID", mItemID);
  engine::Visit(v, "mItemTexture", mItemTexture);
}

// Without a string-table entry the result is an empty string, so callers need no separate failure
// case.
std::string ItemUnlock::mItemName() const {
  return StringManager::GetString(ItemIDName(mItemID), true).value_or(std::string());
}

std::string ItemUnlock::mItemDesc() const {
  return StringManager::GetString(std::string(ItemIDName(mItemID)) + "_desc", true).value_or(std::string());
}

void PlayerAbility::Reflect(engine::FieldVisitor& v) {
  engine::Visit(v, "SpriteName", SpriteName);
  engine::Visit(v, "Item", Item);
  engine::Visit(v, "ReplaceItem", ReplaceItem);
}

// Ability_Magnet, for example, looks up "player_Ability_Magnet", a different key from the one its
// item entry uses for mItemName.
std::string PlayerAbility::Name() const {
  return StringManager::GetString(std::string("player_") + ItemIDName(Item), true).value_or(std::string());
}

std::string PlayerAbility::Description() const {
  return StringManager::GetString(std::string("player_") + ItemIDName(Item) + "_desc", true).value_or(std::string());
}

namespace {

// The scene reader, with items and statistic kinds read by name. It keeps its own path of the entry being
// read, so that an unknown name is reported where it stands ("mLevelDefs[3].mUnlocks[1]").
class TableReader : public engine::JsonFieldReader {
public:
  // The unnamed root level keeps mPath from being empty, which Child relies on, and gives
  // top-level fields a path without a leading dot.
  TableReader(const nlohmann::json& doc, const std::string& label) : JsonFieldReader(doc, label), mLabel(label) {
    mPath.push_back({"", false, 0});
  }
  int unknownNames() const { return mUnknownNames; }

  // Reads the value as text and then looks the name up. Text that is still empty leaves v as it
  // was and counts as no problem here; an unknown name also leaves v alone but is counted and
  // logged.
  void EnumField(const char* name, int32_t& v, const engine::EnumNames& names, const engine::FieldOptions& o) override {
    const std::string path = Child(name);
    std::string text;
    Field(name, text, o);
    if (text.empty()) return;
    int32_t value = 0;
    if (names.ValueOf(text, value)) {
      v = value;
      return;
    }
    ++mUnknownNames;
    Log::Error(mLabel + ": field '" + path + "': \"" + text + "\" is not a " + names.typeName + "; using " +
               (names.NameOf(v) ? names.NameOf(v) : "the default") + ".");
  }
  // The path is taken before the base call, so a record that is refused still uses up its list
  // index and later entries keep their right numbers. A level is pushed only on success, so
  // EndRecord must follow only a BeginRecord that returned true.
  bool BeginRecord(const char* name, const char* typeName, const engine::FieldOptions& o) override {
    const std::string path = Child(name);
    if (!JsonFieldReader::BeginRecord(name, typeName, o)) return false;
    mPath.push_back({path, false, 0});
    return true;
  }
  void EndRecord() override {
    JsonFieldReader::EndRecord();
    mPath.pop_back();
  }
  // SIZE_MAX means that no list was opened: nothing is pushed, and EndList must not be called for
  // it.
  size_t BeginList(const char* name, size_t count, const char* elementTypeName, const engine::FieldOptions& o) override {
    const std::string path = Child(name);
    const size_t n = JsonFieldReader::BeginList(name, count, elementTypeName, o);
    if (n != SIZE_MAX) mPath.push_back({path, true, 0});
    return n;
  }
  void EndList() override {
    JsonFieldReader::EndList();
    mPath.pop_back();
  }

private:
  struct Level {
    std::string path;
    bool isList;
    size_t next;
  };
  // Inside a list each call advances the index, so call it exactly once per element. The first row
  // of mLevelDefs gives "mLevelDefs[0]", its field requiredXP then "mLevelDefs[0].requiredXP", and
  // the next row "mLevelDefs[1]".
  std::string Child(const char* name) {
    Level& top = mPath.back();
    if (top.isList) return top.path + "[" + std::to_string(top.next++) + "]";
    const std::string n = name ? name : "";
    return top.path.empty() ? n : top.path + "." + n;
  }

  std::string mLabel;
  std::vector<Level> mPath;
  int mUnknownNames = 0;
};

// Row 0 is the step to level 2 and row 22 the step to level 24, hence the offset of 2.
std::string Level(size_t row) { return "row " + std::to_string(row) + " (level " + std::to_string(row + 2) + ")"; }

}  // namespace

// Text that does not parse to a JSON object counts as one problem and returns before any table is
// touched.
int PlayerStatsTables::LoadFromText(const std::string& text, const std::string& label) {
  std::string why;
  std::optional<nlohmann::json> doc = engine::ParseJson(text, &why);
  if (!doc || !doc->is_object()) {
    Log::Error(label + ": not a progression table (" + (doc ? std::string("not a JSON object") : why) +
               "); the table stays empty");
    return 1;
  }
  TableReader reader(*doc, label);
  // Only the tables the file holds are replaced; each remembers its file for later messages.
  auto read = [&](const char* field, auto& table, std::string& file) {
    // An absent table keeps its rows and its file name, which lets separate files fill one table
    // each.
    if (!doc->contains(field)) return;
    // Emptied first, so that no row of an earlier load survives into the new table.
    table.clear();
    engine::Visit(reader, field, table);
    // Set even when the list yields no rows, so Validate still reports a level table that was
    // loaded but is empty.
    file = label;
  };
  read("mLevelDefs", mLevelDefs, mLevelsFile);
  read("mAllObjectives", mAllObjectives, mObjectivesFile);
  read("mItemDefs", mItemDefs, mItemsFile);
  read("mAbilityDefs", mAbilityDefs, mAbilitiesFile);
  // "notes" is the designers' own: why the table is as it is.
  reader.ReportUnknownKeys({"notes"});
  // The base reader does not know of the unknown names counted here, so the two counts are added.
  return reader.errorCount() + reader.unknownNames();
}

int PlayerStatsTables::LoadResource(const std::string& resource) {
  std::optional<std::string> text = engine::Resources::LoadText(resource);
  if (!text) {
    Log::Error("Progression table " + resource + " was not found in the data folder; that table stays empty");
    return 1;
  }
  // The resource name doubles as the label, and so becomes the file name that Validate puts in its
  // messages.
  return LoadFromText(*text, resource);
}

// Changes the tables as it checks them: a number raised to its minimum is reported once and passes
// on a second run, while missing items are reported again.
int PlayerStatsTables::Validate() {
  int problems = 0;
  auto problem = [&problems](const std::string& file, const std::string& what) {
    ++problems;
    Log::Error(file + ": " + what);
  };
  // Indexed by the numeric value of ItemID, so the checks below need no search through mItemDefs.
  std::vector<bool> hasEntry(kItemIDCount, false);
  for (const ItemUnlock& item : mItemDefs) {
    const auto i = static_cast<size_t>(item.mItemID);
    if (i < kItemIDCount && item.mItemID != ItemID::Undefined) hasEntry[i] = true;
  }
  // With no item file loaded, the missing-item checks stay silent instead of reporting every
  // unlock and ability.
  const bool itemsLoaded = !mItemsFile.empty();
  auto missingItem = [&](ItemID id) {
    const auto i = static_cast<size_t>(id);
    // Undefined is not treated as missing, since it names no item at all; an id beyond the known
    // range is.
    return itemsLoaded && id != ItemID::Undefined && (i >= kItemIDCount || !hasEntry[i]);
  };

  if (!mLevelsFile.empty()) {
    if (mLevelDefs.size() != kLevelRows) {
      problem(mLevelsFile, std::to_string(mLevelDefs.size()) +
                               " level rows, but levels 2 to 24 need 23; a level without a row takes 1 experience "
                               "and unlocks nothing" +
                               (mLevelDefs.size() > kLevelRows ? ", and the rows after 23 are ignored" : ""));
      // Only a table that is too long is cut: 25 rows lose the last 2 and count as one problem. A
      // short one is left short.
      if (mLevelDefs.size() > kLevelRows) mLevelDefs.resize(kLevelRows);
    }
    for (size_t r = 0; r < mLevelDefs.size(); ++r) {
      PlayerLevelDefinition& row = mLevelDefs[r];
      if (row.requiredXP < 1) {
        problem(mLevelsFile, Level(r) + ": requiredXP " + std::to_string(row.requiredXP) + " is below 1; using 1");
        row.requiredXP = 1;
      }
      if (row.triReward < 0) {
        problem(mLevelsFile, Level(r) + ": triReward " + std::to_string(row.triReward) + " is negative; using 0");
        row.triReward = 0;
      }
      // An unlock without an item entry is only reported and stays in the row.
      for (ItemID id : row.mUnlocks)
        if (missingItem(id))
          problem(mLevelsFile, Level(r) + ": " + ItemIDName(id) + " has no entry in " + mItemsFile +
                                   ", so reaching the level cannot unlock it");
    }
  }

  // Runs even when no objectives file is noted. One entry can count several times: an empty one
  // has no kind and a target of 0, which is raised to 1, so it gives two problems, while its
  // default reward of 100 passes.
  for (size_t i = 0; i < mAllObjectives.size(); ++i) {
    PlayerObjective& o = mAllObjectives[i];
    const std::string entry = "objective " + std::to_string(i);
    if (o.mType == PlayerStatType::Undefined)
      problem(mObjectivesFile, entry + " names no statistic kind (mType); it is never offered");
    if (o.mValue < 1) {
      problem(mObjectivesFile, entry + ": target mValue " + std::to_string(o.mValue) + " is below 1; using 1");
      o.mValue = 1;
    }
    if (o.mXPReward < 1) {
      problem(mObjectivesFile, entry + ": mXPReward " + std::to_string(o.mXPReward) + " is below 1; using 1");
      o.mXPReward = 1;
    }
  }

  if (itemsLoaded) {
    for (size_t i = 0; i < mItemDefs.size(); ++i)
      if (mItemDefs[i].mItemID == ItemID::Undefined)
        problem(mItemsFile, "item entry " + std::to_string(i) + " names no item (mItemID); it is ignored");
    if (!hasEntry[static_cast<size_t>(ItemID::Level_tri_reward)])
      problem(mItemsFile, "no entry for Level_tri_reward, which the level-up screen shows for a level's tris");
  }

  // At most one problem per ability here, as an ability without an item has nothing further to
  // look up.
  for (size_t i = 0; i < mAbilityDefs.size(); ++i) {
    const PlayerAbility& a = mAbilityDefs[i];
    const std::string entry = "ability " + std::to_string(i);
    if (a.Item == ItemID::Undefined) problem(mAbilitiesFile, entry + " names no item (Item); it can never be used");
    else if (missingItem(a.Item))
      problem(mAbilitiesFile, entry + ": " + ItemIDName(a.Item) + " has no entry in " + mItemsFile +
                                  ", so it can never be unlocked");
  }
  return problems;
}
