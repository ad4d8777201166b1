// [World][Templates] A small world loaded headless into templates: complexity, children and cycles, scales,
// merging per material, the editor's unmerged load, pattern templates, radius and hiding, water reflections,
// copies that collide, copies whose parts are their own, resetting reused instances and the save refusal.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/Renderer.h"
#include "tests/engine/io/TempFolder.h"
#include "tests/world/TemplateFixture.h"
#include "world/SpawnObjectScriptBase.h"
#include "world/SpawnPatternUtils.h"

using engine::LogCapture;
using engine::LogLevel;
using engine::SceneObject;
using worldtest::Child;
using worldtest::Def;
using worldtest::WorldXml;

namespace {

// Fixture for the tests below. Each test turns a list of definitions into world XML, loads it and
// inspects the templates left on the world definition. The load's optional last argument picks the
// editor's load, which keeps parts and patterns apart. Without it the load is for play and static
// parts are merged.
class ObjectTemplates : public worldtest::TemplateTest {
protected:
  // Resolves the id to its index in ObjectDefinitions and hands back that definition's template.
  // The result is null both for an unknown id and for a definition whose template could not be
  // built. The pointer does not own the object, so it must not be used after Cleanup.
  static SceneObject* Template(WorldDefinition& w, const std::string& id) {
    const int32_t i = w.GetSpawnObjectIndex(id);
    return i < 0 ? nullptr : w.ObjectDefinitions[static_cast<size_t>(i)].templateObject.Get();
  }
  // Looks at direct children only and sorts their names, so a comparison does not depend on the
  // order in which the loader attached or merged them. Duplicate names are kept and would show up
  // as a difference.
  static std::vector<std::string> ChildNames(const SceneObject& o) {
    std::vector<std::string> names;
    for (engine::Transform* c : o.transform().children()) names.push_back(c->gameObject().name());
    std::sort(names.begin(), names.end());
    return names;
  }
  static size_t Renderers(const SceneObject& o) {
    std::vector<engine::MeshRenderer*> r;
    o.GetComponentsInChildren(r, true);
    return r.size();
  }
};

// The expected numbers show two rules. Turning collision off halves the cost, 0.1 to 0.05 for the
// plain box and 1.2 to 0.6 for the one with an event. An event makes the definition dynamic,
// whether or not it collides, and that in turn rules out merging.
TEST_F(ObjectTemplates, ComplexityAndDynamicFollowTheDefinition) {
  struct Case {
    Def def;
    float complexity;
    bool dynamic;
  };
  const std::vector<Case> cases = {
      {{.id = "Nothing", .primitive = "empty"}, 0.0f, false},
      {{.id = "Box"}, 0.1f, false},
      {{.id = "GhostBox", .noCollision = true}, 0.05f, false},
      {{.id = "EventBox", .event = "Flash"}, 1.2f, true},
      {{.id = "GhostEventBox", .event = "Flash", .noCollision = true}, 0.6f, true},
  };
  std::vector<Def> defs;
  for (const Case& c : cases) defs.push_back(c.def);
  LogCapture quiet;
  auto data = Load(WorldXml(defs, {}));
  ASSERT_TRUE(data);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.def.id);
    const SpawnObjectInfo& info =
        data->worldDef->ObjectDefinitions[static_cast<size_t>(data->worldDef->GetSpawnObjectIndex(c.def.id))];
    EXPECT_FLOAT_EQ(info.complexity, c.complexity);
    EXPECT_EQ(info.isDynamic, c.dynamic);
    EXPECT_EQ(info.combineChildren, !c.dynamic) << "only static definitions merge";
    // Complexity and the dynamic flag are held twice, on the definition and on the template's
    // component. Copies are made from the template, so the component has to agree with the
    // definition.
    auto* spawnable = info.templateObject->GetComponent<SpawnObjectScriptBase>();
    ASSERT_NE(spawnable, nullptr);
    EXPECT_FLOAT_EQ(spawnable->complexity, c.complexity);
    EXPECT_EQ(spawnable->bIsDynamic, c.dynamic);
    // The suffix matters beyond this check: names of merged parts are built from the template's
    // name, as in SubObject_Tower_SpawnTemplate_Glass.
    EXPECT_EQ(info.templateObject->name(), c.def.id + "_SpawnTemplate");
    EXPECT_EQ(info.templateObject->tag(), "buildings");
  }
  // A ghost has no collider left; a colliding box keeps its own and gets a body that reports nothing.
  SceneObject* ghost = Template(*data->worldDef, "GhostBox");
  EXPECT_EQ(ghost->GetComponent<engine::Collider>(), nullptr);
  EXPECT_EQ(ghost->GetComponent<engine::Rigidbody>(), nullptr);
  auto* body = Template(*data->worldDef, "Box")->GetComponent<engine::Rigidbody>();
  ASSERT_NE(body, nullptr);
  // A kinematic body is not pushed about by the simulation, and detection stays off on the
  // template. Activating a copy is what turns detection on, as
  // CopiesCollideThoughTheTemplateDoesNot checks.
  EXPECT_TRUE(body->isKinematic());
  EXPECT_FALSE(body->detectCollisions());
}

// Loaded as the editor does, so children keep their own names and can be followed through the
// hierarchy. The indices used below follow the XML order: Self is 0, A is 1 and B is 2.
TEST_F(ObjectTemplates, ASelfChildIsRefusedAndACycleBuildsEachOnce) {
  LogCapture log;
  auto data = Load(WorldXml({{.id = "Self", .children = {{.id = "Self"}}},
                             {.id = "A", .children = {{.id = "B", .position = {0, 2, 0}}}},
                             {.id = "B", .material = "Glass", .children = {{.id = "A", .position = {0, 3, 0}}}}},
                            {}),
                   true);
  ASSERT_TRUE(data);
  WorldDefinition& w = *data->worldDef;
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "failed to spawn child because it had the same id as parent!"));
  SceneObject* self = Template(w, "Self");
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(self->transform().childCount(), 0);
  // The refused child still takes a slot, and the slot is empty. Code that walks childSpawnables
  // therefore has to test every entry before using it.
  ASSERT_EQ(self->GetComponent<SpawnObjectScriptBase>()->childSpawnables.size(), 1u);
  EXPECT_FALSE(self->GetComponent<SpawnObjectScriptBase>()->childSpawnables[0]);

  // Building A built B, which took A's template as it stood then: the base object, without A's children.
  EXPECT_FALSE(log.Contains("cyclical dependency"));
  SceneObject* a = Template(w, "A");
  SceneObject* b = Template(w, "B");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(ChildNames(*b), std::vector<std::string>{"A"});
  // The nesting ends here. B's copy of A has no children, so A holds B, which holds a bare A, and
  // the recursion goes no deeper.
  EXPECT_EQ(b->transform().Find("A")->childCount(), 0);
  EXPECT_EQ(ChildNames(*a), std::vector<std::string>{"B"});
  EXPECT_EQ(ChildNames(a->transform().Find("B")->gameObject()), std::vector<std::string>{"A"});
  EXPECT_FALSE(w.ObjectDefinitions[1].combineChildren);
  EXPECT_FALSE(w.ObjectDefinitions[2].combineChildren);
  // The link is compared by address, so it points at the element inside ObjectDefinitions and not
  // at a copy. It holds only while that element stays where it is in memory.
  EXPECT_EQ(w.ObjectDefinitions[1].childrenSpawnInfos[0].childLink, &w.ObjectDefinitions[2]);
  // The joint placed the part at the entry's position.
  EXPECT_FLOAT_EQ(a->transform().Find("B")->localPosition().y, 2);
}

TEST_F(ObjectTemplates, ScaleThresholdsForCollidingObjects) {
  struct Case {
    Def def;
    float heightAfterBake;
    bool warned;
  };
  const std::vector<Case> cases = {
      {{.id = "Flat", .scale = {1, 0.005f, 1}}, 1.0f, true},
      {{.id = "Thin", .scale = {1, 0.02f, 1}}, 0.02f, false},
      {{.id = "FlatGhost", .noCollision = true, .scale = {1, 0.005f, 1}}, 0.005f, false},
  };
  // Every case gets its own world and its own log capture, so a warning can only come from the
  // definition under test.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.def.id);
    LogCapture log;
    auto data = Load(WorldXml({c.def}, {}), true);
    ASSERT_TRUE(data);
    EXPECT_EQ(log.Contains(LogLevel::Warning, "scale for object set to invalid value: " + c.def.id), c.warned);
    SceneObject* t = Template(*data->worldDef, c.def.id);
    // The scale is baked into the mesh; the template itself is at unit scale.
    EXPECT_EQ(t->transform().localScale(), engine::Vector3(1, 1, 1));
    // The source cube is one unit high, so the baked mesh height equals the scale that was finally
    // applied: 1 for Flat after its correction, 0.02 for Thin and 0.005 for FlatGhost.
    EXPECT_NEAR(t->GetComponent<engine::MeshFilter>()->sharedMesh()->bounds().size().y, c.heightAfterBake, 1e-6f);
    // The collider is compared only where there is one. Its size has to follow the baked mesh,
    // because the transform is back at unit scale and no longer stretches it.
    if (auto* box = t->GetComponent<engine::BoxCollider>()) {
      EXPECT_NEAR(box->size().y, c.heightAfterBake, 1e-6f);
    }
  }
}

// A tower of three colliding materials and a non-colliding antenna.
std::vector<Def> Tower() {
  // Tower comes first and so has index 0, which the tests rely on, and it names its parts by id
  // before they are defined. Roof and Antenna share Steel on purpose: the antenna does not
  // collide, so sharing a material must not put it into the colliding steel mesh.
  return {{.id = "Tower",
           .material = "Concrete",
           .children = {{.id = "Windows", .position = {0, 1, 0}},
                        {.id = "Roof", .position = {0, 2, 0}},
                        {.id = "Antenna", .position = {0, 3, 0}}},
           .scale = {2, 4, 2}},
          {.id = "Windows", .material = "Glass"},
          {.id = "Roof", .material = "Steel"},
          {.id = "Antenna", .primitive = "Cylinder", .material = "Steel", .noCollision = true}};
}

TEST_F(ObjectTemplates, StaticPartsMergePerMaterialWithMeshColliders) {
  LogCapture quiet;
  auto data = Load(WorldXml(Tower(), {}));
  ASSERT_TRUE(data);
  WorldDefinition& w = *data->worldDef;
  SceneObject* tower = Template(w, "Tower");
  ASSERT_NE(tower, nullptr);
  // Four parts become four groups: one per colliding material, with the tower's own box under
  // Concrete, and NonColliding for the antenna. Grouping by material alone would give three.
  EXPECT_EQ(ChildNames(*tower),
            (std::vector<std::string>{"NonColliding", "SubObject_Tower_SpawnTemplate_Concrete",
                                      "SubObject_Tower_SpawnTemplate_Glass", "SubObject_Tower_SpawnTemplate_Steel"}));
  for (engine::Transform* c : tower->transform().children()) {
    SCOPED_TRACE(c->gameObject().name());
    EXPECT_EQ(c->gameObject().layer(), GameState::LAYER_BUILDINGS);
    EXPECT_EQ(c->gameObject().tag(), "buildings");
    auto* mc = c->gameObject().GetComponent<engine::MeshCollider>();
    EXPECT_EQ(mc != nullptr, c->gameObject().name() != "NonColliding");
    if (mc) {
      EXPECT_TRUE(mc->convex()) << "one part per material here";
    }
  }
  // After merging, the child entries and the component's child slots are both emptied, since the
  // authored parts no longer exist as objects. The definition can then no longer describe the
  // tower as authored, which is why such a world is refused when saving.
  EXPECT_TRUE(w.ObjectDefinitions[0].childrenSpawnInfos.empty());
  EXPECT_TRUE(tower->GetComponent<SpawnObjectScriptBase>()->childSpawnables.empty());
  EXPECT_TRUE(w.ObjectDefinitions[0].combineChildren);
  // The children's costs are added to 1 and multiplied by the tower's own cost. With 0.1 for
  // Windows, 0.1 for Roof and 0.05 for the ghost Antenna this gives 0.1 * 1.25 = 0.125.
  EXPECT_FLOAT_EQ(w.ObjectDefinitions[0].complexity, 0.1f * (1 + 0.1f + 0.1f + 0.05f));
  // The merged glass sits where the authored part stood (one unit up, 2 by 4 by 2 parent scale baked).
  auto* glass =
      tower->transform().Find("SubObject_Tower_SpawnTemplate_Glass")->gameObject().GetComponent<engine::MeshFilter>();
  // Windows is authored at y 1 and the tower's y scale is 4, so the centre of its baked mesh lies
  // at 1 * 4 = 4.
  EXPECT_NEAR(glass->sharedMesh()->bounds().center.y, 4, 1e-4f);
  EXPECT_TRUE(w.bMergedForPlay);
}

// The counterpart of the previous test, with the same tower loaded for editing. Three named
// children, three child entries and both pattern objects survive, and no definition is appended
// for the pattern, so the world can still be saved as it was authored.
TEST_F(ObjectTemplates, AnEditorLoadKeepsPartsAndPatternsAsAuthored) {
  LogCapture quiet;
  auto data = Load(WorldXml(Tower(), {{{0, 0}, {65, 1}}}), true);
  ASSERT_TRUE(data);
  WorldDefinition& w = *data->worldDef;
  EXPECT_TRUE(quiet.Contains(LogLevel::Info, "Loading world def Templates with editorMode=True"));
  EXPECT_EQ(ChildNames(*Template(w, "Tower")), (std::vector<std::string>{"Antenna", "Roof", "Windows"}));
  EXPECT_EQ(w.ObjectDefinitions.size(), 4u) << "no pattern template";
  ASSERT_EQ(w.patterns.mPatterns->at(0).spawnObjects.size(), 2u);
  EXPECT_EQ(w.ObjectDefinitions[0].childrenSpawnInfos.size(), 3u);
  EXPECT_FALSE(w.bMergedForPlay);
  // Colliders of a ghost stay for the editor's picking.
  EXPECT_NE(Template(w, "Antenna")->GetComponent<engine::Collider>(), nullptr);
}

// Pattern entries are pairs of grid cell and definition index. The three boxes in cells 3, 70 and
// 4095 collapse into one entry that refers to a new definition, appended after the authored ones
// so that their indices stay valid.
TEST_F(ObjectTemplates, PatternTemplateComesFirstAtCellZero) {
  LogCapture quiet;
  // Three static boxes and one dynamic object in the first pattern; the second has nothing to merge.
  auto data = Load(WorldXml({{.id = "Box", .material = "Concrete"}, {.id = "Flasher", .event = "Flash"}},
                            {{{3, 0}, {70, 0}, {130, 1}, {4095, 0}}, {{200, 1}}}));
  ASSERT_TRUE(data);
  WorldDefinition& w = *data->worldDef;
  ASSERT_EQ(w.ObjectDefinitions.size(), 3u) << "one definition per pattern with static objects";
  const SpawnObjectInfo& merged = w.ObjectDefinitions[2];
  EXPECT_EQ(merged.id, "PatternTemplate_0");
  // This is not the sum of the merged parts, which would be 3 * 0.1 = 0.3 for these boxes.
  EXPECT_FLOAT_EQ(merged.complexity, 2);
  EXPECT_FALSE(merged.isDynamic);
  const ChunkSpawnPattern& p0 = w.patterns.mPatterns->at(0);
  ASSERT_EQ(p0.spawnObjects.size(), 2u);
  // The merged entry is put in front at cell 0, because its mesh is built relative to that cell's
  // centre. The flasher, definition 1, follows it.
  EXPECT_EQ(p0.spawnObjects[0].gridIdx, 0);
  EXPECT_EQ(p0.spawnObjects[0].classIdx, 2);
  EXPECT_EQ(p0.spawnObjects[1].classIdx, 1);
  // There is one count per definition, the appended one included: no single boxes are left, one
  // flasher and one merged template. The counts must be redone whenever entries are replaced.
  EXPECT_EQ(p0.mClassCounts, (std::vector<int32_t>{0, 1, 1}));
  EXPECT_EQ(w.patterns.mPatterns->at(1).spawnObjects.size(), 1u);

  SceneObject* master = merged.templateObject.Get();
  ASSERT_NE(master, nullptr);
  EXPECT_EQ(master->name(), "PatternCombinedTemplate_0");
  // Parked templates are spaced by definition index. This pattern template has index 2 and stands
  // at z 2 * 1500 = 3000, while ordinary templates are 1000 apart, as RadiusAndHidingOnceFinalised
  // shows.
  EXPECT_EQ(master->transform().position(), engine::Vector3(-1000, 0, 2 * 1500));
  auto* spawnable = master->GetComponent<SpawnObjectScriptBase>();
  EXPECT_TRUE(spawnable->noWhizBySound);
  EXPECT_EQ(spawnable->classIdx, 2);
  EXPECT_NE(master->GetComponent<engine::Rigidbody>(), nullptr);
  // One material: the master holds the merged mesh itself, relative to the centre of cell 0.
  EXPECT_EQ(master->transform().childCount(), 0);
  const engine::Bounds b = master->GetComponent<engine::MeshFilter>()->sharedMesh()->bounds();
  // The 7.5 is the x of cell 0's centre, so subtracting it turns the world position of cell 4095
  // into the mesh's own space. The unit box there reaches half a unit further.
  const float far = SpawnPatternUtils::GetWorldPosition(4095, {}).x - 7.5f;
  EXPECT_NEAR(b.max().x, far + 0.5f, 1e-3f);
  EXPECT_NEAR(b.min().x, -0.5f, 1e-3f);
}

TEST_F(ObjectTemplates, MergedIndicesAreThirtyTwoBit) {
  LogCapture quiet;
  // Enough spheres that one merged mesh holds more vertices than 16-bit indices reach.
  worldtest::Pattern many;
  // The 200 balls must pass 65536 vertices together, so the sphere needs at least 328 of its own:
  // 200 * 328 = 65600. A coarser sphere would fail the first assertion below instead of quietly
  // testing nothing.
  for (int cell = 0; cell < 200; ++cell) many.emplace_back(cell, 0);
  auto data = Load(WorldXml({{.id = "Ball", .primitive = "Sphere"}}, {many}));
  ASSERT_TRUE(data);
  const engine::Mesh& mesh =
      *data->worldDef->ObjectDefinitions[1].templateObject->GetComponent<engine::MeshFilter>()->sharedMesh();
  ASSERT_GT(mesh.vertexCount(), 65536);
  const std::vector<uint32_t> tris = mesh.triangles();
  // The vertex count alone proves little, as indices cut to 16 bits could not exceed 65535. An
  // index above that shows that the far vertices are really referenced.
  EXPECT_GT(*std::max_element(tris.begin(), tris.end()), 65535u);
}

// Code that reads pattern 0 can rely on it being there even when the world lists none. The added
// pattern still carries one count per definition, here a single zero for Box, and adds no pattern
// template.
TEST_F(ObjectTemplates, AWorldWithoutPatternsGetsAnEmptyOne) {
  LogCapture quiet;
  auto data = Load(WorldXml({{.id = "Box"}}, {}));
  ASSERT_TRUE(data);
  WorldDefinition& w = *data->worldDef;
  ASSERT_EQ(w.patterns.mPatterns->size(), 1u);
  EXPECT_EQ(w.ObjectDefinitions.size(), 1u);
  EXPECT_EQ(w.patterns.mPatterns->at(0).mClassCounts, std::vector<int32_t>{0});
  EXPECT_TRUE(w.fullyLoaded());
}

TEST_F(ObjectTemplates, RadiusAndHidingOnceFinalised) {
  LogCapture quiet;
  auto data = Load(WorldXml({{.id = "Slab", .scale = {2, 4, 6}}, {.id = "Nothing", .primitive = "empty"}}, {}));
  ASSERT_TRUE(data);
  WorldDefinition& w = *data->worldDef;
  auto* slab = Template(w, "Slab")->GetComponent<SpawnObjectScriptBase>();
  // The radius reaches from the centre to a corner of the box. Scale 2 by 4 by 6 gives half sizes
  // 1, 2 and 3, so it is the square root of 14, about 3.74. An object without a mesh gets 0.
  EXPECT_NEAR(slab->radius, std::sqrt(1.0f + 4.0f + 9.0f), 1e-4f);
  EXPECT_EQ(slab->classIdx, 0);
  EXPECT_FLOAT_EQ(Template(w, "Nothing")->GetComponent<SpawnObjectScriptBase>()->radius, 0);
  for (const SpawnObjectInfo& d : w.ObjectDefinitions) {
    SCOPED_TRACE(d.id);
    EXPECT_FALSE(d.templateObject->activeSelf());
    // The world's lookup by name does not return a hidden template, so templates have to be
    // reached through their definition.
    EXPECT_EQ(world->Find(d.templateObject->name()), nullptr);
  }
  EXPECT_EQ(Template(w, "Slab")->transform().position(), engine::Vector3(-1000, 0, 0));
  EXPECT_EQ(Template(w, "Nothing")->transform().position(), engine::Vector3(-1000, 0, 1000));
}

TEST_F(ObjectTemplates, WaterGroundMirrorsPatternTemplates) {
  LogCapture quiet;
  const std::vector<Def> defs = {{.id = "Box", .material = "Concrete"}, {.id = "Pane", .material = "Glass"}};
  for (bool water : {false, true}) {
    SCOPED_TRACE(water);
    auto data = Load(WorldXml(defs, {{{0, 0}, {1, 1}}}, water, "Water"));
    ASSERT_TRUE(data);
    WorldDefinition& w = *data->worldDef;
    EXPECT_EQ(w.hasBakedReflections, water);
    EXPECT_EQ(w.groundMaterial.material, library->FindMaterial("Water"));
    // Index 2 is the pattern template, appended after Box and Pane. With two materials the master
    // holds one sub-object for each instead of carrying the mesh itself.
    SceneObject* master = w.ObjectDefinitions[2].templateObject.Get();
    ASSERT_NE(master, nullptr);
    ASSERT_EQ(master->transform().childCount(), 2) << "two materials";
    for (engine::Transform* sub : master->transform().children()) {
      SCOPED_TRACE(sub->gameObject().name());
      // Over water each merged part gets one child, a copy flipped by a y scale of -1, and is
      // itself drawn with a clipped material. The flipped copy has no collider, so nothing can hit
      // the reflection.
      ASSERT_EQ(sub->childCount(), water ? 1 : 0);
      auto* r = sub->gameObject().GetComponent<engine::MeshRenderer>();
      const std::string drawn = engine::RenderAssets::PathOf(r->sharedMaterial().get());
      EXPECT_EQ(drawn.ends_with("_WaterClipped"), water);
      if (!water) continue;
      const engine::Transform* mirror = sub->GetChild(0);
      EXPECT_FLOAT_EQ(mirror->localScale().y, -1);
      EXPECT_EQ(mirror->gameObject().GetComponent<engine::Collider>(), nullptr);
    }
    w.Cleanup();
  }
}

TEST_F(ObjectTemplates, CopiesCollideThoughTheTemplateDoesNot) {
  LogCapture quiet;
  auto data = Load(WorldXml({{.id = "Box", .scale = {10, 10, 10}}}, {}));
  ASSERT_TRUE(data);
  SceneObject* tmpl = Template(*data->worldDef, "Box");
  const engine::Vector3 above = tmpl->transform().position() + engine::Vector3(0, 50, 0);
  physics->SyncTransforms();
  // The ray starts 50 above the template's own position and is 100 long, so it would pass through
  // the box if the hidden template took part in physics.
  EXPECT_FALSE(physics->Raycast(above, engine::Vector3::down(), nullptr, 100)) << "a hidden template";

  SceneObject* copy = engine::Instantiate(*tmpl, {300, 0, 300}, engine::Quaternion::identity());
  auto* spawnable = copy->GetComponent<SpawnObjectScriptBase>();
  spawnable->SetSpawnableActive(true);
  // The copy was placed after the previous sync, so its pose has to reach the physics world before
  // the next ray is cast.
  physics->SyncTransforms();
  engine::RaycastHit hit;
  ASSERT_TRUE(physics->Raycast({300, 50, 300}, engine::Vector3::down(), &hit, 100));
  EXPECT_EQ(hit.gameObject(), copy);
  // The box is 10 high and centred at y 0, so its top is at 5. A collider left at unit size would
  // be hit at 0.5.
  EXPECT_NEAR(hit.point.y, 5, 1e-3f) << "the collider took the baked scale";
  EXPECT_TRUE(copy->GetComponent<engine::Rigidbody>()->detectCollisions());
  EXPECT_FALSE(tmpl->GetComponent<engine::Rigidbody>()->detectCollisions());
}

// Copying has to redirect the references inside the component to the copy's own hierarchy.
// Otherwise moving or recolouring one crane would act on the template and, through it, on later
// copies.
TEST_F(ObjectTemplates, ACopysPartsAreItsOwn) {
  LogCapture quiet;
  auto data = Load(WorldXml({{.id = "Crane", .event = "Swing", .children = {{.id = "Hook", .position = {0, 5, 0}}}},
                             {.id = "Hook", .material = "Steel", .event = "Sway"}},
                            {}));
  ASSERT_TRUE(data);
  SceneObject* tmpl = Template(*data->worldDef, "Crane");
  ASSERT_EQ(tmpl->transform().childCount(), 1) << "dynamic: never merged";
  SceneObject* copy = engine::Instantiate(*tmpl);
  auto* s = copy->GetComponent<SpawnObjectScriptBase>();
  EXPECT_EQ(s->myTransform.Get(), &copy->transform());
  ASSERT_EQ(s->childSpawnables.size(), 1u);
  ASSERT_TRUE(s->childSpawnables[0]);
  EXPECT_EQ(&s->childSpawnables[0]->gameObject(), &copy->transform().GetChild(0)->gameObject());
  EXPECT_EQ(s->childSpawnables[0]->myTransform.Get(), copy->transform().GetChild(0));
  ASSERT_TRUE(s->childRenderers && s->childColliders);
  // Two are expected, the crane's own box and the hook's. The parentage checks below therefore
  // also cover a renderer that sits on the copy itself.
  EXPECT_EQ(s->childRenderers->size(), 2u);
  for (const auto& r : *s->childRenderers) EXPECT_TRUE(r->transform().IsChildOf(&copy->transform()));
  for (const auto& c : *s->childColliders) EXPECT_TRUE(c->transform().IsChildOf(&copy->transform()));
}

TEST_F(ObjectTemplates, ResetSpawnObjectRestoresPartsAndLeavesAnUnbuildableOneEmpty) {
  LogCapture log;
  auto data = Load(WorldXml(
      {{.id = "Crane", .event = "Swing", .children = {{.id = "Hook", .position = {0, 5, 0}}}}, {.id = "Hook"}}, {}));
  ASSERT_TRUE(data);
  WorldDefinition& w = *data->worldDef;
  // A dynamic definition keeps even a static part as a copy of its own.
  ASSERT_EQ(Template(w, "Crane")->transform().childCount(), 1);
  EXPECT_FALSE(w.ObjectDefinitions[0].combineChildren);
  SceneObject* copy = engine::Instantiate(*Template(w, "Crane"));
  auto* live = copy->GetComponent<SpawnObjectScriptBase>();
  SpawnObjectScriptBase* hook = live->childSpawnables[0].Get();
  hook->transform().SetLocalPosition({3, 3, 3});
  // The reset works on the existing instance: the moved hook goes back to the position in the
  // child entry, and the same object is kept, so the pointer taken above still holds.
  w.ResetSpawnObject(*live, w.ObjectDefinitions[0]);
  EXPECT_EQ(hook->transform().localPosition(), engine::Vector3(0, 5, 0));

  // An event destroyed the hook, and its class has no template any more: logged, the slot stays empty.
  engine::DestroyImmediate(&hook->gameObject());
  // Both have to go for this case. With the template still there, the reset could build a new hook
  // from it. From here on the hook pointer is dangling and must not be used.
  engine::DestroyImmediate(w.ObjectDefinitions[1].templateObject.Get());
  w.ResetSpawnObject(*live, w.ObjectDefinitions[0]);
  EXPECT_FALSE(live->childSpawnables[0]);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Couldn't restore child Hook of Crane: its object has no template"));
}

// The same tower is loaded both ways. Saving the played one has to fail with an error and leave no
// file behind, since its parts have been merged away, while the edited one is written.
TEST_F(ObjectTemplates, AWorldMergedForPlayIsNotSaved) {
  engine::testing::TempFolder tmp;
  WorldSaveLoad::SetUserDefaultWorldDir(tmp.path());
  LogCapture log;
  auto played = Load(WorldXml(Tower(), {{{0, 0}}}));
  ASSERT_TRUE(played);
  EXPECT_FALSE(WorldSaveLoad::SaveToFile("Played", tmp.path(), *played));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Couldn't save world Played: it was loaded for play"));
  EXPECT_FALSE(std::filesystem::exists(tmp / "Played.xml"));

  auto edited = Load(WorldXml(Tower(), {{{0, 0}}}), true);
  ASSERT_TRUE(edited);
  EXPECT_TRUE(WorldSaveLoad::SaveToFile("Edited", tmp.path(), *edited));
  WorldSaveLoad::SetUserDefaultWorldDir("");
}

TEST_F(ObjectTemplates, CleanupDestroysEveryTemplate) {
  LogCapture quiet;
  auto data =
      Load(WorldXml({{.id = "Crane", .event = "Swing", .children = {{.id = "Hook"}}}, {.id = "Hook"}}, {{{0, 1}}}));
  ASSERT_TRUE(data);
  WorldDefinition& w = *data->worldDef;
  std::vector<engine::Ref<SceneObject>> made;
  // The references are taken before Cleanup and watch the objects themselves. Checking only the
  // definitions would pass even if Cleanup merely cleared its pointers and left the objects alive.
  // Three are expected: Crane, Hook and the pattern template made from the static Hook.
  for (const SpawnObjectInfo& d : w.ObjectDefinitions) made.emplace_back(d.templateObject);
  ASSERT_EQ(made.size(), 3u);
  w.Cleanup();
  world->Step();
  for (const auto& m : made) EXPECT_FALSE(m);
  for (const SpawnObjectInfo& d : w.ObjectDefinitions) EXPECT_FALSE(d.templateObject);
  EXPECT_FALSE(w.ObjectDefinitions[0].childrenSpawnInfos[0].localPrefabInstance);
}

// A definition that cannot be built costs only itself its template. Orphan keeps its template
// although its child id is unknown, because only that child is dropped, and the load still
// completes.
TEST_F(ObjectTemplates, MissingPrimitivesAndChildrenAreLoggedAndTheRestLoads) {
  LogCapture log;
  auto data = Load(WorldXml({{.id = "NoBase", .primitive = "Pyramid"},
                             {.id = "NoPrimitive", .primitive = ""},
                             {.id = "Orphan", .children = {{.id = "Ghost"}}},
                             {.id = "Fine"}},
                            {{{0, 0}, {1, 3}}}));
  ASSERT_TRUE(data);
  WorldDefinition& w = *data->worldDef;
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Couldn't find primitive with id Pyramid when spawning object:NoBase"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Error: no primitive specified for spawn object!"));
  EXPECT_TRUE(
      log.Contains(LogLevel::Error, "Error: couldn't find child object with id: Ghostwhen constructing Orphan"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Error trying to construct Spawnable with id: NoBase"));
  EXPECT_FALSE(w.ObjectDefinitions[0].templateObject);
  EXPECT_FALSE(w.ObjectDefinitions[1].templateObject);
  EXPECT_TRUE(w.ObjectDefinitions[2].templateObject);
  EXPECT_TRUE(w.fullyLoaded());
  // The pattern's object without a template stays; the good one went into the pattern template.
  EXPECT_EQ(w.patterns.mPatterns->at(0).spawnObjects.size(), 2u);
}

}  // namespace

namespace {

TEST_F(ObjectTemplates, ATemplateWithoutItsComponentIsSkippedAndTheRestFinalised) {
  LogCapture log;
  auto data = Load(WorldXml({{.id = "Box"}, {.id = "Other"}}, {}), true);
  ASSERT_TRUE(data);
  WorldDefinition& w = *data->worldDef;
  // A hand-made template (as an editor tool might leave one) without the spawnable component.
  w.ObjectDefinitions[0].templateObject = SceneObject::Create("Bare");
  // Finalising is run directly on the altered definitions. Definition 0 is logged and passed over,
  // and Other still gets class index 1, so skipping one does not shift the indices of those after
  // it.
  WorldSaveLoad::FinalizeSpawnPrefabs(w);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Couldn't find SpawnObjectScriptbase for Box"));
  auto* other = w.ObjectDefinitions[1].templateObject->GetComponent<SpawnObjectScriptBase>();
  EXPECT_EQ(other->classIdx, 1);
  EXPECT_FALSE(w.ObjectDefinitions[1].templateObject->activeSelf());
  EXPECT_TRUE(w.fullyLoaded());
}

}  // namespace

namespace {

TEST_F(ObjectTemplates, ATrailMakesADefinitionDynamic) {
  // A base object of this test's own, with a trail on a part.
  SceneObject* comet = SceneObject::Create("Comet");
  comet->AddComponent<engine::MeshFilter>()->SetSharedMesh(engine::Primitives::Get(engine::PrimitiveType::Cube));
  comet->AddComponent<engine::MeshRenderer>();
  SceneObject* tail = SceneObject::Create("Tail", &comet->transform());
  tail->AddComponent<engine::TrailRenderer>();
  world->MarkTemplate(comet);
  // The object must be registered before the load, which looks up the definition's primitive by
  // this name.
  library->mSpawnables.push_back({"Comet", comet});
  LogCapture quiet;
  auto data = Load(WorldXml({{.id = "Comet", .primitive = "Comet"}}, {{{0, 0}}}));
  ASSERT_TRUE(data);
  const SpawnObjectInfo& def = data->worldDef->ObjectDefinitions[0];
  // No event is set here, so the trail alone makes it dynamic, and it is found although it sits on
  // a child part. Being dynamic, the comet keeps Tail as a separate object and stays out of the
  // pattern merge.
  EXPECT_TRUE(def.isDynamic);
  EXPECT_FALSE(def.combineChildren);
  EXPECT_EQ(data->worldDef->ObjectDefinitions.size(), 1u) << "no pattern template for a dynamic object";
  EXPECT_NE(def.templateObject->transform().Find("Tail"), nullptr);
}

}  // namespace
