// Scene files: data/scenes/<name>.json.
//
//   { "objects": [
//       { "name": "Sun", "id": "sun", "tag": "Untagged", "layer": 0, "active": true,
//         "position": [0, 100, 0], "rotation": [50, -30, 0], "scale": [1, 1, 1],
//         "components": [ { "type": "Light", "enabled": true, "intensity": 1.2, "mTarget": "@ship:Player" } ],
//         "children": [ ... ] } ] }
//
// "rotation" is Euler degrees. Refs name an object's "id" ("@ship" is the object, or its first component of the
// field's type; "@ship:Player" that component). Bad content is logged with the file, the object and the field,
// and loading carries on with defaults.
#include <algorithm>
#include <functional>
#include <map>

#include <nlohmann/json.hpp>

#include "engine/io/Log.h"
#include "engine/io/Resources.h"
#include "engine/scene/JsonFields.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/World.h"

namespace engine {

using nlohmann::json;

namespace {

// One reference read from the file but not yet looked up. ref points into a component on the heap,
// so it stays valid while the object and component lists grow, but the component must outlive
// ResolveRefs.
struct PendingRef {
  RefBase* ref;
  std::string text;
  std::string context;
};

// State for one load, used in two passes: Build creates the objects, fills ids and queues
// references, then ResolveRefs looks the references up. The split lets a reference name an object
// that comes later in the file.
struct Loader {
  World& world;
  std::string file;
  std::map<std::string, SceneObject*> ids;
  std::vector<PendingRef> refs;
  std::vector<SceneObject*> made;

  std::string ObjectPath(const SceneObject& o) const {
    std::string p = o.name();
    for (Transform* t = o.transform().parent(); t; t = t->parent()) p = t->gameObject().name() + "/" + p;
    return p;
  }

  // Returns true only when out was filled. A missing key returns false silently, a malformed one
  // also logs. All elements are checked before the first write, so [0, "x", 0] leaves out
  // untouched rather than half changed.
  template <class V>
  bool Vec(const json& node, const char* key, V& out, size_t n, const std::string& ctx) {
    auto it = node.find(key);
    if (it == node.end()) return false;
    bool ok = it->is_array() && it->size() == n;
    for (size_t i = 0; ok && i < n; ++i) ok = (*it)[i].is_number();
    if (!ok) {
      Log::Warning(ctx + ": field '" + key + "': expected an array of " + std::to_string(n) + " numbers; keeping the default.");
      return false;
    }
    for (size_t i = 0; i < n; ++i) out[static_cast<int>(i)] = (*it)[i].template get<float>();
    return true;
  }

  // Appends to activation in pre-order, a parent before its children. Roots A (with child B) and C
  // give A, B, C; the caller walks the list backwards, so B gets its flag before A. Recurses once
  // per level, which is why LoadSceneText checks the depth first.
  void Build(const json& node, Transform* parent, std::vector<std::pair<SceneObject*, bool>>& activation) {
    if (!node.is_object()) {
      Log::Warning(file + ": an object entry is not a JSON object; skipped.");
      return;
    }
    std::string name = node.value("name", std::string("GameObject"));
    if (auto it = node.find("name"); it != node.end() && !it->is_string()) {
      Log::Warning(file + ": object name is not a string; using \"GameObject\".");
      name = "GameObject";
    }
    SceneObject* o = world.CreateObject(name, parent);
    // Built inactive so no component wakes before every field and reference is in place.
    bool active = true;
    if (auto it = node.find("active"); it != node.end()) {
      if (it->is_boolean()) active = it->get<bool>();
      else Log::Warning(file + ": object '" + name + "': field 'active': expected true or false.");
    }
    // Must come before any AddComponent: AttachComponent activates a component at once on an
    // active object.
    o->SetActive(false);
    activation.emplace_back(o, active);
    made.push_back(o);
    std::string ctx = file + ": object '" + ObjectPath(*o) + "'";

    if (auto it = node.find("id"); it != node.end()) {
      if (it->is_string()) {
        if (!ids.emplace(it->get<std::string>(), o).second)
          Log::Warning(ctx + ": id '" + it->get<std::string>() + "' is used twice; the first one wins.");
      } else {
        Log::Warning(ctx + ": field 'id': expected a string.");
      }
    }
    if (auto it = node.find("tag"); it != node.end() && it->is_string()) o->SetTag(it->get<std::string>());
    if (auto it = node.find("layer"); it != node.end()) {
      if (it->is_number_integer() && it->get<int>() >= 0 && it->get<int>() <= 31) o->SetLayer(it->get<int>());
      else Log::Warning(ctx + ": field 'layer': expected an integer 0..31.");
    }
    // Shared by three reads; after a failed one it may still hold the previous field's numbers, so
    // v is used only when Vec returns true.
    Vector3 v;
    if (Vec(node, "position", v, 3, ctx)) o->transform().SetLocalPosition(v);
    if (Vec(node, "rotation", v, 3, ctx)) o->transform().SetLocalRotation(Quaternion::Euler(v));
    if (Vec(node, "scale", v, 3, ctx)) o->transform().SetLocalScale(v);
    // Must list each key Build reads, or a valid file gets an unknown key warning.
    static const std::set<std::string> kObjectKeys = {"name", "id", "tag", "layer", "active", "position",
                                                      "rotation", "scale", "components", "children"};
    for (auto it = node.begin(); it != node.end(); ++it)
      if (!kObjectKeys.count(it.key())) Log::Warning(ctx + ": unknown key '" + it.key() + "'; ignored.");

    if (auto it = node.find("components"); it != node.end()) {
      if (!it->is_array()) {
        Log::Warning(ctx + ": field 'components': expected an array.");
      } else {
        for (const json& cj : *it) AddComponent(*o, cj, ctx);
      }
    }
    if (auto it = node.find("children"); it != node.end()) {
      if (!it->is_array()) Log::Warning(ctx + ": field 'children': expected an array.");
      else
        for (const json& child : *it) Build(child, &o->transform(), activation);
    }
  }

  // Creates the component by its type name, fills its fields from the entry, and only then hands
  // it to the object, which takes ownership. An unknown type costs only this component; the rest
  // of the object still loads.
  void AddComponent(SceneObject& o, const json& cj, const std::string& ctx) {
    if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
      Log::Warning(ctx + ": a component entry has no \"type\"; skipped.");
      return;
    }
    std::string type = cj["type"].get<std::string>();
    Component* c = ComponentRegistry::Create(type);
    if (!c) {
      Log::Warning(ctx + ": unknown component '" + type + "'; skipped.");
      return;
    }
    std::string cctx = ctx + ": component '" + type + "'";
    if (auto it = cj.find("enabled"); it != cj.end()) {
      if (it->is_boolean()) c->SetEnabled(it->get<bool>());
      else Log::Warning(cctx + ": field 'enabled': expected true or false.");
    }
    // The target may not be built yet, so only the text and where it came from are stored. The
    // lambda uses this call's locals by reference, so reader must not outlive the call.
    JsonFieldReader reader(cj, cctx, [&](RefBase& r, const std::string& text, const std::string& field) {
      refs.push_back({&r, text, cctx + ": field '" + field + "'"});
    });
    c->Reflect(reader);
    reader.ReportUnknownKeys({"type", "enabled"});
    o.AttachComponent(std::unique_ptr<Component>(c));
  }

  // Must run after the last Build, when ids is complete, and before the objects wake. A reference
  // that can't be matched is logged and skipped, and the rest still resolve.
  void ResolveRefs() {
    for (const PendingRef& p : refs) {
      // Drops the leading @, then splits at the first colon: "@ship:Player" gives id ship and type
      // Player, while "@ship" leaves type empty.
      std::string id = p.text.substr(1), type;
      if (size_t colon = id.find(':'); colon != std::string::npos) {
        type = id.substr(colon + 1);
        id = id.substr(0, colon);
      }
      auto it = ids.find(id);
      if (it == ids.end()) {
        Log::Warning(p.context + ": no object with id '" + id + "'; left empty.");
        continue;
      }
      SceneObject* o = it->second;
      Object* target = nullptr;
      if (!type.empty()) {
        // A named type is matched by its exact type name and the first such component wins;
        // whether the field can hold it is left to Set below.
        for (const auto& c : o->components())
          if (type == c->TypeName()) {
            target = c.get();
            break;
          }
      } else if (p.ref->Accepts(o)) {
        target = o;
      } else {
        // Components are tried in list order, with the transform first, so a field that accepts
        // several gets the earliest.
        for (const auto& c : o->components())
          if (p.ref->Accepts(c.get())) {
            target = c.get();
            break;
          }
      }
      if (!target || !p.ref->Set(target))
        Log::Warning(p.context + ": '" + p.text + "' is not of the field's type; left empty.");
    }
  }
};

// How deep the objects of a scene nest (1 for roots without children), counted without recursing: the
// builder recurses, so a file nested too deep must be refused before it starts.
size_t ObjectDepth(const json& objects) {
  size_t deepest = 0;
  // Each entry pairs a list of objects with their depth. The top list starts at 1, so a root with
  // a child and a grandchild gives 3.
  std::vector<std::pair<const json*, size_t>> pending{{&objects, 1}};
  while (!pending.empty()) {
    auto [list, depth] = pending.back();
    pending.pop_back();
    if (!list->is_array()) continue;
    for (const json& o : *list) {
      if (!o.is_object()) continue;
      deepest = std::max(deepest, depth);
      // One level past the limit is enough to refuse the file, so the rest isn't walked. The value
      // returned is then the limit plus one, which the caller's greater-than test needs.
      if (depth > World::kMaxSceneDepth) return deepest;
      if (auto it = o.find("children"); it != o.end()) pending.emplace_back(&*it, depth + 1);
    }
  }
  return deepest;
}

}  // namespace

int World::LoadScene(const std::string& name) {
  auto text = Resources::LoadText("scenes/" + name);
  if (!text) {
    Log::Error("Couldn't load scene '" + name + "': no file scenes/" + name + ".json in the data folder.");
    return -1;
  }
  return LoadSceneFromText(*text, name);
}

int World::LoadSceneFromText(const std::string& text, const std::string& label) {
  return LoadSceneText(text, label, "scenes/" + label + ".json");
}

// Unlike LoadScene, takes the path as given, without putting scenes/ in front, and uses it whole
// as the scene's label.
int World::LoadSceneFile(const std::string& resourcePath) {
  auto text = Resources::LoadText(resourcePath);
  if (!text) {
    Log::Error("Couldn't load scene file '" + resourcePath + "': no file " + resourcePath + ".json in the data folder.");
    return -1;
  }
  return LoadSceneText(*text, resourcePath, resourcePath + ".json");
}

int World::LoadSceneText(const std::string& text, const std::string& label, const std::string& file) {
  json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    Log::Error("Couldn't load scene '" + label + "': " + file + " is not a JSON object.");
    return -1;
  }
  // Both refusals come before the scene is recorded, so a failed load uses up no id and leaves the
  // current scene as it was.
  if (auto it = doc.find("objects"); it != doc.end() && ObjectDepth(*it) > kMaxSceneDepth) {
    Log::Error("Couldn't load scene '" + label + "': " + file + " nests objects more than " +
               std::to_string(kMaxSceneDepth) + " deep.");
    return -1;
  }
  // The new scene must be current before Build runs, as CreateObject places objects in the world's
  // current scene.
  int id = mNextSceneId++;
  mScenes.push_back({id, label});
  mCurrentScene = id;
  Loader loader{*this, file, {}, {}, {}};
  std::vector<std::pair<SceneObject*, bool>> activation;
  if (auto it = doc.find("objects"); it != doc.end() && it->is_array()) {
    for (const json& o : *it) loader.Build(o, nullptr, activation);
  } else {
    Log::Warning(file + ": no \"objects\" array; the scene is empty.");
  }
  loader.ResolveRefs();
  // Wake the scene: children get their flags while their parents are still inactive, then each root wakes its
  // subtree, parents before children.
  for (auto it = activation.rbegin(); it != activation.rend(); ++it)
    if (it->first->IsAlive()) it->first->SetActive(it->second);
  mLevelLoadTime = mTime;
  return id;
}

}  // namespace engine
