// Object templates: from an asset-library base object and a definition to a hidden template with its
// attached parts, baked scales and, for static definitions, merged meshes.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/GameState.h"
#include "engine/io/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/World.h"
#include "world/GameEventAssetLibrary.h"
#include "world/SpawnObjectScriptBase.h"
#include "world/WorldDefinition.h"

using engine::Log;
using engine::SceneObject;
using engine::Transform;
using engine::Vector3;

namespace {

constexpr const char* kEditorOnlyTag = "EditorOnly";

// Null when there is no game state or no library in it; callers have to test for both at once.
GameEventAssetLibrary* AssetLibrary() {
  GameState* game = GameState::Instance();
  return game ? game->mAssetLibrary.Get() : nullptr;
}

// The engine's text form of a vector in log lines: one decimal per component.
std::string VectorText(Vector3 v) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "(%.1f, %.1f, %.1f)", static_cast<double>(v.x), static_cast<double>(v.y),
                static_cast<double>(v.z));
  return buf;
}

// Gives a new collision mesh at each call. A collider holds this separate shape, not the render
// mesh, so code that changes vertices must call it again, as baking and merging do.
std::shared_ptr<const engine::CollisionMesh> CollisionMeshOf(const engine::Mesh& mesh) {
  auto c = std::make_shared<engine::CollisionMesh>();
  c->vertices = mesh.vertices();
  c->indices = mesh.triangles();
  return c;
}

// The pointers are gathered before the caller starts work, so it may detach objects while walking
// the list. Inactive parts are left out unless asked for, so templates and child copies have to be
// active before they are searched.
template <class T>
std::vector<T*> InChildren(const SceneObject& o, bool includeInactive = false) {
  std::vector<T*> out;
  o.GetComponentsInChildren(out, includeInactive);
  return out;
}

SpawnObjectScriptBase& SpawnableOf(SceneObject& o) {
  if (auto* s = o.GetComponent<SpawnObjectScriptBase>()) return *s;
  return *o.AddComponent<SpawnObjectScriptBase>();
}

// Trails, particles and anything that says so move or animate: such a template is never merged.
bool HasMovingParts(const SceneObject& o) {
  for (engine::Renderer* r : InChildren<engine::Renderer>(o))
    if (r->kind() == engine::RendererKind::Trail || r->kind() == engine::RendererKind::Particles) return true;
  return false;
}

// Lines and 3D text are laid out in their object's scaled space; baking would distort them.
bool KeepsItsScale(const SceneObject& o) {
  return !InChildren<engine::LineRenderer>(o).empty() || !InChildren<engine::TextMesh>(o).empty();
}

void DetachAndDestroy(SceneObject& o) {
  o.transform().SetParent(nullptr, true);
  engine::DestroyImmediate(&o);
}

// A material loaded from a file is named by its path; merged parts are named by its last part ("Concrete").
std::string ShortName(const engine::Material& m) {
  const std::string& n = m.name();
  const size_t slash = n.find_last_of('/');
  return slash == std::string::npos ? n : n.substr(slash + 1);
}

// Materials are matched by pointer, not by name: two separate materials sharing a name get two
// lists and two merged meshes. The caller adds to the returned list at once, before another call
// can grow the outer one.
std::vector<engine::MeshRenderer*>& ListFor(WorldDefinition::PerMaterialList& map,
                                            const std::shared_ptr<engine::Material>& material) {
  for (auto& [m, list] : map)
    if (m == material) return list;
  auto& entry = map.emplace_back(material, std::vector<engine::MeshRenderer*>());
  entry.second.reserve(75);
  return entry.second;
}

}  // namespace

// Builds depth first: children without a template are built by recursion, then copied under this
// one. Results go into def and from there to the template's script, so a parent reads its child's
// cost and dynamic state from the child's definition. A missing primitive or base object gives
// null and leaves def without a template. Children are built without the override material.
SceneObject* WorldDefinition::ConstructSpawnObjectPrefab(SpawnObjectInfo& def, int32_t classIdx, bool editorMode,
                                                         std::shared_ptr<engine::Material> overrideMaterial,
                                                         bool /*isRootObject*/) {
  engine::World& world = engine::World::Get();
  // One joint serves nested builds too: a child is finished before its parent picks the joint up,
  // and the joint is released before the next child.
  if (!jointHelper) jointHelper = SceneObject::Create("SpawnObjectPrefabJointHelper");

  // The stack holds the ids whose builds are under way. Both exits after the push pop it; an id
  // left behind would make the next build of that definition fail as cyclical.
  if (std::find(mObjectSpawnStack.begin(), mObjectSpawnStack.end(), def.id) != mObjectSpawnStack.end()) {
    Log::Error("Failed to spawn " + def.id + "(cyclical dependency)");
    return nullptr;
  }
  mObjectSpawnStack.push_back(def.id);

  if (SceneObject* old = def.templateObject.Get()) world.Destroy(old);
  def.templateObject = nullptr;

  const bool isEmptyPrimitive = def.primitiveID && *def.primitiveID == "empty";
  float complexity = isEmptyPrimitive ? 0.0f : (def.noCollision ? 0.5f : 1.0f);

  SceneObject* tmpl = nullptr;
  if (!def.primitiveID || def.primitiveID->empty()) {
    Log::Error("Error: no primitive specified for spawn object!");
  } else {
    GameEventAssetLibrary* library = AssetLibrary();
    SceneObject* base = library ? library->FindGameObject(*def.primitiveID) : nullptr;
    if (!library)
      Log::Error("There is no asset library (GameState.mAssetLibrary): no object template can be built for " + def.id);
    if (!base) {
      Log::Error("Couldn't find primitive with id " + *def.primitiveID + " when spawning object:" + def.id);
    } else {
      const engine::Quaternion rotation =
          base->transform().rotation() * engine::Quaternion::Euler(def.rotation.ToVector());
      tmpl = world.Instantiate(*base, def.offset.ToVector(), rotation);
      tmpl->SetName(def.id + "_SpawnTemplate");
      tmpl->SetTag(WorldSpawnManager::TAG_BUILDINGS);
      // Base objects are kept inactive; the template is built live and hidden once the world has loaded.
      tmpl->SetActive(true);
      def.templateObject = tmpl;

      if (!editorMode && def.noCollision)
        if (engine::Collider* c = tmpl->GetComponent<engine::Collider>()) engine::DestroyImmediate(c);
      // Scales multiply axis by axis: 0.5 on a base of 2 gives 1. A refused scale leaves the copy
      // as instantiated and the build goes on. Objects without collision skip the limit.
      const Vector3 baseScale = base->transform().localScale();
      const Vector3 s(def.scale.x * baseScale.x, def.scale.y * baseScale.y, def.scale.z * baseScale.z);
      // 0.01 is what the build checks, whatever the warning says.
      if (def.noCollision || (s.x > 0.01f && s.y > 0.01f && s.z > 0.01f)) {
        tmpl->transform().SetLocalScale(s);
        if (tmpl->transform().localScale() != s) Log::Warning("Problem setting scale for object: " + VectorText(s));
      } else {
        Log::Warning("scale for object set to invalid value: " + def.id + ". Scale: " + VectorText(s) +
                     ". Colliding objects need to have scale of at least 0.05 for x,y,z values.");
      }

      // An empty id leaves the base object's materials alone, even when an override was passed.
      // Otherwise the override wins over the definition's material. The id "default" may fail to
      // resolve without a warning.
      if (!def.material.id.empty()) {
        if (!def.material.material && library) def.material.material = library->FindMaterial(def.material.id);
        const std::shared_ptr<engine::Material> apply = overrideMaterial ? overrideMaterial : def.material.material;
        if (apply) {
          for (engine::Renderer* r : InChildren<engine::Renderer>(*tmpl)) r->SetSharedMaterial(apply);
        } else if (def.material.id != "default") {
          Log::Warning("Couldn't find material: " + def.material.id);
        }
      }

      if (!editorMode) {
        // Editor parts must go before meshes are merged, or they would end up in the merged mesh.
        // The root was retagged above, so it can't match here.
        std::vector<Transform*> parts = InChildren<Transform>(*tmpl);
        for (auto it = parts.rbegin(); it != parts.rend(); ++it)
          if ((*it)->IsAlive() && (*it)->gameObject().CompareTag(kEditorOnlyTag)) DetachAndDestroy((*it)->gameObject());
      }

      SpawnObjectScriptBase& spawnable = SpawnableOf(*tmpl);
      spawnable.classIdx = classIdx;
      if (def.primitiveData) {
        spawnable.SetPrimitiveData(def.primitiveData.get());
        spawnable.DataChanged();
      } else if (std::shared_ptr<SpawnObjectSerializedInfo> data = spawnable.GetPrimitiveData()) {
        def.primitiveData = data->Clone();
      }
    }
  }

  // Set afresh at each build. A dynamic child, a script that says so or moving parts can still
  // turn it on below; nothing turns it off.
  def.isDynamic = !def.GameEventName.empty();

  bool combine = true;
  if (tmpl) {
    SpawnObjectScriptBase& spawnable = SpawnableOf(*tmpl);
    // Slots match childrenSpawnInfos by index. A child skipped below leaves its slot null instead
    // of shifting the rest, because ResetSpawnObject pairs the lists by position.
    spawnable.childSpawnables.assign(def.childrenSpawnInfos.size(), nullptr);
    for (size_t i = 0; i < def.childrenSpawnInfos.size(); ++i) {
      SpawnObjectChild& entry = def.childrenSpawnInfos[i];
      SpawnObjectInfo* child = nullptr;
      int32_t childIdx = -1;
      if (!GetSpawnObjectInfo(entry.id, child, childIdx)) {
        Log::Error("Error: couldn't find child object with id: " + entry.id + "when constructing " + def.id);
        continue;
      }
      if (child->id == def.id) {
        Log::Warning("failed to spawn child because it had the same id as parent!");
        continue;
      }
      entry.childLink = child;
      // A child whose build is under way (a cycle) already has its template and is copied as it stands.
      if (!child->templateObject && !ConstructSpawnObjectPrefab(*child, childIdx, editorMode, nullptr, false)) {
        Log::Error("Couldn't spawn child object with id" + entry.id + " when constructing " + def.id);
        continue;
      }
      complexity += child->complexity;
      def.isDynamic = def.isDynamic || child->isDynamic;
      const bool childCombines = child->combineChildren && !child->isDynamic;

      SceneObject* childTemplate = child->templateObject.Get();
      SceneObject* copy = world.Instantiate(*childTemplate);
      copy->SetName(child->id);
      entry.localPrefabInstance = copy;
      spawnable.childSpawnables[i] = copy->GetComponent<SpawnObjectScriptBase>();

      // The joint carries the entry's placement; the copy sits on it as its template sits in the world.
      Transform& joint = jointHelper->transform();
      // Going through the joint lets the entry's scale and rotation act on the child's offset too.
      // With an entry at (10, 0, 0) scaled by 2, no rotation and a child offset of (1, 0, 0), the
      // copy lands at x = 10 + 2 * 1 = 12 in the parent's space.
      joint.SetParent(&tmpl->transform(), false);
      joint.SetLocalPosition(entry.localPosition.ToVector());
      joint.SetLocalScale(entry.localScale.ToVector());
      joint.SetLocalRotation(engine::Quaternion::Euler(entry.localRotation.ToVector()));
      Transform& ct = copy->transform();
      ct.SetParent(&joint, false);
      ct.SetLocalRotation(childTemplate->transform().localRotation());
      ct.SetLocalScale(childTemplate->transform().localScale());
      // The offset comes from the definition because a finished template has been parked far away,
      // so its own position says nothing about placement.
      ct.SetLocalPosition(child->offset.ToVector());
      // Keeping the world placement folds the joint's transform into the copy. The joint is then
      // freed, so it doesn't become part of the template.
      ct.SetParent(&tmpl->transform(), true);
      joint.SetParent(nullptr, false);

      combine = combine && childCombines;
      copy->SetActive(true);
    }
  }

  if (!tmpl) {
    Log::Error("Error trying to construct Spawnable with id: " + def.id);
    mObjectSpawnStack.pop_back();
    return nullptr;
  }

  if (!def.isDynamic && (SpawnableOf(*tmpl).IsDynamic() || HasMovingParts(*tmpl))) {
    def.isDynamic = true;
    combine = false;
  }
  // Mergeable means static: a definition with an event keeps its parts as separate copies, so they can move
  // and be reset on reuse.
  def.combineChildren = combine && !def.isDynamic;

  // Covers the whole tree because the children's copies can bring colliders of their own. It has
  // to precede merging, which sorts parts by whether they have a collider.
  if (!editorMode && def.noCollision)
    for (engine::Collider* c : InChildren<engine::Collider>(*tmpl, true)) engine::DestroyImmediate(c);
  if (def.mMaterialOverrideChildren && def.material.material)
    for (engine::Renderer* r : InChildren<engine::Renderer>(*tmpl, true)) r->SetSharedMaterial(def.material.material);
  // The test covers attached children as well: one line or text among them leaves the whole
  // template scaled. Baking has to precede merging, which expects a master of scale 1.
  if (!KeepsItsScale(*tmpl)) BakeObjectScale(*tmpl);

  // A colliding object with two plain static colliding children, worth 1 * 0.1 = 0.1 apiece, adds
  // up to 1.2. Mergeable, it counts 0.12; with an event it is dynamic and counts 1.2 + 0.2 = 1.4.
  if (!def.GameEventName.empty()) complexity += def.noCollision ? 0.1f : 0.2f;
  if (!def.isDynamic && def.combineChildren) complexity *= 0.1f;

  // An object without children has nothing to merge here, yet its combineChildren stays true, so a
  // parent or a pattern can still merge it. The editor keeps the parts separate.
  if (!editorMode && def.combineChildren && tmpl->transform().childCount() > 0) {
    CombineObjectMeshes(*tmpl, def, false);
    bMergedForPlay = true;
  }
  def.complexity = complexity;

  auto* body = tmpl->GetComponent<engine::Rigidbody>();
  if (!body && !def.noCollision) body = tmpl->AddComponent<engine::Rigidbody>();
  if (body) {
    body->SetIsKinematic(true);
    // The template itself never reports contacts; its copies start with detection on.
    body->SetDetectCollisions(false);
  }

  SpawnObjectScriptBase& spawnable = SpawnableOf(*tmpl);
  spawnable.SetupSpawnable();
  spawnable.bIsDynamic = def.isDynamic;
  spawnable.complexity = def.complexity;
  spawnable.bCombineChildren = def.combineChildren;
  // Templates are parked in a row, 1000 apart by index: index 3 stands at (-1000, 0, 3000).
  tmpl->transform().SetPosition({-1000, 0, static_cast<float>(classIdx) * 1000});

  mObjectSpawnStack.pop_back();
  return tmpl;
}

// Goes through world space: the point (1, 0, 0) of an object scaled by 2 at the origin becomes (2,
// 0, 0) for an unscaled one at the same place.
Vector3 WorldDefinition::Bake(const Transform& aOld, const Transform& aNew, Vector3 aPos) {
  return aNew.InverseTransformPoint(aOld.TransformPoint(aPos));
}

// Moves scale out of the transforms into vertices and colliders, leaving scale 1 here and below.
// Children go first, while their ancestors still hold their scales, because each reads its full
// world scale. With a root scaled by 2 and a child at x = 3 scaled by 0.5, the child's world scale
// is 1, so its mesh stays as it is; its x becomes 6, and then the root is reset.
void WorldDefinition::BakeObjectScale(SceneObject& obj) {
  engine::Collider* collider = obj.GetComponent<engine::Collider>();
  const bool pausedCollider = collider && collider->enabled();
  if (pausedCollider) collider->SetEnabled(false);

  if (!bakeHelper) {
    SceneObject* helper = SceneObject::Create("BakeHelper");
    GameState* game = GameState::Instance();
    if (game && game->persistentObjectRoot) helper->transform().SetParent(&game->persistentObjectRoot->transform());
    bakeHelper = helper;
  }

  const std::vector<Transform*> children = obj.transform().children();
  for (Transform* c : children) BakeObjectScale(c->gameObject());

  Transform& t = obj.transform();
  SceneObject* temp = SceneObject::Create(obj.name());
  temp->transform().SetPositionAndRotation(t.position(), t.rotation());

  const Vector3 scale = t.lossyScale();
  if (scale != Vector3(1, 1, 1)) {
    // One matrix for every vertex: the object's space into the unscaled space at the same place.
    const engine::Matrix4x4 toBaked = temp->transform().worldToLocalMatrix() * t.localToWorldMatrix();
    if (auto* filter = obj.GetComponent<engine::MeshFilter>()) {
      std::shared_ptr<engine::Mesh> mesh = filter->mesh();
      for (Vector3& v : mesh->verticesMutable()) v = toBaked.MultiplyPoint3x4(v);
      // Normals follow the inverse transpose, so scaled curves stay lit as before.
      const engine::Matrix4x4 normalMatrix = toBaked.inverse().transpose();
      for (Vector3& n : mesh->normalsMutable()) n = normalMatrix.MultiplyVector(n).normalized();
      mesh->MarkModified();
      mesh->RecalculateBounds();
      // Changing the render mesh doesn't reach the collision shape, so that is rebuilt from the
      // baked vertices.
      if (auto* mc = obj.GetComponent<engine::MeshCollider>()) mc->SetSharedMesh(CollisionMeshOf(*mesh));
    }
    // Primitive colliders are sized in the object's scaled space too: they take the scale with the mesh.
    const Vector3 absScale(std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z));
    // The centre goes through the matrix, while the size takes absolute factors: a scale of -2
    // doubles the width and can't make it negative.
    if (auto* box = obj.GetComponent<engine::BoxCollider>()) {
      box->SetCenter(toBaked.MultiplyPoint3x4(box->center()));
      const Vector3 size = box->size();
      box->SetSize({size.x * absScale.x, size.y * absScale.y, size.z * absScale.z});
    }
    // A sphere can't stretch, so the largest factor wins: radius 0.5 under scale (1, 3, 2) becomes
    // 1.5.
    if (auto* sphere = obj.GetComponent<engine::SphereCollider>()) {
      sphere->SetCenter(toBaked.MultiplyPoint3x4(sphere->center()));
      sphere->SetRadius(sphere->radius() * std::max({absScale.x, absScale.y, absScale.z}));
    }
    // Height takes the factor along the capsule's axis, the radius the larger of the other two.
    // With direction 1, height 2 and radius 0.5, a scale of (2, 3, 1) gives height 6 and radius 1.
    if (auto* capsule = obj.GetComponent<engine::CapsuleCollider>()) {
      const int axis = capsule->direction();
      const float along = axis == 0 ? absScale.x : (axis == 1 ? absScale.y : absScale.z);
      const float across = axis == 0
                               ? std::max(absScale.y, absScale.z)
                               : (axis == 1 ? std::max(absScale.x, absScale.z) : std::max(absScale.x, absScale.y));
      capsule->SetCenter(toBaked.MultiplyPoint3x4(capsule->center()));
      capsule->SetHeight(capsule->height() * along);
      capsule->SetRadius(capsule->radius() * across);
    }
  }

  if (pausedCollider) collider->SetEnabled(true);

  // The position is restated for a parent that will have scale 1: the helper takes the parent's
  // place without its scale, and the local values read under it are kept. This needs the parent
  // not yet reset, which the children-first order ensures. An object without a parent keeps its
  // place.
  if (Transform* parent = t.parent()) {
    Transform& helper = bakeHelper->transform();
    helper.SetPositionAndRotation(parent->position(), parent->rotation());
    temp->transform().SetParent(&helper, true);
    t.SetLocalPosition(temp->transform().localPosition());
    t.SetLocalRotation(temp->transform().localRotation());
    temp->transform().SetParent(nullptr, true);
  }
  engine::DestroyImmediate(temp);
  t.SetLocalScale({1, 1, 1});
}

// Joins the active meshes below master by material, colliding and non-colliding ones apart, then
// destroys the merged parts. Both lists are shared between calls, so one call must finish before
// another begins. Master's rotation is restored but its position stays at the origin; the template
// builders park it afterwards.
bool WorldDefinition::CombineObjectMeshes(SceneObject& master, SpawnObjectInfo& spawnInfo,
                                          bool setupReflectedGeometry) {
  perMatListColliding.clear();
  perMatListNonColliding.clear();
  SpawnObjectScriptBase* spawnable = master.GetComponent<SpawnObjectScriptBase>();

  for (engine::MeshRenderer* r : InChildren<engine::MeshRenderer>(master)) {
    std::shared_ptr<engine::Material> material = r->sharedMaterial();
    if (!material) continue;
    const bool colliding = r->gameObject().GetComponent<engine::Collider>() != nullptr;
    ListFor(colliding ? perMatListColliding : perMatListNonColliding, material).push_back(r);
  }

  Transform& mt = master.transform();
  const engine::Quaternion rotation = mt.rotation();
  // With master at the origin, unrotated and of scale 1, a part's local-to-world matrix is also
  // its matrix into master's space, where the merged vertices have to be.
  mt.SetPositionAndRotation({0, 0, 0}, engine::Quaternion::identity());

  CombineMeshes_PerMatList(master, perMatListColliding, true, spawnInfo, setupReflectedGeometry);
  if (!perMatListNonColliding.empty()) {
    SceneObject* nonColliding = SceneObject::Create("NonColliding", &mt);
    CombineMeshes_PerMatList(*nonColliding, perMatListNonColliding, false, spawnInfo, setupReflectedGeometry);
  }
  perMatListColliding.clear();
  perMatListNonColliding.clear();

  // Removal waits until both lists are merged: destroying an object takes its children along, and
  // one of them may be a source for the second list.
  std::vector<engine::Renderer*> renderers = InChildren<engine::Renderer>(master);
  for (auto it = renderers.rbegin(); it != renderers.rend(); ++it) {
    SceneObject& o = (*it)->gameObject();
    if (&o != &master && o.IsAlive() && o.CompareTag(WorldSpawnManager::TAG_DELETE_ME)) DetachAndDestroy(o);
  }

  mt.SetRotation(rotation);
  // The parts now exist as merged geometry, so the records that pointed to separate copies are
  // dropped from the definition and the script alike.
  spawnInfo.childrenSpawnInfos.clear();
  if (spawnable) spawnable->childSpawnables.clear();
  return true;
}

void WorldDefinition::CombineMeshes_PerMatList(SceneObject& masterObject, PerMaterialList& perMatList,
                                               bool setupCollider, SpawnObjectInfo& spawnInfo,
                                               bool setupReflectedGeometry) {
  for (auto& [material, renderers] : perMatList) {
    SceneObject* target = &masterObject;
    // A single material is drawn from masterObject itself; otherwise each gets an object of its
    // own, such as "SubObject_Tower_SpawnTemplate_Concrete".
    if (perMatList.size() != 1) {
      target = SceneObject::Create("SubObject_" + masterObject.name() + "_" + ShortName(*material),
                                   &masterObject.transform());
      target->transform().SetLocalPosition({0, 0, 0});
    }

    std::vector<engine::CombineInstance> parts(renderers.size());
    for (size_t i = 0; i < renderers.size(); ++i) {
      engine::MeshRenderer* r = renderers[i];
      if (!r || !r->IsAlive()) {
        Log::Warning("Couldn't find renderer or game Object for: " + masterObject.name());
        continue;
      }
      auto* filter = r->gameObject().GetComponent<engine::MeshFilter>();
      if (!filter) {
        Log::Warning("Warning: no mesh filter found on object that had a mesh renderer! Spawnable ID: " + spawnInfo.id);
        continue;
      }
      parts[i].mesh = filter->sharedMesh();
      parts[i].transform = r->transform().localToWorldMatrix();
    }

    auto* filter = target->GetComponent<engine::MeshFilter>();
    if (!filter) filter = target->AddComponent<engine::MeshFilter>();
    auto* renderer = target->GetComponent<engine::MeshRenderer>();
    if (!renderer) renderer = target->AddComponent<engine::MeshRenderer>();
    auto merged = std::make_shared<engine::Mesh>();
    merged->SetName(target->name());
    merged->CombineMeshes(parts, true, true);
    merged->RecalculateBounds();
    filter->SetSharedMesh(merged);
    std::shared_ptr<engine::Material> drawWith = material;
    if (setupReflectedGeometry)
      if (GameEventAssetLibrary* library = AssetLibrary())
        if (auto clipped = library->FindWaterClippedMaterial(material.get())) drawWith = clipped;
    renderer->SetSharedMaterial(drawWith);

    if (setupCollider) {
      auto* mc = target->GetComponent<engine::MeshCollider>();
      if (!mc) mc = target->AddComponent<engine::MeshCollider>();
      // A convex shape closes the gaps between parts: two pillars would become one solid block. So
      // it is used for a lone part.
      mc->SetConvex(renderers.size() == 1);
      mc->SetSharedMesh(nullptr);
      mc->SetSharedMesh(CollisionMeshOf(*merged));
    }

    // Sources are marked here and removed later by CombineObjectMeshes. masterObject is spared
    // because it may be the target.
    for (auto it = renderers.rbegin(); it != renderers.rend(); ++it)
      if (*it && &(*it)->gameObject() != &masterObject)
        (*it)->gameObject().SetTag(WorldSpawnManager::TAG_DELETE_ME);
    target->SetLayer(GameState::LAYER_BUILDINGS);
    target->SetTag(WorldSpawnManager::TAG_BUILDINGS);

    // Comes last so the copy has the merged mesh and final material. Turning y to -y mirrors it
    // about the target's own origin, and the collider on it is dropped so the reflection doesn't
    // collide.
    if (setupReflectedGeometry) {
      // The mirror image below the water line.
      SceneObject* mirror = engine::Instantiate(*target);
      mirror->transform().SetParent(&target->transform(), true);
      Vector3 s = mirror->transform().localScale();
      s.y = -s.y;
      mirror->transform().SetLocalScale(s);
      if (auto* c = mirror->GetComponent<engine::Collider>()) engine::DestroyImmediate(c);
    }
  }
}

// Puts the parts of a reused instance back in place, nested ones by recursion. The reference is
// the copy kept in the template, whose local position and rotation are read; scale isn't reset. A
// part now hanging elsewhere counts as lost.
void WorldDefinition::ResetSpawnObject(SpawnObjectScriptBase& live, SpawnObjectInfo& def) {
  if (!def.isDynamic) return;
  if (live.childSpawnables.size() < def.childrenSpawnInfos.size())
    live.childSpawnables.resize(def.childrenSpawnInfos.size());
  for (size_t i = 0; i < def.childrenSpawnInfos.size(); ++i) {
    SpawnObjectChild& entry = def.childrenSpawnInfos[i];
    SceneObject* authored = entry.localPrefabInstance.Get();
    if (!authored) {
      Log::Warning("Couldn't find LocalPrefabInstance for " + def.id);
      continue;
    }
    Transform& place = authored->transform();
    SpawnObjectScriptBase* c = live.childSpawnables[i].Get();
    if (c && c->transform().parent() == &live.transform()) {
      c->transform().SetLocalPosition(place.localPosition());
      c->transform().SetLocalRotation(place.localRotation());
      if (entry.childLink) ResetSpawnObject(*c, *entry.childLink);
      continue;
    }
    // The part was detached or destroyed while in use: a fresh one from its pool.
    live.childSpawnables[i] = nullptr;
    // The pool is addressed by index. An unlinked entry gives -1, and a definition without a
    // template has nothing to copy; either way the slot stays null and the loop goes on.
    const int32_t childIdx = entry.childLink ? GetSpawnObjectIndex(entry.childLink->id) : -1;
    if (childIdx < 0 || !ObjectDefinitions[static_cast<size_t>(childIdx)].templateObject) {
      Log::Warning("Couldn't restore child " + entry.id + " of " + def.id +
                   ": its object has no template; the part stays missing");
      continue;
    }
    GameState* game = GameState::Instance();
    WorldSpawnManager* spawner = game ? game->spawnManager() : nullptr;
    SpawnObjectScriptBase* fresh =
        spawner ? spawner->GetBuildingFromBucket(childIdx, {0, 0, 0}, engine::Quaternion::identity(), false) : nullptr;
    if (!fresh) {
      Log::Warning("Couldn't restore child " + entry.id + " of " + def.id + ": no instance came from its pool");
      continue;
    }
    fresh->transform().SetParent(&live.transform(), true);
    fresh->transform().SetLocalPosition(place.localPosition());
    fresh->transform().SetLocalRotation(place.localRotation());
    live.childSpawnables[i] = fresh;
  }
}

// Clears the template links, which load completion tests before building. Child copies go with
// their template; definitions without a template are skipped whole.
void WorldDefinition::Cleanup() {
  for (SpawnObjectInfo& def : ObjectDefinitions) {
    SceneObject* tmpl = def.templateObject.Get();
    if (!tmpl) continue;
    engine::Destroy(tmpl);
    def.templateObject = nullptr;
    for (SpawnObjectChild& child : def.childrenSpawnInfos) {
      if (SceneObject* instance = child.localPrefabInstance.Get()) engine::Destroy(instance);
      child.localPrefabInstance = nullptr;
    }
  }
}
