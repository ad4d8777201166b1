// [Core][Strings] Every string key the game looks up is in the English table.
//
// The keys are collected from the code and from the data, so a key added anywhere is checked without this
// file changing:
//   - code: StringManager::GetString("key"...), and helpers that wrap it ("Str(const char* key) { return
//     StringManager::GetString(key..." makes every Str("key") a lookup), and tables of keyed rows
//     ({"key", &Screen::Handler}) in files that look such rows up;
//   - data: the "key" of every Localizer in the scene and screen files, the items, abilities and objectives
//     of data/Progression (named as their lookups name them).
// A key built at run time from other text is not seen here; check such keys through their data.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/StringManager.h"
#include "engine/io/Log.h"

namespace fs = std::filesystem;

namespace {

const fs::path kSourceRoot = fs::path(SUNWARD_DATA_DIR).parent_path();

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// key -> where it is used (the first few places).
using Uses = std::map<std::string, std::set<std::string>>;

void Add(Uses& uses, const std::string& key, const std::string& where) {
  auto& places = uses[key];
  if (places.size() < 3) places.insert(where);
}

// Strips comments, so a key quoted in a comment is not taken for a lookup.
std::string WithoutComments(const std::string& text) {
  static const std::regex comment(R"(//[^\n]*)");
  return std::regex_replace(text, comment, "");
}

void CollectFromCode(const std::string& text, const std::string& where, Uses& uses) {
  static const std::regex direct(R"re(StringManager::GetString\(\s*"([^"]+)")re");
  static const std::regex wrapper(
      R"re((\w+)\(const (?:char\s*\*|std::string\s*&)\s*(\w+)\)\s*\{[^}]*StringManager::GetString\(\s*(\w+))re");
  static const std::regex row(R"re(\{\s*"([A-Za-z][A-Za-z0-9_]*)"\s*,\s*&\w+::\w+\s*\})re");
  const std::string code = WithoutComments(text);
  for (std::sregex_iterator m(code.begin(), code.end(), direct), end; m != end; ++m) Add(uses, (*m)[1], where);
  for (std::sregex_iterator m(code.begin(), code.end(), wrapper), end; m != end; ++m) {
    if ((*m)[2] != (*m)[3]) continue;  // the helper looks up something other than its argument
    const std::regex call("\\b" + (*m)[1].str() + R"re(\(\s*"([^"]+)"\s*\))re");
    for (std::sregex_iterator c(code.begin(), code.end(), call); c != end; ++c) Add(uses, (*c)[1], where);
  }
  // Keyed rows only count where a row's key is what the file looks up.
  if (code.find("StringManager::GetString(r.key") != std::string::npos ||
      code.find("StringManager::GetString(row.key") != std::string::npos)
    for (std::sregex_iterator m(code.begin(), code.end(), row), end; m != end; ++m) Add(uses, (*m)[1], where);
}

Uses CodeKeys() {
  Uses uses;
  for (const char* dir : {"core", "world", "progression", "ui", "editor", "diagnostics", "app"}) {
    const fs::path root = kSourceRoot / dir;
    if (!fs::exists(root)) continue;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
      const auto ext = e.path().extension();
      if (ext != ".cpp" && ext != ".h") continue;
      CollectFromCode(ReadFile(e.path()), fs::relative(e.path(), kSourceRoot).string(), uses);
    }
  }
  return uses;
}

void CollectLocalizers(const nlohmann::json& node, const std::string& where, Uses& uses) {
  if (node.is_object()) {
    if (node.value("type", "") == "Localizer") {
      const std::string key = node.value("key", "");
      if (!key.empty()) Add(uses, key, where);
    }
    for (const auto& child : node) CollectLocalizers(child, where, uses);
  } else if (node.is_array()) {
    for (const auto& child : node) CollectLocalizers(child, where, uses);
  }
}

nlohmann::json ReadJson(const fs::path& p) {
  nlohmann::json doc = nlohmann::json::parse(ReadFile(p), nullptr, false);
  EXPECT_FALSE(doc.is_discarded()) << p << " does not read as JSON";
  return doc;
}

Uses DataKeys() {
  Uses uses;
  const fs::path data(SUNWARD_DATA_DIR);
  for (const char* dir : {"scenes", "ui"})
    for (const auto& e : fs::directory_iterator(data / dir))
      if (e.path().extension() == ".json")
        CollectLocalizers(ReadJson(e.path()), "data/" + std::string(dir) + "/" + e.path().filename().string(), uses);

  // An item's name and description (the level-up and player screens).
  const std::string items = "data/Progression/Items.json";
  for (const auto& item : ReadJson(data / "Progression/Items.json").value("mItemDefs", nlohmann::json::array())) {
    const std::string id = item.value("mItemID", "");
    Add(uses, id, items);
    Add(uses, id + "_desc", items);
  }
  // An ability in its slot.
  const std::string abilities = "data/Progression/Abilities.json";
  for (const auto& a : ReadJson(data / "Progression/Abilities.json").value("mAbilityDefs", nlohmann::json::array())) {
    const std::string id = a.value("Item", "");
    Add(uses, "player_" + id, abilities);
    Add(uses, "player_" + id + "_desc", abilities);
  }
  // An objective's description: its kind, and whether it counts over runs or within one.
  const std::string objectives = "data/Progression/Objectives.json";
  for (const auto& o : ReadJson(data / "Progression/Objectives.json").value("mAllObjectives", nlohmann::json::array()))
    Add(uses, o.value("mType", "") + (o.value("mIsCounterValue", false) ? "_total" : "_round"), objectives);
  return uses;
}

class StringKeysTest : public ::testing::Test {
protected:
  void SetUp() override {
    StringManager::Unload();
    engine::LogCapture cap;
    StringManager::LoadStrings(SystemLanguage::English);
    EXPECT_EQ(cap.Count(engine::LogLevel::Error), 0u) << "the table reads cleanly, no key twice";
  }
  void TearDown() override { StringManager::Unload(); }

  static void ExpectAllPresent(const Uses& uses) {
    for (const auto& [key, places] : uses) {
      std::string where;
      for (const std::string& p : places) where += (where.empty() ? "" : ", ") + p;
      const std::optional<std::string> text = StringManager::GetString(key, false);
      EXPECT_TRUE(text && !text->empty())
          << "string key \"" << key << "\" (looked up in " << where
          << ") is missing from data/Localized/English/Strings.xml: add <string name=\"" << key << "\">...</string>";
    }
  }
};

TEST_F(StringKeysTest, EveryKeyTheCodeLooksUpIsInTheTable) {
  const Uses uses = CodeKeys();
  // The collector itself: it must see the lookups of each kind that the code is known to make.
  for (const char* known : {"menu_play", "promptHdr_SaveFileReset", "menuLeaderboard_AllTime", "promptHdr_QuitRound",
                            "menuPlay_play"})
    EXPECT_TRUE(uses.count(known)) << "the collector missed \"" << known << "\"";
  ExpectAllPresent(uses);
}

TEST_F(StringKeysTest, EveryKeyTheDataNamesIsInTheTable) {
  const Uses uses = DataKeys();
  for (const char* known : {"Pickup_SpeedBoost_desc", "player_Ability_Magnet", "CoinsCollected_round"})
    EXPECT_TRUE(uses.count(known)) << "the collector missed \"" << known << "\"";
  ExpectAllPresent(uses);
}

// The collector on small texts: what counts as a lookup and what does not.
TEST(StringKeysCollector, FindsLookupsAndOnlyLookups) {
  Uses uses;
  CollectFromCode(R"(
    std::string Str(const char* key) { return StringManager::GetString(key, true).value_or(""); }
    void F() {
      Dialog(Str("hdr_a"), Str("msg_a"));
      StringManager::GetString("direct_b", true);
      Prefs::GetString("not_a_string_key");
      // StringManager::GetString("in_a_comment");
      SetText("Loading...");
    }
  )", "a.cpp", uses);
  CollectFromCode(R"(
    const Row rows[] = {{"row_c", &Screen::OnClick}};
    for (const Row& r : rows) StringManager::GetString(r.key, true);
  )", "b.cpp", uses);
  CollectFromCode(R"(const Row rows[] = {{"not_looked_up", &Screen::OnClick}};)", "c.cpp", uses);
  std::set<std::string> keys;
  for (const auto& [k, _] : uses) keys.insert(k);
  EXPECT_EQ(keys, (std::set<std::string>{"hdr_a", "msg_a", "direct_b", "row_c"}));
}

}  // namespace
