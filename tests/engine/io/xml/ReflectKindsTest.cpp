// The field kinds that XML files brought to engine/reflect, seen by visitors that know nothing of them:
// their default forms keep JSON and the null visitor working.
#include <gtest/gtest.h>

#include "engine/scene/JsonFields.h"
#include "tests/engine/io/xml/XmlTestRecords.h"

namespace {

using namespace xmltest;

// One field for each kind, with optionals both filled and empty, so that a test can tell a field
// that was left alone from one that was read or written.
struct Kinds {
  std::optional<std::string> present = "here";
  std::optional<std::string> absent;
  RepeatCondition condition = RepeatCondition::FixedTime;
  engine::AnyValue any = int64_t{5};
  std::unique_ptr<PrimitiveData> data;
  std::optional<std::vector<int>> noList;
  std::optional<std::vector<int>> list = std::vector<int>{1, 2};
  void Reflect(engine::FieldVisitor& v) {
    engine::Visit(v, "present", present);
    engine::Visit(v, "absent", absent);
    engine::Visit(v, "condition", condition);
    engine::Visit(v, "any", any);
    engine::Visit(v, "data", data);
    engine::Visit(v, "noList", noList);
    engine::Visit(v, "list", list);
  }
};

TEST(ReflectKinds, JsonWritesThemByTheirDefaults) {
  RegisterTypes();
  Kinds k;
  auto text = std::make_unique<TextData>();
  text->titleText = "T";
  k.data = std::move(text);
  engine::JsonFieldWriter w;
  k.Reflect(w);
  // The keys absent and noList are missing: an empty optional is left out rather than written as
  // null. The enumeration goes out as its number, FixedTime being 2, and data as a plain object
  // without its type name.
  const nlohmann::json expected = {{"present", "here"},
                                   {"condition", 2},
                                   {"any", 5},
                                   {"data", {{"titleText", "T"}, {"subtitleText", ""}}},
                                   {"list", {1, 2}}};
  EXPECT_EQ(w.result(), expected);
}

TEST(ReflectKinds, JsonReadsThemByTheirDefaults) {
  RegisterTypes();
  const nlohmann::json in = {
      {"present", "new"}, {"absent", "now"}, {"condition", 1}, {"data", nlohmann::json::object()}, {"any", 9}};
  Kinds k;
  engine::JsonFieldReader r(in, "test");
  k.Reflect(r);
  EXPECT_EQ(k.present, "new");
  EXPECT_EQ(k.absent, "now");
  EXPECT_EQ(k.condition, RepeatCondition::Count);
  EXPECT_EQ(k.any, engine::AnyValue(int64_t{5})) << "JSON carries no type, so an AnyValue is left alone";
  ASSERT_NE(k.data, nullptr) << "a record behind a pointer is made as the declared type";
  // The object has nothing to say that it was a TextData, so reading makes a plain PrimitiveData.
  EXPECT_EQ(dynamic_cast<TextData*>(k.data.get()), nullptr);
  // The input has no noList key, yet the optional comes back filled with an empty list.
  EXPECT_TRUE(k.noList.has_value() && k.noList->empty()) << "a read list is never absent";
}

TEST(ReflectKinds, NullVisitorWalksEveryKind) {
  RegisterTypes();
  WorldSave save;
  // Adds an event held by base pointer, so the walk also crosses a list of polymorphic records.
  // The size check afterwards shows that the visitor left the list as it was.
  save.worldDef.gameEvents.rootGroup->events.push_back(std::make_unique<DelayEvent>());
  engine::NullFieldVisitor v;
  save.Reflect(v);
  EXPECT_EQ(save.worldDef.gameEvents.rootGroup->events.size(), 1u);
}

}  // namespace
