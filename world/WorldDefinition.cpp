/*
 * Looks up object definitions by id and lists the fields of a world that are read and written.
 * GetSpawnObjectInfo builds on GetSpawnObjectIndex, so both agree on which definition an id means.
 * Bookkeeping that belongs to a running session, such as bFullyLoaded, mObjectSpawnStack and
 * bMergedForPlay, is left out of Reflect.
 */
#include "world/WorldDefinition.h"

#include "world/WorldFileFields.h"

using namespace worldfile;

bool WorldDefinition::GetSpawnObjectInfo(const std::string& id, SpawnObjectInfo*& info, int32_t& classIdx) {
  classIdx = GetSpawnObjectIndex(id);
  // Index 0 is a valid match, hence the test for >= 0. The pointer leads into the
  // ObjectDefinitions vector, so adding or removing definitions can make it stale.
  info = classIdx >= 0 ? &ObjectDefinitions[static_cast<size_t>(classIdx)] : nullptr;
  return info != nullptr;
}

int32_t WorldDefinition::GetSpawnObjectIndex(const std::string& id) const {
  // A scan from the front, so with duplicate ids the lowest class index wins and later ones can't
  // be reached by id.
  for (size_t i = 0; i < ObjectDefinitions.size(); ++i)
    if (ObjectDefinitions[i].id == id) return static_cast<int32_t>(i);
  return -1;
}

void WorldDefinition::Reflect(engine::FieldVisitor& v) {
  // Where Attr has a name, it differs from the member's, as world_version does from
  // worldDefVersion. Renaming a member is harmless to that name, but changing the string changes
  // the file format.
  engine::Visit(v, "worldDefVersion", worldDefVersion, Attr("world_version"));
  engine::Visit(v, "worldCommunityVersion", worldCommunityVersion, Attr("world_community_version"));
  engine::Visit(v, "worldName", worldName, Attr("world_name"));
  engine::Visit(v, "worldAuthor", worldAuthor, Attr("world_author"));
  engine::Visit(v, "worldDescription", worldDescription, Attr("world_description"));
  engine::Visit(v, "communitySharedID", communitySharedID, Attr("share_id"));
  engine::Visit(v, "stageLengthOverride", stageLengthOverride, Attr("stage_length_override"));
  engine::Visit(v, "skipIntro", skipIntro, Attr("skip_intro"));
  engine::Visit(v, "ambientLightColorDefault", ambientLightColorDefault);
  engine::Visit(v, "sunLightDefaultIntensity", sunLightDefaultIntensity);
  engine::Visit(v, "sunBeginRotation", sunBeginRotation);
  engine::Visit(v, "sunRotationRate", sunRotationRate);
  engine::Visit(v, "fogDensityPct", fogDensityPct, Attr("fog_density_pct"));
  engine::Visit(v, "speedIncreasePerRegion", speedIncreasePerRegion);
  engine::Visit(v, "sunRotationAroundUp", sunRotationAroundUp, Attr("sun_rotation_up"));
  engine::Visit(v, "skyColors", skyColors);
  engine::Visit(v, "ignoreShadows", ignoreShadows, Attr("ignore_shadows"));
  engine::Visit(v, "overrideMusic", overrideMusic, Attr("override_music"));
  engine::Visit(v, "overrideMusicId", overrideMusicId, Attr("music_id"));
  engine::Visit(v, "skyMaterial", skyMaterial);
  engine::Visit(v, "groundMaterial", groundMaterial);
  engine::Visit(v, "showGround", showGround);
  engine::Visit(v, "groundIsWater", groundIsWater);
  engine::Visit(v, "showHorizon", showHorizon);
  engine::Visit(v, "spawnClouds", spawnClouds);
  engine::Visit(v, "alwaysSpawnClouds", alwaysSpawnClouds);
  engine::Visit(v, "cloudDensity", cloudDensity);
  engine::Visit(v, "hasBakedReflections", hasBakedReflections);
  // The order of this list matters: pattern objects refer to definitions by position through
  // classIdx, so moving or removing an entry makes them point at another definition.
  engine::Visit(v, "ObjectDefinitions", ObjectDefinitions);
  engine::Visit(v, "gameEvents", gameEvents);
  engine::Visit(v, "playerDef", playerDef);
  engine::Visit(v, "patterns", patterns);
}
