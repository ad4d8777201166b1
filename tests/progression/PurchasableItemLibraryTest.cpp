// [Progression][Store] The store catalogue: the shipped file, and what a bad entry does.
#include <gtest/gtest.h>

#include <map>

#include "engine/io/Log.h"
#include "progression/PurchasableItemLibrary.h"

using engine::LogCapture;
using engine::LogLevel;
using ItemType = PurchasableItemLibrary::ItemType;

namespace {

// The capture is opened before the load so that it sees what the loader logs. Load without an
// argument takes the default catalogue, so the checks below bind the shipped data itself as well
// as the loader.
TEST(StoreCatalogue, TheShippedCatalogueLoadsCleanlyAndIsPricedForPlay) {
  LogCapture cap;
  std::shared_ptr<PurchasableItemLibrary> items = PurchasableItemLibrary::Load();
  EXPECT_EQ(cap.Count(LogLevel::Warning) + cap.Count(LogLevel::Error), 0u);
  ASSERT_FALSE(items->m_Items.empty());

  // The lists hold pointers into m_Items, so they are valid only while items is alive and its list
  // stays unchanged. Pushing in file order means the checks below also demand that the file lists
  // each type by rising index and cost.
  std::map<ItemType, std::vector<const PurchasableItemLibrary::ItemDefinition*>> byType;
  for (const auto& item : items->m_Items) byType[item.m_Type].push_back(&item);
  for (ItemType type : {ItemType::SHIP, ItemType::TRAILS}) {
    SCOPED_TRACE(static_cast<int>(type));
    const auto& list = byType[type];
    // A fatal check, because list[1] is read below and back() is called on the ship list after the
    // loop.
    ASSERT_GE(list.size(), 2u);
    for (size_t i = 0; i < list.size(); ++i) {
      // Indices pick the ship and trail templates: 0, 1, 2, ... with no gaps.
      EXPECT_EQ(list[i]->m_Index, static_cast<int32_t>(i));
      EXPECT_FALSE(list[i]->m_Description.empty()) << list[i]->m_Name;
    }
    EXPECT_EQ(list[0]->m_Cost, 0) << "everyone owns the first one";
    // Strictly rising: two entries of one type at the same price fail, and with the first at 0
    // each later one costs something.
    for (size_t i = 1; i < list.size(); ++i) EXPECT_GT(list[i]->m_Cost, list[i - 1]->m_Cost);
    // A run brings some tens of tris: the first purchase takes a few runs, the dearest many hours.
    EXPECT_LE(list[1]->m_Cost, 200);
  }
  EXPECT_GE(byType[ItemType::SHIP].back()->m_Cost, 4000);
  ASSERT_NE(items->Find(ItemType::SHIP, 1), nullptr);
  EXPECT_EQ(items->Find(ItemType::SHIP, 1)->m_Name, "Kestrel");
  EXPECT_EQ(items->Find(ItemType::DECAL, 0), nullptr);
}

// Each case puts one faulty entry between good ones, so a loader that stopped at the first fault
// would lose Ember and one that kept the bad entry would hold four items.
TEST(StoreCatalogue, ABadEntryIsSkippedWithAnErrorNamingItAndItsFault) {
  // Two entries and a trailing comma, so the entry under test has zero-based position 2, the
  // number in the expected message. Vapour gives its type as a number and Sparrow as a name, since
  // both forms must load.
  const std::string good = R"({"m_Name": "Sparrow", "m_Cost": 0, "m_Type": "SHIP", "m_Index": 0},
                              {"m_Name": "Vapour", "m_Cost": 0, "m_Type": 1, "m_Index": 0},)";
  struct Case {
    const char* entry;
    const char* fault;
  };
  const Case cases[] = {
      {R"({"m_Name": "Kestrel", "m_Cost": -150, "m_Type": "SHIP", "m_Index": 1})", "m_Cost is -150"},
      {R"({"m_Name": "Kestrel", "m_Cost": 150, "m_Type": "BOAT", "m_Index": 1})", "m_Type \"BOAT\" is not SHIP"},
      {R"({"m_Name": "Kestrel", "m_Cost": 150, "m_Type": 7, "m_Index": 1})", "m_Type 7 is not 0, 1 or 2"},
      {R"({"m_Name": "Kestrel", "m_Cost": "cheap", "m_Type": "SHIP", "m_Index": 1})", "wrong type"},
      {R"({"m_Name": "Kestrel", "m_cost": 150, "m_Type": "SHIP", "m_Index": 1})", "unknown name"},
      {R"({"m_Cost": 150, "m_Type": "SHIP", "m_Index": 1})", "it has no m_Name"},
      {R"({"m_Name": "Kestrel", "m_Cost": 150, "m_Type": "SHIP", "m_Index": 0})", "already SHIP 0"},
      {R"({"m_Name": "Kestrel", "m_Cost": 150, "m_Type": "SHIP", "m_Index": -1})", "m_Index is -1"},
      {R"("Kestrel")", "it is not an object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    // Ember's extra "why" must not stop it from loading, whereas the misspelt "m_cost" in the
    // cases above is a fault.
    const std::string text =
        std::string(R"({"items": [)") + good + c.entry +
        R"(, {"m_Name": "Ember", "m_Cost": 100, "m_Type": "TRAILS", "m_Index": 1, "why": "cheap"}]})";
    LogCapture cap;
    std::shared_ptr<PurchasableItemLibrary> items = PurchasableItemLibrary::LoadFromText(text, "Store/Test");
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "Store catalogue Store/Test entry 2"));
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "is skipped: "));
    EXPECT_TRUE(cap.Contains(LogLevel::Error, c.fault));
    // One fault gives exactly one error; a second would mean that a good entry was blamed too, or
    // the same one twice.
    EXPECT_EQ(cap.Count(LogLevel::Error), 1u);
    ASSERT_EQ(items->m_Items.size(), 3u) << "the good entries around it load";
    EXPECT_EQ(items->m_Items[2].m_Name, "Ember");
    EXPECT_EQ(items->Find(ItemType::SHIP, 1), nullptr);
  }
}

TEST(StoreCatalogue, AFileThatIsNoCatalogueGivesAnEmptyStore) {
  struct Case {
    const char* text;
    const char* error;
  };
  // In turn: text cut short, a root that is a list, an "items" that is an object, and a
  // well-formed entry that leaves the store without its first ship. The loop asks only for a
  // library that is not null and the matching error.
  const Case cases[] = {
      {"{\"items\": [", "is not JSON"},
      {"[1, 2]", "holds no \"items\" list"},
      {"{\"items\": {}}", "holds no \"items\" list"},
      {R"({"items": [{"m_Name": "Kestrel", "m_Cost": 150, "m_Type": "SHIP", "m_Index": 1}]})",
       "has no SHIP with m_Index 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    LogCapture cap;
    std::shared_ptr<PurchasableItemLibrary> items = PurchasableItemLibrary::LoadFromText(c.text, "Store/Test");
    ASSERT_NE(items, nullptr);
    EXPECT_TRUE(cap.Contains(LogLevel::Error, c.error));
  }
  LogCapture cap;
  EXPECT_TRUE(PurchasableItemLibrary::Load("Store/Missing")->m_Items.empty());
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "No store catalogue at Resources path Store/Missing"));
}

}  // namespace
