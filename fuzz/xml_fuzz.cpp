// Fuzz target for the XML reader and writer: whatever the bytes, reading never crashes; whatever reads, as a
// world file or as a save document, writes out, reads back to the same values, and settles on the same bytes.
// The records stand in for the world and save records: every field kind and form the files use.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/io/xml/Xml.h"

namespace {

using engine::FieldOptions;
using engine::FieldVisitor;
using engine::Visit;

// Shared by attribute fields that keep their visited name; a field with another name in the file,
// or one that is left out at its default, spells out its own options instead.
constexpr FieldOptions kAttr{.xmlAttribute = true};

// A record of plain floats and not engine::Vector3, so Flatten sees x, y and z one by one and
// compares each by its bits.
struct Vec3 {
  static constexpr const char* kReflectName = "Vector3Serialized";
  float x = 0, y = 0, z = 0;
  void Reflect(FieldVisitor& v) {
    Visit(v, "x", x, kAttr);
    Visit(v, "y", y, kAttr);
    Visit(v, "z", z, kAttr);
  }
};
struct Rgba {
  static constexpr const char* kReflectName = "ColorSerialized";
  int r = 0, g = 0, b = 0, a = 0;
  void Reflect(FieldVisitor& v) {
    Visit(v, "r", r, kAttr);
    Visit(v, "g", g, kAttr);
    Visit(v, "b", b, kAttr);
    Visit(v, "a", a, kAttr);
  }
};
struct Material {
  static constexpr const char* kReflectName = "MaterialRef";
  std::string id;
  void Reflect(FieldVisitor& v) { Visit(v, "id", id); }
};
struct SkyKey {
  static constexpr const char* kReflectName = "SkyColorMoment";
  float mTime = 0;
  // Two fields of one type with different defaults: the sky colour starts at 127, 127, 127, 255,
  // the sunset colour at zero in all four parts, alpha included.
  Rgba mSkyColor{127, 127, 127, 255}, mSunsetColor;
  void Reflect(FieldVisitor& v) {
    Visit(v, "mTime", mTime);
    Visit(v, "mSkyColor", mSkyColor);
    Visit(v, "mSunsetColor", mSunsetColor);
  }
};

// Base of a polymorphic field. ObjectDef owns it through unique_ptr<Primitive>, so the destructor
// has to be virtual. Reflect has an empty body because the base has no fields.
struct Primitive {
  static constexpr const char* kReflectName = "SpawnObjectSerializedInfo";
  virtual ~Primitive() = default;
  virtual void Reflect(FieldVisitor&) {}
};
struct TextPrimitive : Primitive {
  static constexpr const char* kReflectName = "SpawnableTextInfo";
  std::string titleText = "HEADER TEXT", subtitleText;
  // Does not call Primitive::Reflect, which visits nothing; a field added to the base would have
  // to be visited from here too.
  void Reflect(FieldVisitor& v) override {
    Visit(v, "titleText", titleText, kAttr);
    Visit(v, "subtitleText", subtitleText, kAttr);
  }
};
struct Child {
  static constexpr const char* kReflectName = "SpawnObjectChild";
  std::string id = "empty";
  float eventDelay = 0;
  Vec3 localPosition, localRotation, localScale{1, 1, 1};
  void Reflect(FieldVisitor& v) {
    Visit(v, "id", id, kAttr);
    // Combines a different file name with omission: a delay of 0 may be left out of the text, and
    // the next read must then still end with 0, or the Flat comparison in RoundTrip fails.
    Visit(v, "eventDelay", eventDelay, {.xmlName = "event_delay", .xmlAttribute = true, .omitIfDefault = true});
    Visit(v, "localPosition", localPosition);
    Visit(v, "localRotation", localRotation);
    Visit(v, "localScale", localScale);
  }
};
struct ObjectDef {
  static constexpr const char* kReflectName = "SpawnObjectInfo";
  std::string id;
  // Optional, so that a missing attribute and an empty one stay apart: Flatten records absent for
  // the first and a pair of quotes for the second, and a trip that turns one into the other is
  // reported.
  std::optional<std::string> primitiveID, name;
  bool overrideChildren = false, noCollision = false;
  std::string eventName;
  // Null until a read fills it; the concrete type comes from TypeRegistry<Primitive>, where
  // Register adds TextPrimitive.
  std::unique_ptr<Primitive> primitiveData;
  Material material{"default"};
  std::vector<Child> children;
  Vec3 offset, rotation, scale{1, 1, 1};
  void Reflect(FieldVisitor& v) {
    Visit(v, "id", id, kAttr);
    Visit(v, "primitiveID", primitiveID, {.xmlName = "primitive_id", .xmlAttribute = true});
    Visit(v, "overrideChildren", overrideChildren,
          {.xmlName = "material_overrides_children", .xmlAttribute = true, .omitIfDefault = true});
    Visit(v, "eventName", eventName, {.xmlName = "EventName", .xmlAttribute = true});
    Visit(v, "name", name, kAttr);
    Visit(v, "noCollision", noCollision, {.xmlName = "no_collision", .xmlAttribute = true});
    Visit(v, "primitiveData", primitiveData);
    Visit(v, "material", material);
    // The visited name differs from the member's name, so renaming the member does not touch the
    // files while this string stays.
    Visit(v, "childrenSpawnInfos", children);
    Visit(v, "offset", offset);
    Visit(v, "rotation", rotation);
    Visit(v, "scale", scale);
  }
};

enum class Repeat { UntilDestroy, Count, FixedTime };
// The unnamed parameter only selects the overload for the enum type. The table is a function-local
// static, built on the first call, so the returned reference stays valid.
const engine::EnumNames& ReflectEnumNames(Repeat) {
  static const engine::EnumNames names{"RepeatConditions", {{"UntilDestroy", 0}, {"Count", 1}, {"FixedTime", 2}}};
  return names;
}
// The values have a gap: 1 belongs to no enumerator, so code that treats them as positions in a
// list would take Equals, which is 2, for the third entry.
enum class Compare { LessThan = 0, Equals = 2, MoreThan = 3 };
const engine::EnumNames& ReflectEnumNames(Compare) {
  // The numbers are written by hand and must match the enumerators above; Equals has to be 2 here,
  // not its position 1.
  static const engine::EnumNames names{"CompareType", {{"LessThan", 0}, {"Equals", 2}, {"MoreThan", 3}}};
  return names;
}

struct Condition {
  static constexpr const char* kReflectName = "GameEventCondition";
  std::string variableName;
  Compare compareType = Compare::LessThan;
  float numberValue = 0;
  void Reflect(FieldVisitor& v) {
    Visit(v, "variableName", variableName);
    Visit(v, "compareType", compareType);
    Visit(v, "numberValue", numberValue);
  }
};
// Wraps the list in a record of its own, which gives the nesting of record, list and record inside
// every event.
struct Conditions {
  static constexpr const char* kReflectName = "GameEventConditionList";
  std::vector<Condition> conditions;
  void Reflect(FieldVisitor& v) { Visit(v, "conditions", conditions); }
};
// Abstract because of Run, so a pointer to Event can only hold one of the derived types. Reflect
// has a body here, and the derived types that override it call it first to keep eventID and
// conditions among their fields.
struct Event {
  static constexpr const char* kReflectName = "GameEventBase";
  std::string eventID;
  Conditions conditions;
  virtual ~Event() = default;
  virtual void Run() = 0;
  virtual void Reflect(FieldVisitor& v) {
    Visit(v, "eventID", eventID, {.xmlAttribute = true, .omitIfDefault = true});
    Visit(v, "conditions", conditions);
  }
};
struct Group : Event {
  static constexpr const char* kReflectName = "GameEventGroup";
  Repeat repeatCondition = Repeat::UntilDestroy;
  bool repeat = false;
  float repeatVal = 0;
  // Makes the structure recursive: a group is an Event, so groups can sit inside groups, and
  // reading, writing and flattening follow them down to whatever depth the input gives.
  std::vector<std::unique_ptr<Event>> events;
  void Run() override {}
  void Reflect(FieldVisitor& v) override {
    Event::Reflect(v);
    Visit(v, "repeatCondition", repeatCondition,
          {.xmlName = "repeat_condition", .xmlAttribute = true, .omitIfDefault = true});
    Visit(v, "repeat", repeat, {.xmlAttribute = true, .omitIfDefault = true});
    Visit(v, "repeatVal", repeatVal, {.xmlName = "repeat_value", .xmlAttribute = true, .omitIfDefault = true});
    Visit(v, "events", events);
  }
};
// Inherits Group's Reflect unchanged, so its fields are the same and only the type name tells the
// two apart. Losing that name on the way through the file would turn it into a plain group.
struct RandomGroup : Group {
  static constexpr const char* kReflectName = "GE_ExecuteRandomEvent";
};
struct Delay : Event {
  static constexpr const char* kReflectName = "GE_Delay";
  float delayTime = 0;
  Compare delayType = Compare::LessThan;
  void Run() override {}
  void Reflect(FieldVisitor& v) override {
    Event::Reflect(v);
    Visit(v, "delayTime", delayTime, kAttr);
    // The same enum is an attribute here and is visited with default options in Condition, so both
    // ways of writing an enum are covered.
    Visit(v, "delayType", delayType, kAttr);
  }
};
struct Spawn : Event {
  static constexpr const char* kReflectName = "GE_Spawn";
  bool attach = false;
  int spawnedLimit = 0;
  std::string fireEvent;
  Vec3 offset;
  void Run() override {}
  void Reflect(FieldVisitor& v) override {
    Event::Reflect(v);
    Visit(v, "attach", attach, {.xmlName = "attachToRelativeObj", .xmlAttribute = true});
    Visit(v, "fireEvent", fireEvent, {.xmlName = "spawnFireEvent", .xmlAttribute = true});
    Visit(v, "spawnedLimit", spawnedLimit, kAttr);
    Visit(v, "offset", offset);
  }
};

struct Events {
  static constexpr const char* kReflectName = "GameEventsCollection";
  // Created up front because the constructor sets eventID through it. The pointer's static type is
  // Group, not Event, which is why Register also fills TypeRegistry<Group>.
  std::unique_ptr<Group> rootGroup = std::make_unique<Group>();
  Events() { rootGroup->eventID = "Game Events:"; }
  void Reflect(FieldVisitor& v) { Visit(v, "rootGroup", rootGroup); }
};
struct Cell {
  static constexpr const char* kReflectName = "WorldObj";
  int gridIdx = 0, classIdx = 0;
  void Reflect(FieldVisitor& v) {
    Visit(v, "gridIdx", gridIdx, {.xmlName = "loc", .xmlAttribute = true});
    Visit(v, "classIdx", classIdx, {.xmlName = "class", .xmlAttribute = true});
  }
};
struct Pattern {
  static constexpr const char* kReflectName = "ChunkSpawnPattern";
  int mMinStage = 0, mMaxStage = -1, next = -1;
  float frequency = 1;
  std::vector<Cell> spawnObjects;
  void Reflect(FieldVisitor& v) {
    Visit(v, "mMinStage", mMinStage, kAttr);
    Visit(v, "mMaxStage", mMaxStage, kAttr);
    Visit(v, "next", next, {.xmlName = "NextPattern", .xmlAttribute = true});
    Visit(v, "frequency", frequency, {.xmlName = "StageFrequency", .xmlAttribute = true});
    Visit(v, "spawnObjects", spawnObjects);
  }
};
struct Patterns {
  static constexpr const char* kReflectName = "SpawnPatternCollection";
  // An optional around a list, unlike the plain vectors in the other records: it can have no value
  // at all, as well as an empty list or a filled one.
  std::optional<std::vector<Pattern>> mPatterns;
  void Reflect(FieldVisitor& v) { Visit(v, "mPatterns", mPatterns); }
};
struct Player {
  static constexpr const char* kReflectName = "PlayerDefinition";
  float maxSpeed = 600, floatHeight = 2.6f;
  // Defaults such as 3.157f have no exact binary form. The written decimal text must lead back to
  // exactly the same float, since Flatten compares bits and not rounded values.
  Vec3 cameraOffset{0, 3.157f, -15.66234f}, cameraRotation{1.644791f, 0, 0};
  void Reflect(FieldVisitor& v) {
    Visit(v, "maxSpeed", maxSpeed, {.xmlName = "max_speed", .xmlAttribute = true});
    Visit(v, "floatHeight", floatHeight, {.xmlName = "float_height", .xmlAttribute = true});
    Visit(v, "cameraOffset", cameraOffset);
    Visit(v, "cameraRotation", cameraRotation);
  }
};
struct World {
  static constexpr const char* kReflectName = "WorldDefinition";
  float version = 1.01f;
  int community = 1, stageLength = 0;
  std::string worldName = "Unnamed World", author = "Unknown Author", description, shareId;
  bool skipIntro = false, overrideMusic = false;
  std::optional<std::string> musicId;
  Rgba ambient{127, 127, 127, 255};
  float intensity = 0.25f, sunBegin = 60, cloudDensity = 1;
  std::vector<SkyKey> skyColors;
  Material skyMaterial, groundMaterial;
  bool showGround = true, groundIsWater = false;
  std::vector<ObjectDef> objects;
  Events gameEvents;
  Player playerDef;
  Patterns patterns;
  void Reflect(FieldVisitor& v) {
    Visit(v, "version", version, {.xmlName = "world_version", .xmlAttribute = true});
    Visit(v, "community", community, {.xmlName = "world_community_version", .xmlAttribute = true});
    Visit(v, "worldName", worldName, {.xmlName = "world_name", .xmlAttribute = true});
    Visit(v, "author", author, {.xmlName = "world_author", .xmlAttribute = true});
    Visit(v, "description", description, {.xmlName = "world_description", .xmlAttribute = true});
    Visit(v, "shareId", shareId, {.xmlName = "share_id", .xmlAttribute = true});
    Visit(v, "stageLength", stageLength, {.xmlName = "stage_length_override", .xmlAttribute = true});
    Visit(v, "skipIntro", skipIntro, {.xmlName = "skip_intro", .xmlAttribute = true});
    Visit(v, "overrideMusic", overrideMusic, {.xmlName = "override_music", .xmlAttribute = true});
    Visit(v, "musicId", musicId, {.xmlName = "music_id", .xmlAttribute = true});
    Visit(v, "ambientLightColorDefault", ambient);
    Visit(v, "sunLightDefaultIntensity", intensity);
    Visit(v, "sunBeginRotation", sunBegin);
    Visit(v, "skyColors", skyColors);
    Visit(v, "skyMaterial", skyMaterial);
    Visit(v, "groundMaterial", groundMaterial);
    Visit(v, "showGround", showGround);
    Visit(v, "groundIsWater", groundIsWater);
    Visit(v, "cloudDensity", cloudDensity);
    Visit(v, "ObjectDefinitions", objects);
    Visit(v, "gameEvents", gameEvents);
    Visit(v, "playerDef", playerDef);
    Visit(v, "patterns", patterns);
  }
};
// The root record of a world document; its name is the same as the root name the fuzz entry passes
// to RoundTrip.
struct WorldFile {
  static constexpr const char* kReflectName = "WorldSaveData";
  World worldDef;
  void Reflect(FieldVisitor& v) { Visit(v, "worldDef", worldDef); }
};

struct Entry {
  static constexpr const char* kReflectName = "SaveKeyValue";
  std::string Key;
  // Holds one of several types chosen at run time, so the file has to carry the type along with
  // the value.
  engine::AnyValue Value;
  void Reflect(FieldVisitor& v) {
    Visit(v, "Key", Key);
    Visit(v, "Value", Value);
  }
};

// Every value a record holds, with its path, type names, list sizes and whether optional values are there;
// floats by their bits. Two records are the same when their flat forms are.
class Flatten final : public FieldVisitor {
public:
  // One entry per value or bracket, in visiting order. Comparing two of these vectors therefore
  // compares structure and order as well as values.
  std::vector<std::string> out;

  // The parameters are non-const references because the visitor interface asks for them; this
  // visitor leaves the values as they are, so flattening a record does not disturb the later
  // write.
  void Field(const char* n, bool& v, const FieldOptions&) override { Put(n, v ? "true" : "false"); }
  void Field(const char* n, int32_t& v, const FieldOptions&) override { Put(n, std::to_string(v)); }
  void Field(const char* n, uint32_t& v, const FieldOptions&) override { Put(n, std::to_string(v)); }
  void Field(const char* n, int64_t& v, const FieldOptions&) override { Put(n, std::to_string(v)); }
  // Bits instead of ==: a NaN equals itself when its bits survive, and 0.0 and -0.0 count as
  // different.
  void Field(const char* n, float& v, const FieldOptions&) override { Put(n, Bits(v)); }
  void Field(const char* n, double& v, const FieldOptions&) override { Put(n, Bits(v)); }
  void Field(const char* n, std::string& v, const FieldOptions&) override { Put(n, "\"" + v + "\""); }
  // No record above has a field of the engine types from here to RefBase, so just the name is
  // recorded. A record that gains such a field needs its value put here, or a change in it would
  // not show.
  void Field(const char* n, engine::Vector2&, const FieldOptions&) override { Put(n, "?"); }
  void Field(const char* n, engine::Vector3&, const FieldOptions&) override { Put(n, "?"); }
  void Field(const char* n, engine::Vector4&, const FieldOptions&) override { Put(n, "?"); }
  void Field(const char* n, engine::Quaternion&, const FieldOptions&) override { Put(n, "?"); }
  void Field(const char* n, engine::Color&, const FieldOptions&) override { Put(n, "?"); }
  void Field(const char* n, engine::Color32&, const FieldOptions&) override { Put(n, "?"); }
  void Field(const char* n, engine::RefBase&, const FieldOptions&) override { Put(n, "?"); }
  void OptionalField(const char* n, std::optional<std::string>& v, const FieldOptions&) override {
    // The quotes keep a string that reads absent apart from a missing value, which is recorded
    // without quotes.
    Put(n, v ? "\"" + *v + "\"" : std::string("absent"));
  }
  void AnyField(const char* n, engine::AnyValue& v, const FieldOptions&) override {
    // The index of the held alternative comes first, so an int32_t 5 and an int64_t 5 give
    // different entries although their digits are equal.
    std::string s = std::to_string(v.index()) + ":";
    if (auto* i = std::get_if<int32_t>(&v)) s += std::to_string(*i);
    if (auto* l = std::get_if<int64_t>(&v)) s += std::to_string(*l);
    if (auto* f = std::get_if<float>(&v)) s += Bits(*f);
    if (auto* t = std::get_if<std::string>(&v)) s += *t;
    Put(n, s);
  }
  bool BeginRecord(const char* n, const char* type, const FieldOptions&) override {
    // The type name may be null, and building a string from a null pointer is undefined, hence the
    // check. The brace pairs with the one from EndRecord, so a field that moves to another nesting
    // level changes the flat form.
    Put(n, std::string("{") + (type ? type : ""));
    return true;
  }
  bool BeginPolymorphicRecord(const char* n, const engine::TypeRegistryBase&, std::string& type,
                              const FieldOptions&) override {
    // Records the concrete type's name, so a Group that comes back as a RandomGroup is noticed
    // even with identical fields.
    Put(n, "{" + type);
    return true;
  }
  void EndRecord() override { out.push_back("}"); }
  size_t BeginList(const char* n, size_t count, const char*, const FieldOptions&) override {
    // Reading makes an absent list empty; that is the one change a trip through a file may make.
    if (count == 0) return SIZE_MAX;
    Put(n, "[" + std::to_string(count));
    return count;
  }
  void EndList() override { out.push_back("]"); }

private:
  // A null name is recorded as a dash, for the same reason as the null type name in BeginRecord.
  void Put(const char* n, std::string v) { out.push_back(std::string(n ? n : "-") + "=" + v); }
  template <class F>
  static std::string Bits(F f) {
    // Copies the bytes out with memcpy, which is defined for any float type. On a little-endian
    // machine 1.0f gives 0.0.128.63. and the dot after each byte keeps 1, 23 apart from 12, 3.
    unsigned char b[sizeof f];
    std::memcpy(b, &f, sizeof f);
    std::string s;
    for (unsigned char c : b) s += std::to_string(c) + ".";
    return s;
  }
};

// Aborting is what makes the fuzzer keep the input as a failure. Since the function does not
// return, callers can go on without handling the failed case.
[[noreturn]] void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "xml_fuzz: %s\n%s\n", what, detail.c_str());
  std::abort();
}

template <class T>
std::vector<std::string> Flat(T& value) {
  Flatten f;
  Visit(f, "root", value);
  return f.out;
}

// For text that Xml::Write produced: a refusal here is a failure, whereas RoundTrip accepts a
// refusal of the raw input.
template <class T>
void ReadBack(const std::string& text, T& out, const char* root) {
  std::string error;
  if (!engine::Xml::Read(text, out, &error, root)) Fail("our own document does not read back", error + "\n" + text);
}

// Loads, saves, loads again and compares. An absent list is written as nothing and read back empty, so the
// bytes settle one save later: the second and third saves must be the same.
template <class T>
void RoundTrip(const std::string& input, const char* root, const engine::XmlWriteOptions& options) {
  // Each read fills a new object, so a value that was not written cannot survive from an earlier
  // read and hide the loss.
  T first;
  // Input that does not parse under this root is an ordinary outcome and ends the trip; no error
  // text is asked for.
  if (!engine::Xml::Read(input, first, nullptr, root)) return;
  const std::string written = engine::Xml::Write(first, root, options);
  T second;
  ReadBack(written, second, root);
  // Values are compared before bytes because a loss can settle: a float rounded by the first write
  // would give the same text in every later one, and only this comparison with the first read
  // shows it.
  if (Flat(first) != Flat(second)) Fail("a value changed on the way through the file", written);
  const std::string again = engine::Xml::Write(second, root, options);
  T third;
  ReadBack(again, third, root);
  if (Flat(second) != Flat(third)) Fail("a value changed on the second trip through the file", again);
  const std::string thirdText = engine::Xml::Write(third, root, options);
  if (thirdText != again) Fail("writing what was read gives other bytes", again + "\n----\n" + thirdText);
}

// Has to run before the first read, so that the derived types can be found by name. It returns a
// value only so that it can initialise a static.
bool Register() {
  engine::TypeRegistry<Primitive>::Get().Add<TextPrimitive>();
  auto& events = engine::TypeRegistry<Event>::Get();
  events.Add<Group>();
  events.Add<RandomGroup>();
  events.Add<Delay>();
  events.Add<Spawn>();
  // Each base type has its own registry, so the RandomGroup added for Event does not serve a
  // unique_ptr<Group> such as Events::rootGroup.
  engine::TypeRegistry<Group>::Get().Add<RandomGroup>();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The fuzzer calls this function many times in one process; the static makes the registration
  // happen once, on the first call.
  static const bool registered = Register();
  (void)registered;
  // The data has no terminating zero and may contain zero bytes, so the length is passed
  // explicitly; a size of 0 gives an empty string.
  const std::string input(reinterpret_cast<const char*>(data), size);
  // The same bytes are tried under both roots, and a refusal by the first trip does not stop the
  // second.
  RoundTrip<WorldFile>(input, "WorldSaveData", {});
  // The root is a bare list with no record around it, so its element name comes from this
  // argument. The text is labelled utf-16 but held in a std::string and written without a byte
  // order mark, and the reader has to take it back in that form.
  RoundTrip<std::vector<Entry>>(input, "ArrayOfSaveKeyValue", {.byteOrderMark = false, .encoding = "utf-16"});
  return 0;
}
