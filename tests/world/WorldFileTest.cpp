// The world file's document form: what the writer puts out byte for byte, what the reader accepts, and what
// makes a read fail.
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include "engine/io/Log.h"
#include "tests/world/WorldFileDocuments.h"
#include "world/GE_3DText.h"
#include "world/GE_CameraShake.h"
#include "world/GE_ColorOverride.h"
#include "world/GE_Delay.h"
#include "world/GE_Destroy.h"
#include "world/GE_DropObject.h"
#include "world/GE_ExecuteEvent.h"
#include "world/GE_ExecuteRandomEvent.h"
#include "world/GE_GameOver.h"
#include "world/GE_MaintainOffset.h"
#include "world/GE_MoveObject.h"
#include "world/GE_PlayAudio.h"
#include "world/GE_RepeatEvent.h"
#include "world/GE_RotateObject.h"
#include "world/GE_Shockwave.h"
#include "world/GE_Spawn.h"
#include "world/SpawnableTextInfo.h"
#include "world/WorldSaveLoad.h"

using namespace worldtest;

namespace {

// Checks the world file format from both sides by comparing text: worlds built in code are written
// and matched against hand-written documents, and documents are read and matched against fields or
// written again. NewWorld supplies a world with constructor values, a test changes it, and Write
// gives the document to compare. EventLines narrows that document to a single event, so that event
// cases need not repeat the whole file. Failing reads are judged by a null result together with
// the captured log. The tests share only constant documents and copy one before editing it.
std::string Write(const WorldSaveData& data) {
  std::string s;
  WorldSaveLoad::WriteXMLToStream(data, s);
  return s;
}

// The definition is created here because the tests reach straight through worldDef. No field is
// changed, so whatever the writer puts out for this world shows the constructor values.
WorldSaveData NewWorld() {
  WorldSaveData data;
  data.worldDef = std::make_unique<WorldDefinition>();
  return data;
}

// The document of a world holding just this event under its root group, as the event's own lines.
std::string EventLines(std::unique_ptr<GameEventBase> e) {
  // The event joins a root group that the constructor has already made and left empty, so it is
  // the only item in the list that gets cut out below.
  WorldSaveData data = NewWorld();
  data.worldDef->gameEvents.rootGroup->events.push_back(std::move(e));
  std::string doc = Write(data);
  // The 9 is the length of the opening events tag plus its newline. The root's list is the first
  // match, and an empty list inside the event cannot match because it is written self-closed.
  size_t begin = doc.find("<events>\n") + 9;
  // Eight spaces directly after the newline fit only the root's closing tag, since a nested list
  // closes at a deeper indent. The newline itself stays out of the cut text.
  size_t end = doc.find("\n        </events>");
  std::string lines = doc.substr(begin, end - begin);
  // Drop the indentation of the events list's items (five levels).
  std::string out;
  // Walks the text line by line, with at on the first character of the current line. Nested lines
  // keep their relative indent: twelve leading spaces become two.
  size_t at = 0;
  while (at < lines.size()) {
    size_t nl = lines.find('\n', at);
    // The last line has no newline, so the end of the text stands in for it.
    if (nl == std::string::npos) nl = lines.size();
    // Five levels of two spaces make the ten characters dropped. A line must be at least that
    // long, or the length would wrap below zero.
    out += lines.substr(at + 10, nl - at - 10);
    if (nl < lines.size()) out += '\n';
    // After the last line this steps one past the size, which ends the loop.
    at = nl + 1;
  }
  return out;
}

// Reading makes the pattern list that a new world does not have yet, so it is written from then on.
std::string DefaultWorldAsReadBack() {
  // A copy, because the shared document is constant and other tests compare against it.
  std::string doc = kDefaultWorld;
  // The replaced element is 12 characters long. Its four leading spaces stay in the document, so
  // the new text starts without an indent while the lines after it carry their own.
  doc.replace(doc.find("<patterns />"), 12, "<patterns>\n      <mPatterns />\n    </patterns>");
  return doc;
}

// Views an event as kind T, or gives null when it is of another kind. The list keeps ownership, so
// the result lasts only as long as the event. A class derived from T passes as well, so this does
// not prove the exact kind.
template <class T>
T* As(const std::unique_ptr<GameEventBase>& e) {
  return dynamic_cast<T*>(e.get());
}

}  // namespace

// Fixes the constructor values, the member order and the number format in one comparison. A
// changed default in the world definition or the player definition shows up here, and the expected
// document then has to change with it.
TEST(WorldFileWrite, DefaultWorldIsWrittenByteForByte) {
  WorldSaveData data = NewWorld();
  EXPECT_EQ(Write(data), kDefaultWorld);
}

// Writing back the same bytes is not enough by itself: a reader and a writer that swapped the same
// two fields would still agree. The field checks after the comparison tie each tested value to its
// own member.
TEST(WorldFileRoundTrip, EveryRecordAndEventKindReadsBackAndWritesTheSameBytes) {
  engine::LogCapture log;
  std::unique_ptr<WorldSaveData> data = WorldSaveLoad::ParseXMLFromStream(kFullWorld);
  // On failure the message shows the reader's last log line. The emptiness check is needed because
  // back() on an empty list is undefined.
  ASSERT_TRUE(data) << (log.Lines().empty() ? "" : log.Lines().back().text);
  EXPECT_EQ(Write(*data), kFullWorld);

  // The values landed in the right fields and the right record kinds.
  const WorldDefinition& w = *data->worldDef;
  EXPECT_EQ(w.worldDefVersion, 1.01f);
  // The file holds these characters as entities, so this shows they are decoded on reading, while
  // the byte comparison shows they are encoded again on writing.
  EXPECT_EQ(w.worldName, "Full & <World>");
  EXPECT_EQ(w.worldDescription, "A \"quoted\" one");
  EXPECT_EQ(w.stageLengthOverride, -1);
  EXPECT_EQ(w.overrideMusicId, "Track2");
  // Components outside 0 to 255 are carried as they are, not clamped: 300 stays 300 and -1 stays
  // -1.
  EXPECT_EQ(w.skyColors.at(0).mSunsetColor, ColorSerialized(300, 0, -1, 0));
  // The document spells this value 1E-05, so the reader must take exponents and the writer must
  // choose the same spelling.
  EXPECT_EQ(w.skyColors.at(1).mTime, 1e-5f);
  EXPECT_EQ(w.cloudDensity, 0.1f);
  ASSERT_EQ(w.ObjectDefinitions.size(), 3u);
  const SpawnObjectInfo& tower = w.ObjectDefinitions[0];
  EXPECT_EQ(tower.primitiveID, "Cube");
  // A definition may name its primitive by id, carry a data object, or both. Tower has only the
  // id, so no data object may appear.
  EXPECT_EQ(tower.primitiveData, nullptr);
  EXPECT_TRUE(tower.mMaterialOverrideChildren);
  EXPECT_EQ(tower.GameEventName, "Events.Tower");
  EXPECT_EQ(tower.childrenSpawnInfos.at(0).eventDelay, 0.5f);
  EXPECT_EQ(tower.childrenSpawnInfos.at(1).localScale, Vector3Serialized(1, 1, 1));
  EXPECT_EQ(tower.offset, Vector3Serialized(1.5f, 0, -2.5f));
  const SpawnObjectInfo& sign = w.ObjectDefinitions[1];
  // An attribute that is present but empty is not the same as a missing one: Sign has an empty
  // primitive id, while its missing name stays without a value. Only by keeping them apart can the
  // writer give back the same attributes.
  EXPECT_EQ(sign.primitiveID, "");
  EXPECT_FALSE(sign.name.has_value());
  auto* text = dynamic_cast<SpawnableTextInfo*>(sign.primitiveData.get());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->titleText, "WELCOME");
  EXPECT_EQ(text->subtitleText, "");
  const SpawnObjectInfo& bare = w.ObjectDefinitions[2];
  // Bare is the opposite of Tower: it has no id attribute, but its empty primitiveData element
  // still creates an object. With no xsi:type on the element, that object is not a text one.
  EXPECT_FALSE(bare.primitiveID.has_value());
  ASSERT_NE(bare.primitiveData, nullptr);
  EXPECT_EQ(dynamic_cast<SpawnableTextInfo*>(bare.primitiveData.get()), nullptr);
  // An empty id element overrides the constructor's "default"; a missing material element would
  // have left it in place.
  EXPECT_EQ(bare.material.id, "");

  const auto& events = w.gameEvents.rootGroup->events;
  // Stops here on a wrong count, because the checks below index the list directly. Only top-level
  // events count, so the three inside Waves and the two inside Pick are not among the 15.
  ASSERT_EQ(events.size(), 15u);
  auto* waves = As<GameEventGroup>(events[0]);
  ASSERT_NE(waves, nullptr);
  EXPECT_EQ(waves->repeatCondition, RepeatConditions::Count);
  EXPECT_TRUE(waves->bRepeat);
  EXPECT_EQ(waves->repeatVal, 3.0f);
  ASSERT_NE(waves->conditions, nullptr);
  EXPECT_EQ(waves->conditions->combineType, CombineType::Any);
  EXPECT_EQ(waves->conditions->conditions.at(0).variableName, "region");
  EXPECT_EQ(waves->conditions->conditions.at(0).compareType, CompareType::MoreThanOrEqualTo);
  EXPECT_EQ(waves->conditions->conditions.at(1).compareType, CompareType::LessThan);
  // This condition also has an empty variable name in the file, and its number is negative with a
  // fraction, so a reader that took only whole or unsigned numbers would fail here.
  EXPECT_EQ(waves->conditions->conditions.at(1).numberValue, -2.5f);
  auto* wait = As<GE_Delay>(waves->events.at(0));
  ASSERT_NE(wait, nullptr);
  EXPECT_EQ(wait->delayType, GE_Delay::DelayType::PlayerDistance_X_LessThan);
  EXPECT_EQ(As<GE_CameraShake>(waves->events.at(1))->rangeMax, 20.0f);
  EXPECT_EQ(As<GE_Destroy>(waves->events.at(2))->objectToDelete.optionalObjectName, "Boss");
  auto* pick = As<GE_ExecuteRandomEvent>(events[1]);
  ASSERT_NE(pick, nullptr);
  EXPECT_EQ(pick->repeatCondition, RepeatConditions::FixedTime);
  EXPECT_EQ(As<GE_3DText>(pick->events.at(0))->subtext, "World");
  EXPECT_EQ(As<GE_GameOver>(pick->events.at(1))->message, "The end");
  EXPECT_EQ(As<GE_DropObject>(events[2])->objectToDrop.type, GameObjectType::None);
  EXPECT_TRUE(As<GE_ExecuteEvent>(events[3])->shareParentContext);
  // The attribute is missing from this second event, and the byte comparison above shows that
  // false is written by leaving it out.
  EXPECT_FALSE(As<GE_ExecuteEvent>(events[4])->shareParentContext);
  EXPECT_EQ(As<GE_PlayAudio>(events[5])->sourceObject.type, GameObjectType::Player);
  EXPECT_EQ(As<GE_Shockwave>(events[6])->mShockwaveMaterial.id, "Glow");
  // The enumerator is spelled exactly as in the file, and the byte comparison holds that text
  // fixed, so renaming it in code must not alter what is written.
  EXPECT_EQ(As<GE_MoveObject>(events[7])->moveParms.moveType, MoveObjectType::Ineterpolate_EaseInSteep);
  EXPECT_EQ(As<GE_RotateObject>(events[8])->rotateParms.targetOffsetSpace, OffsetSpace::Local);
  EXPECT_FALSE(As<GE_MaintainOffset>(events[9])->clampX);
  // File names and member names differ in places: the event attribute lands in eventPath here, and
  // spawnFireEvent and spawnedLimitTag land in fireEvent and spawnedLimitIDTag below.
  EXPECT_EQ(As<GE_RepeatEvent>(events[10])->eventPath, "Waves");
  auto* spawn = As<GE_Spawn>(events[11]);
  ASSERT_NE(spawn, nullptr);
  EXPECT_EQ(spawn->fireEvent, "Drone.Start");
  EXPECT_EQ(spawn->spawnedLimitIDTag, "drones");
  EXPECT_EQ(spawn->spawnObjRef.objectID, "Tower");
  EXPECT_EQ(As<GE_ColorOverride>(events[12])->colorOverride->mScreenColor, ColorSerialized(255, 255, 255, 128));
  // Compares the exact type, since a cast to the base class would succeed for any event. An
  // element without xsi:type must give a plain base event.
  EXPECT_EQ(typeid(*events[13]), typeid(GameEventBase));
  EXPECT_EQ(events[13]->eventID, "Plain");

  ASSERT_TRUE(w.patterns.mPatterns.has_value());
  const ChunkSpawnPattern& p0 = w.patterns.mPatterns->at(0);
  // The NextPattern attribute fills this member.
  EXPECT_EQ(p0.mNextPatternUserInput, 2);
  EXPECT_EQ(p0.mStageFrequency, 0.5f);
  // The highest cell of the grid: row 63, column 63, so 63 * 64 + 63 = 4095.
  EXPECT_EQ(p0.spawnObjects.at(2).gridIdx, 4095);
  EXPECT_EQ(p0.spawnObjects.at(2).classIdx, 2);
}

// Shows for each listed kind which members are written even at their defaults and which are left
// out. An event without an id has no eventID attribute, a group with default repeat settings has
// no repeat attributes, and a spawn without a limit tag has no spawnedLimitTag.
TEST(WorldFileWrite, EachEventKindWithItsDefaults) {
  struct Case {
    std::unique_ptr<GameEventBase> event;
    std::string lines;
  };
  // A plain, non-const array. A vector's initialiser list would have to copy the unique pointers,
  // and const elements could not be moved from in the loop.
  Case cases[] = {
      {std::make_unique<GameEventBase>(), "<GameEventBase />"},
      {std::make_unique<GameEventGroup>(),
       "<GameEventBase xsi:type=\"GameEventGroup\">\n  <events />\n</GameEventBase>"},
      {std::make_unique<GE_ExecuteRandomEvent>(),
       "<GameEventBase xsi:type=\"GE_ExecuteRandomEvent\">\n  <events />\n</GameEventBase>"},
      {std::make_unique<GE_CameraShake>(),
       "<GameEventBase xsi:type=\"GE_CameraShake\" numShakes=\"1\" initialDistance=\"0\" speed=\"1\" decay=\"0.5\" "
       "shake_range_min=\"50\" shake_range_max=\"150\">\n"
       "  <positionExtents x=\"0\" y=\"0\" z=\"0\" />\n  <rotationExtents x=\"0\" y=\"0\" z=\"0\" "
       "/>\n</GameEventBase>"},
      {std::make_unique<GE_Destroy>(),
       "<GameEventBase xsi:type=\"GE_Destroy\">\n  <objectToDelete type=\"EventSource\" />\n</GameEventBase>"},
      {std::make_unique<GE_Delay>(), "<GameEventBase xsi:type=\"GE_Delay\" delayTime=\"0\" delayType=\"Seconds\" />"},
      {std::make_unique<GE_DropObject>(),
       "<GameEventBase xsi:type=\"GE_DropObject\" gravityScale=\"1\" addParentVelocityFactor=\"1\">\n"
       "  <objectToDrop type=\"EventSource\" />\n</GameEventBase>"},
      {std::make_unique<GE_ExecuteEvent>(), "<GameEventBase xsi:type=\"GE_ExecuteEvent\" eventPath=\"\" />"},
      {std::make_unique<GE_PlayAudio>(),
       "<GameEventBase xsi:type=\"GE_PlayAudio\" audioReferenceName=\"\" loop=\"false\" volume=\"1\" "
       "max_distance=\"1000\" min_distance=\"500\" doppler_scale=\"0\">\n"
       "  <sourceObject type=\"MainCamera\" />\n</GameEventBase>"},
      {std::make_unique<GE_Shockwave>(),
       "<GameEventBase xsi:type=\"GE_Shockwave\" startRadius=\"0\" endRadius=\"0\" duration=\"1\" "
       "hitPlayerEventID=\"\" drawSphere=\"false\">\n  <sourceObject type=\"EventSource\" />\n"
       "  <mShockwaveMaterial>\n    <id>default</id>\n  </mShockwaveMaterial>\n</GameEventBase>"},
      {std::make_unique<GE_MoveObject>(),
       "<GameEventBase xsi:type=\"GE_MoveObject\">\n  <objectToMove type=\"EventSource\" />\n"
       "  <targetObject type=\"EventSource\" />\n"
       "  <moveParms moveType=\"Interpolate_Linear\" Interpolate_Time=\"0\" Acceleration=\"0\" "
       "Accelerate_MaxSpeed=\"0\" targetOffsetSpace=\"World\" faceMovementDirection=\"false\">\n"
       "    <offset x=\"0\" y=\"0\" z=\"0\" />\n  </moveParms>\n</GameEventBase>"},
      {std::make_unique<GE_RotateObject>(),
       "<GameEventBase xsi:type=\"GE_RotateObject\">\n  <objectToRotate type=\"EventSource\" />\n"
       "  <targetObject type=\"EventSource\" />\n"
       "  <rotateParms moveType=\"Interpolate_Linear\" Interpolate_Time=\"0\" Acceleration=\"0\" "
       "Accelerate_MaxSpeed=\"0\" targetOffsetSpace=\"World\">\n"
       "    <rotationOffset x=\"0\" y=\"0\" z=\"0\" />\n  </rotateParms>\n</GameEventBase>"},
      {std::make_unique<GE_MaintainOffset>(),
       "<GameEventBase xsi:type=\"GE_MaintainOffset\">\n  <objectToMove type=\"EventSource\" />\n"
       "  <targetObject type=\"EventSource\" />\n  <offset x=\"0\" y=\"0\" z=\"0\" />\n"
       "  <clampX>true</clampX>\n  <clampY>true</clampY>\n  <clampZ>true</clampZ>\n</GameEventBase>"},
      {std::make_unique<GE_RepeatEvent>(),
       "<GameEventBase xsi:type=\"GE_RepeatEvent\" event=\"\" endCondition=\"RepeatCount\" endConditionParm=\"0\" />"},
      {std::make_unique<GE_Spawn>(),
       "<GameEventBase xsi:type=\"GE_Spawn\" attachToRelativeObj=\"true\" spawnedObjectName=\"\" lifetime=\"30\" "
       "spawnFireEvent=\"\" spawnedLimit=\"0\">\n  <offset x=\"0\" y=\"0\" z=\"0\" />\n  <spawnObjRef />\n"
       "  <relativeToObj type=\"EventSource\" />\n</GameEventBase>"},
      {std::make_unique<GE_ColorOverride>(),
       "<GameEventBase xsi:type=\"GE_ColorOverride\">\n"
       "  <colorOverride override_suncolor=\"false\" override_skycolor=\"false\" override_ambientcolor=\"false\" "
       "override_screencolor=\"false\" override_intensity=\"false\" intensity=\"0.25\" duration=\"0\" "
       "blendweight=\"1\" blendintime=\"0.5\" blendouttime=\"0.5\" priority=\"1\" tag=\"\">\n"
       "    <mSunColor r=\"0\" g=\"0\" b=\"0\" a=\"255\" />\n    <mSkyColor r=\"0\" g=\"0\" b=\"0\" a=\"255\" />\n"
       "    <mAmbientColor r=\"0\" g=\"0\" b=\"0\" a=\"255\" />\n    <mScreenColor r=\"0\" g=\"0\" b=\"0\" a=\"0\" />\n"
       "  </colorOverride>\n</GameEventBase>"},
      {std::make_unique<GE_3DText>(), "<GameEventBase xsi:type=\"GE_3DText\" text=\"\" subtext=\"\" />"},
      {std::make_unique<GE_GameOver>(), "<GameEventBase xsi:type=\"GE_GameOver\" message=\"\" />"},
  };
  for (Case& c : cases) {
    // Taken before the move in the next line leaves the case's pointer null, as the failure
    // message still needs the name.
    std::string kind = c.event->KindName();
    EXPECT_EQ(EventLines(std::move(c.event)), c.lines) << kind;
  }
}

// Every row changes one thing in a fresh world and then looks for text in the complete document.
// Rows come in contrast where a value decides whether something is written, such as a child with
// and without a delay, or a music id that is missing and one that is empty.
TEST(WorldFileWrite, OmittedDefaults) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing.
    void (*change)(WorldDefinition&);
    const char* present;  // a fragment that must appear, or null
    const char* absent;   // a fragment that must not appear, or null
  };
  const Case cases[] = {
      {"child without delay",
       [](WorldDefinition& w) { w.ObjectDefinitions.emplace_back().childrenSpawnInfos.emplace_back(); },
       "<SpawnObjectChild id=\"empty\">", "event_delay"},
      {"child with delay",
       [](WorldDefinition& w) {
         // Half a second is not the default, so the attribute must appear; the row above leaves
         // the delay alone and must not show it.
         w.ObjectDefinitions.emplace_back().childrenSpawnInfos.emplace_back().eventDelay = 0.5f;
       },
       "<SpawnObjectChild id=\"empty\" event_delay=\"0.5\">", nullptr},
      {"material override off", [](WorldDefinition& w) { w.ObjectDefinitions.emplace_back(); },
       "<SpawnObjectInfo id=\"\" EventName=\"\" no_collision=\"false\">", "material_overrides_children"},
      {"group with default repeat",
       [](WorldDefinition& w) { w.gameEvents.rootGroup->events.push_back(std::make_unique<GameEventGroup>("G")); },
       "<GameEventBase xsi:type=\"GameEventGroup\" eventID=\"G\">", "repeat"},
      {"group repeating three times",
       [](WorldDefinition& w) {
         auto g = std::make_unique<GameEventGroup>("G");
         // These three members together become the three repeat attributes. The row before this
         // one leaves them at their defaults and expects no repeat text at all.
         g->repeatCondition = RepeatConditions::Count;
         g->bRepeat = true;
         // A float member, yet the expected text is 3 with no decimal point.
         g->repeatVal = 3;
         w.gameEvents.rootGroup->events.push_back(std::move(g));
       },
       "<GameEventBase xsi:type=\"GameEventGroup\" eventID=\"G\" repeat_condition=\"Count\" repeat=\"true\" "
       "repeat_value=\"3\">",
       nullptr},
      {"event without id",
       [](WorldDefinition& w) { w.gameEvents.rootGroup->events.push_back(std::make_unique<GE_GameOver>()); },
       "<GameEventBase xsi:type=\"GE_GameOver\" message=\"\" />", "eventID=\"\""},
      {"absent music id", [](WorldDefinition&) {}, "override_music=\"false\">", "music_id"},
      {"empty music id", [](WorldDefinition& w) { w.overrideMusicId = ""; }, "override_music=\"false\" music_id=\"\">",
       nullptr},
      {"link without a name",
       [](WorldDefinition& w) { w.gameEvents.rootGroup->events.push_back(std::make_unique<GE_Destroy>()); },
       "<objectToDelete type=\"EventSource\" />", "optionalObjectName"},
      {"new pattern collection", [](WorldDefinition&) {}, "<patterns />", "mPatterns"},
      {"empty pattern list", [](WorldDefinition& w) { w.patterns.mPatterns.emplace(); },
       "<patterns>\n      <mPatterns />\n    </patterns>", nullptr},
  };
  for (const Case& c : cases) {
    // A new world for each row, so that no change leaks into the next.
    WorldSaveData data = NewWorld();
    c.change(*data.worldDef);
    std::string doc = Write(data);
    // Searching for a null C string is undefined, so rows that leave a fragment out are skipped
    // here and below.
    if (c.present) {
      EXPECT_NE(doc.find(c.present), std::string::npos) << c.what << "\n" << doc;
    }
    // The search covers the whole document, so an absent fragment must not occur anywhere else in
    // it. That is why the row for an event without an id looks for an empty eventID value: the
    // name alone would match the root group's own attribute.
    if (c.absent) {
      EXPECT_EQ(doc.find(c.absent), std::string::npos) << c.what << "\n" << doc;
    }
  }
}

// Reads the default document and checks the places where a missing or an empty element matters,
// then writes the world again to cover the remaining members.
TEST(WorldFileRead, DefaultWorldReadsBackToItsDefaults) {
  std::unique_ptr<WorldSaveData> data = WorldSaveLoad::ParseXMLFromStream(kDefaultWorld);
  ASSERT_TRUE(data);
  const WorldDefinition& w = *data->worldDef;
  EXPECT_EQ(w.worldDefVersion, 1.01f);
  // The default document has no music_id attribute, and its absence must stay distinct from an
  // empty id, or the next write would add the attribute.
  EXPECT_FALSE(w.overrideMusicId.has_value());
  EXPECT_EQ(w.gameEvents.rootGroup->eventID, "Game Events:");
  // The empty <patterns /> element makes an empty list, ready for load completion to fill.
  ASSERT_TRUE(w.patterns.mPatterns.has_value());
  EXPECT_TRUE(w.patterns.mPatterns->empty());
  // Exact float equality works because the decimal text in the file and the literals here must
  // round to the same float.
  EXPECT_EQ(w.playerDef.cameraOffset, Vector3Serialized(0, 3.157f, -15.66234f));
  EXPECT_EQ(Write(*data), DefaultWorldAsReadBack());
}

TEST(WorldFileRead, OtherOrdersUnknownNamesAndNoByteOrderMarkReadTheSame) {
  // Begins at the declaration, so there is no byte order mark. Attributes and elements stand in
  // another order, the namespaces are swapped, one empty id is written as an open and close pair,
  // and names such as extra, futureThing and colour match no member. The values themselves are the
  // defaults.
  const std::string shuffled =
      kDeclaration +
      R"(<WorldSaveData xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" extra="1">
  <futureThing a="b"><nested /></futureThing>
  <worldDef override_music="false" ignore_shadows="false" sun_rotation_up="0" fog_density_pct="0" skip_intro="false"
      stage_length_override="0" share_id="" world_description="" world_author="Unknown Author" world_name="Unnamed World"
      world_community_version="1" world_version="1.01" colour="blue">
    <patterns />
    <playerDef speed_increase_per_region="0.05" float_height="2.6" player_scale="1" strafe_friction="2" strafe_max_speed="400" strafe_acceleration="475" acceleration="75" max_speed="600">
      <cameraRotation z="0" y="0" x="1.644791" />
      <cameraOffset z="-15.66234" y="3.157" x="0" />
    </playerDef>
    <gameEvents><rootGroup eventID="Game Events:"><events /><unknown /></rootGroup></gameEvents>
    <ObjectDefinitions />
    <hasBakedReflections>false</hasBakedReflections>
    <cloudDensity>1</cloudDensity>
    <alwaysSpawnClouds>false</alwaysSpawnClouds>
    <spawnClouds>true</spawnClouds>
    <showHorizon>true</showHorizon>
    <groundIsWater>false</groundIsWater>
    <showGround>true</showGround>
    <groundMaterial><id /></groundMaterial>
    <skyMaterial><id></id></skyMaterial>
    <skyColors />
    <speedIncreasePerRegion>0.2</speedIncreasePerRegion>
    <sunRotationRate>0.2</sunRotationRate>
    <sunBeginRotation>60</sunBeginRotation>
    <sunLightDefaultIntensity>0.25</sunLightDefaultIntensity>
    <ambientLightColorDefault a="255" b="127" g="127" r="127" />
    <bFullyLoaded>true</bFullyLoaded>
  </worldDef>
</WorldSaveData>
)";
  std::unique_ptr<WorldSaveData> data = WorldSaveLoad::ParseXMLFromStream(shuffled);
  ASSERT_TRUE(data);
  // Runtime fields are never taken from a file.
  EXPECT_FALSE(data->worldDef->bFullyLoaded);
  // One comparison covers the whole document: a value lost through the new order would differ from
  // the default text, and an unknown name that was kept would show up as extra text.
  EXPECT_EQ(Write(*data), DefaultWorldAsReadBack());
}

TEST(WorldFileRead, MissingMembersKeepTheirConstructorValues) {
  // The root declares no namespaces here, yet the events below use xsi:type, so the reader must
  // recognise that attribute without the declaration.
  const std::string doc = kDeclaration + R"(<WorldSaveData>
  <worldDef>
    <ObjectDefinitions>
      <SpawnObjectInfo />
    </ObjectDefinitions>
    <gameEvents>
      <rootGroup>
        <events>
          <GameEventBase xsi:type="GE_Spawn" />
          <GameEventBase xsi:type="GE_PlayAudio" />
          <GameEventBase xsi:type="GE_Shockwave" />
          <GameEventBase xsi:type="GameEventGroup" />
        </events>
      </rootGroup>
    </gameEvents>
  </worldDef>
</WorldSaveData>)";
  std::unique_ptr<WorldSaveData> data = WorldSaveLoad::ParseXMLFromStream(doc);
  ASSERT_TRUE(data);
  const WorldDefinition& w = *data->worldDef;
  // These values match those in the default document, although worldDef has no attributes here and
  // no player element.
  EXPECT_EQ(w.worldName, "Unnamed World");
  EXPECT_EQ(w.ambientLightColorDefault, ColorSerialized(127, 127, 127, 255));
  EXPECT_TRUE(w.showGround);
  EXPECT_EQ(w.playerDef.maxSpeed, 600.0f);
  // No <patterns> element: the collection keeps the constructor's "no list yet".
  EXPECT_FALSE(w.patterns.mPatterns.has_value());
  const SpawnObjectInfo& def = w.ObjectDefinitions.at(0);
  // With no material element the constructor's "default" stays, unlike an empty id element, which
  // reads as an empty string.
  EXPECT_EQ(def.material.id, "default");
  EXPECT_EQ(def.scale, Vector3Serialized(1, 1, 1));
  EXPECT_FALSE(def.primitiveID.has_value());
  EXPECT_TRUE(def.childrenSpawnInfos.empty());
  // A root group element without an eventID read as the group it names: its id was left out as empty.
  EXPECT_EQ(w.gameEvents.rootGroup->eventID, "");
  const auto& events = w.gameEvents.rootGroup->events;
  auto* spawn = As<GE_Spawn>(events.at(0));
  ASSERT_NE(spawn, nullptr);
  EXPECT_TRUE(spawn->attachToRelativeObj);
  EXPECT_EQ(spawn->lifetime, 30.0f);
  // Default links differ by kind: a spawn is relative to the event source, while an audio event
  // plays from the main camera.
  EXPECT_EQ(spawn->relativeToObj.type, GameObjectType::EventSource);
  EXPECT_FALSE(spawn->spawnedLimitIDTag.has_value());
  EXPECT_EQ(As<GE_PlayAudio>(events.at(1))->sourceObject.type, GameObjectType::MainCamera);
  EXPECT_EQ(As<GE_PlayAudio>(events.at(1))->minDistance, 500.0f);
  EXPECT_EQ(As<GE_Shockwave>(events.at(2))->mShockwaveMaterial.id, "default");
  EXPECT_EQ(As<GameEventGroup>(events.at(3))->repeatCondition, RepeatConditions::UntilDestroy);
  // With no conditions element the pointer stays null, so code that evaluates an event must be
  // ready for an event without conditions.
  EXPECT_EQ(events.at(3)->conditions, nullptr);
}

// A fault anywhere rejects the complete document, so the caller gets null and not a partly filled
// world. Each row has one fault, and its fragment names the bad text or the expected type, which
// keeps the error useful to someone editing a file by hand.
TEST(WorldFileRead, FaultsFailTheWholeReadWithAClearError) {
  // Wraps a fragment in an otherwise well-formed document, so that the read fails because of the
  // fragment. The rows about a wrong root, broken XML or a missing world build their own text,
  // since this wrapper would hide their fault.
  auto world = [](const std::string& inner) {
    return kDeclaration + kRootOpen + "  <worldDef>\n" + inner + "\n  </worldDef>\n</WorldSaveData>";
  };
  struct Case {
    const char* what;
    std::string doc;
    const char* errorFragment;
  };
  // A kind that exists can still be wrong for its place: GE_Spawn is valid in an event list but is
  // refused as primitive data and as the root group.
  const Case cases[] = {
      {"unknown event kind",
       world("<gameEvents><rootGroup><events><GameEventBase xsi:type=\"GE_Teleport\" /></events></rootGroup>"
             "</gameEvents>"),
       "xsi:type \"GE_Teleport\""},
      {"an event kind where a text object's settings stand",
       world("<ObjectDefinitions><SpawnObjectInfo><primitiveData xsi:type=\"GE_Spawn\" /></SpawnObjectInfo>"
             "</ObjectDefinitions>"),
       "xsi:type \"GE_Spawn\""},
      {"an event kind that is no group where the root group stands",
       world("<gameEvents><rootGroup xsi:type=\"GE_Spawn\" /></gameEvents>"), "xsi:type \"GE_Spawn\""},
      {"text where an int is expected",
       world("<patterns><mPatterns><ChunkSpawnPattern mMinStage=\"first\" /></mPatterns></patterns>"),
       "\"first\" is not a 32-bit integer"},
      {"text where a float is expected", world("<sunBeginRotation>sixty</sunBeginRotation>"), "is not a float"},
      {"a bool that is not one", world("<showGround>yes</showGround>"), "is not a boolean"},
      {"an enumeration member that does not exist",
       world("<gameEvents><rootGroup repeat_condition=\"Sometimes\" /></gameEvents>"), "RepeatConditions"},
      {"another root", kDeclaration + "<WorldDefinition />", "expected <WorldSaveData>"},
      {"malformed", kDeclaration + kRootOpen + "  <worldDef>\n", "line"},
      {"no world", kDeclaration + kRootOpen + "</WorldSaveData>", "no <worldDef> element"},
  };
  for (const Case& c : cases) {
    // A new capture per row, so the count below covers this read alone.
    engine::LogCapture log;
    EXPECT_EQ(WorldSaveLoad::ParseXMLFromStream(c.doc), nullptr) << c.what;
    // Exactly one error per failed read, so a fault is not reported again at outer levels.
    // Stopping here also keeps back() below from running on an empty list.
    ASSERT_EQ(log.Count(engine::LogLevel::Error), 1u) << c.what;
    const std::string& line = log.Lines().back().text;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(line.rfind("Couldn't load world definition. Error: ", 0), 0u) << c.what << ": " << line;
    EXPECT_NE(line.find(c.errorFragment), std::string::npos) << c.what << ": " << line;
  }
}

TEST(WorldFileRead, TheRootMayBeARandomGroup) {
  std::string doc = kDefaultWorld;
  // The 18 characters replaced end just after the attribute name, so the original id value stays
  // and the type goes in before it.
  doc.replace(doc.find("<rootGroup eventID"), 18, "<rootGroup xsi:type=\"GE_ExecuteRandomEvent\" eventID");
  std::unique_ptr<WorldSaveData> data = WorldSaveLoad::ParseXMLFromStream(doc);
  ASSERT_TRUE(data);
  // The root accepts a kind that is a group, in contrast to the GE_Spawn root that the fault table
  // expects to fail.
  EXPECT_NE(dynamic_cast<GE_ExecuteRandomEvent*>(data->worldDef->gameEvents.rootGroup.get()), nullptr);
  // The type has to be written back as well, or the next read would make an ordinary group of it.
  // The default document shows that an ordinary root group carries no xsi:type.
  EXPECT_NE(Write(*data).find("<rootGroup xsi:type=\"GE_ExecuteRandomEvent\" eventID=\"Game Events:\">"),
            std::string::npos);
}

// Empty input has its own message, distinct from the XML errors in the fault table, so a log shows
// that there was nothing to parse.
TEST(WorldFileRead, ZeroLengthStreamIsRefusedBeforeParsing) {
  engine::LogCapture log;
  EXPECT_EQ(WorldSaveLoad::ParseXMLFromStream(""), nullptr);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "ParseXMLFromStream failed because stream length was 0"));
}

TEST(WorldFileRead, VersionIsCarriedNotExamined) {
  std::string doc = kDefaultWorld;
  // The replaced attribute, name and quotes included, is 20 characters long. The value differs
  // from the constructor's 1.01, so the check below can pass only if it came from the file.
  doc.replace(doc.find("world_version=\"1.01\""), 20, "world_version=\"7.5\"");
  std::unique_ptr<WorldSaveData> data = WorldSaveLoad::ParseXMLFromStream(doc);
  ASSERT_TRUE(data);
  // A version other than the current default does not stop the read and is not replaced by that
  // default. The value 7.5 is exact in binary, so plain equality is enough.
  EXPECT_EQ(data->worldDef->worldDefVersion, 7.5f);
}
