/*
 * Loads scenes from JSON text or a data folder into a fresh World, then checks the objects built,
 * the id returned and the messages logged. Two levels of failure are kept apart. A bad field,
 * component or reference gives a warning, leaves the default standing and lets the rest load,
 * while a document that cannot be parsed or nests too deep gives an error and no positive id.
 * Holder supplies the reflected fields that the JSON fills by name.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "TestComponents.h"
#include "engine/io/Application.h"

using namespace engine;
using scenetest::Holder;

namespace {
// Members are initialised in declaration order, so the world exists and cap is already listening
// when id's initialiser runs the load. Moving id above cap would lose the messages logged while
// loading.
struct Loaded {
  World world;
  LogCapture cap;
  int id;
  explicit Loaded(const std::string& text) : id(world.LoadSceneFromText(text, "test")) {}
};
}  // namespace

TEST(SceneFile, BuildsObjectsComponentsAndRefs) {
  // Ship refers to "@cam" before Camera appears in the text, so a reference has to resolve even
  // when its target comes later.
  Loaded l(R"({"objects": [
    {"name": "Ship", "id": "ship", "tag": "Player", "layer": 8, "position": [1, 2, 3], "rotation": [0, 90, 0],
     "components": [{"type": "Holder", "mValue": 9.5, "mCount": 4, "mOther": "@cam", "mTransform": "@cam",
                     "mList": ["@cam", null]}],
     "children": [{"name": "Wing", "id": "wing", "active": false}]},
    {"name": "Camera", "id": "cam", "components": [{"type": "Holder", "mObject": "@wing", "enabled": false}]}
  ]})");
  ASSERT_GT(l.id, 0);
  SceneObject* ship = l.world.Find("Ship");
  SceneObject* cam = l.world.Find("Camera");
  ASSERT_TRUE(ship && cam);
  EXPECT_EQ(ship->tag(), "Player");
  EXPECT_EQ(ship->layer(), 8);
  // A yaw of 90 degrees turns forward from +z to +x.
  EXPECT_NEAR(ship->transform().forward().x, 1.0f, 1e-5f);
  auto* h = ship->GetComponent<Holder>();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->mValue, 9.5f);
  EXPECT_EQ(h->mCount, 4);
  EXPECT_EQ(h->mOther.Get(), cam->GetComponent<Holder>());  // "@id" finds the component of the field's type
  EXPECT_EQ(h->mTransform.Get(), &cam->transform());
  ASSERT_EQ(h->mList.size(), 2u);
  EXPECT_EQ(h->mList[0].Get(), cam);
  // The null entry keeps its slot as an empty reference, which is why the list still has two
  // elements.
  EXPECT_FALSE(h->mList[1]);
  EXPECT_FALSE(cam->GetComponent<Holder>()->enabled());
  SceneObject* wing = &ship->transform().GetChild(0)->gameObject();
  EXPECT_FALSE(wing->activeSelf());
  EXPECT_EQ(cam->GetComponent<Holder>()->mObject.Get(), wing);
  EXPECT_EQ(l.cap.Count(LogLevel::Warning), 0u);
}

TEST(SceneFile, BadContentIsLoggedWithFileObjectAndFieldAndDefaultsStand) {
  struct Case {
    const char* json;
    const char* expect;
  };
  // Each row holds one fault. 2.5 must be rejected, not cut to 2, and "@a:Transform" finds an
  // existing component whose type does not fit a Holder reference.
  const Case cases[] = {
      {R"({"objects":[{"name":"A","components":[{"type":"NoSuchThing"}]}]})", "object 'A': unknown component 'NoSuchThing'"},
      {R"({"objects":[{"name":"A","components":[{"type":"Holder","mValue":"big"}]}]})", "field 'mValue': expected a number"},
      {R"({"objects":[{"name":"A","components":[{"type":"Holder","mVelue":2}]}]})", "no field named 'mVelue'"},
      {R"({"objects":[{"name":"A","components":[{"type":"Holder","mCount":2.5}]}]})", "field 'mCount': expected a 32-bit integer"},
      {R"({"objects":[{"name":"A","components":[{"type":"Holder","mOther":"@nobody"}]}]})", "no object with id 'nobody'"},
      {R"({"objects":[{"name":"A","id":"a","components":[{"type":"Holder","mOther":"@a:Transform"}]}]})", "not of the field's type"},
      {R"({"objects":[{"name":"A","position":[1,2]}]})", "field 'position'"},
  };
  for (const Case& c : cases) {
    Loaded l(c.json);
    EXPECT_TRUE(l.cap.Contains(LogLevel::Warning, c.expect)) << c.json;
    EXPECT_TRUE(l.cap.Contains(LogLevel::Warning, "scenes/test.json")) << c.json;
    SceneObject* a = l.world.Find("A");
    ASSERT_NE(a, nullptr) << c.json;  // loading carried on
    // The unknown-component and position rows have no Holder to look at. In the others the values
    // must still be Holder's own initialisers.
    if (auto* h = a->GetComponent<Holder>()) {
      EXPECT_EQ(h->mValue, 1.5f);
      EXPECT_EQ(h->mCount, 3);
    }
  }
}

TEST(SceneFile, UnreadableDocumentIsRefused) {
  World world;
  LogCapture cap;
  EXPECT_EQ(world.LoadSceneFromText("{ not json", "broken"), -1);
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "broken"));
  EXPECT_EQ(world.LoadScene("../../etc/passwd"), -1);
}

// Objects nested `depth` deep, one child each.
std::string Nested(size_t depth) {
  std::string s = R"({"objects":[)";
  for (size_t i = 0; i < depth; ++i) s += i ? R"(,"children":[{"name":"N")" : R"({"name":"N")";
  // The outermost object closes with a bare brace because the return adds the end of the top
  // array. Depth 2 gives {"objects":[{"name":"N","children":[{"name":"N"}]}]}.
  for (size_t i = 0; i < depth; ++i) s += i + 1 < depth ? "}]" : "}";
  return s + "]}";
}

TEST(SceneFile, ObjectsNestedBeyondTheDepthLimitRefuseTheFileWithoutOverflowingTheStack) {
  struct Case {
    size_t depth;
    bool loads;
  };
  // The first two rows pin the boundary: the limit itself loads, one level more does not.
  for (const Case& c : {Case{World::kMaxSceneDepth, true}, Case{World::kMaxSceneDepth + 1, false},
                        Case{10000, false}, Case{200000, false}}) {
    SCOPED_TRACE(c.depth);
    World world;
    LogCapture cap;
    const int id = world.LoadSceneFromText(Nested(c.depth), "deep");
    EXPECT_EQ(id > 0, c.loads);
    if (c.loads) {
      EXPECT_NE(world.Find("N"), nullptr);
    } else {
      EXPECT_TRUE(cap.Contains(LogLevel::Error, "nests objects more than 256 deep"));
      EXPECT_TRUE(world.roots().empty()) << "nothing of a refused file is built";
    }
  }
}

TEST(SceneFile, LoadsByNameFromTheDataFolder) {
  namespace fs = std::filesystem;
  // The process id keeps test processes running side by side out of each other's folder.
  fs::path dir = fs::temp_directory_path() / ("scenefile-" + std::to_string(::getpid()));
  fs::create_directories(dir / "scenes");
  // The temporary stream closes at the end of this statement, so the file is fully written before
  // it is loaded.
  std::ofstream(dir / "scenes" / "Tiny.json") << R"({"objects":[{"name":"Only"}]})";
  Application::SetDataPath(dir.string());
  {
    World world;
    LogCapture cap;
    EXPECT_GT(world.LoadScene("Tiny"), 0);
    EXPECT_NE(world.Find("Only"), nullptr);
    EXPECT_EQ(world.LoadScene("Missing"), -1);
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "Missing"));
  }
  // The data path is set on Application, not on the world, so it would carry over into later
  // tests.
  Application::SetDataPath("");
  fs::remove_all(dir);
}
