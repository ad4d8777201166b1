// [World][Events][Field] Scripted events in a flown field: the run's "GameStart" event, and the events of a
// dynamic definition running on each copy the field places, their moves advanced by the spawn manager.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "FieldFixture.h"
#include "GameEventFixture.h"
#include "engine/io/Resources.h"
#include "world/GameEventStateManager.h"

using field_test::FieldTest;
using worldtest::GE_Mark;

namespace {

// "Basic" with its "Tower" made dynamic: each tower rises 40 units over half a second when it is placed.
std::string BasicWithRisingTowers() {
  std::ifstream in(std::string(SUNWARD_DATA_DIR) + "/Worlds/Basic.xml", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  std::string xml = s.str();
  const std::string tower = "<SpawnObjectInfo id=\"Tower\" primitive_id=\"Cube\" EventName=\"\"";
  const size_t at = xml.find(tower);
  if (at == std::string::npos) return {};
  xml.replace(at, tower.size(), "<SpawnObjectInfo id=\"Tower\" primitive_id=\"Cube\" EventName=\"Towers.Rise\"");
  // The new group goes first among the world's own events.
  const std::string events = "<rootGroup eventID=\"Game Events:\">\n        <events>";
  const size_t e = xml.find(events);
  if (e == std::string::npos) return {};
  xml.replace(e, events.size(),
              "<rootGroup eventID=\"Game Events:\"><events>"
              "<GameEventBase xsi:type=\"GameEventGroup\" eventID=\"Towers\"><events>"
              "<GameEventBase xsi:type=\"GE_MoveObject\" eventID=\"Rise\">"
              "<objectToMove type=\"EventSource\" /><targetObject type=\"EventSource\" />"
              "<moveParms moveType=\"Interpolate_Smooth\" Interpolate_Time=\"0.5\"><offset x=\"0\" y=\"40\" z=\"0\" /></moveParms>"
              "</GameEventBase></events></GameEventBase>");
  return xml;
}

}  // namespace

TEST_F(FieldTest, Events_RunOnTheFieldsPlacedCopiesAndAtTheRunsStart) {
  const std::string xml = BasicWithRisingTowers();
  ASSERT_FALSE(xml.empty()) << "Basic.xml no longer has the shape this test edits";
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "sunward-rising-towers.xml";
  std::ofstream(file, std::ios::binary) << xml;
  {
    engine::LogCapture quiet;
    basic = FieldFlight::LoadWorld(file.string());
  }
  std::filesystem::remove(file);
  ASSERT_TRUE(basic);
  const int32_t towerClass = basic->GetSpawnObjectIndex("Tower");
  ASSERT_GE(towerClass, 0);
  ASSERT_TRUE(basic->ObjectDefinitions[static_cast<size_t>(towerClass)].isDynamic);

  // The run's start event, on its own source in the run's first context.
  std::vector<GE_Mark::Run> starts;
  basic->gameEvents.rootGroup->events.push_back(std::make_unique<GE_Mark>(&starts, 0, "GameStart"));
  StartBasic(1234);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].source, "GameStartEvent");

  FlyFrames(600);
  // Every tower the field placed and still shows has risen by the event's 40 units above its definition's
  // offset (22.5 + 40 for a tower standing on the ground); count them.
  int done = 0, risen = 0, towers = 0;
  for (engine::SceneObject* o : engine::SceneObject::FindGameObjectsWithTag(WorldSpawnManager::TAG_BUILDINGS)) {
    auto* s = o->GetComponent<SpawnObjectScriptBase>();
    if (!s || s->classIdx != towerClass || s->recycled || !o->activeInHierarchy()) continue;
    ++towers;
    // Towers placed in the last half second are still rising.
    if (s->moveInstanceParms != nullptr) continue;
    ++done;
    if (o->transform().position().y > 39.0f) ++risen;
  }
  EXPECT_GT(towers, 0) << "the field placed towers";
  EXPECT_GT(done, 0);
  EXPECT_EQ(risen, done) << "every tower whose move is over has risen";
  EXPECT_GT(GameEventStateManager::Instance()->mContextIDCounter, towers) << "a context per placed copy";
}
