// The writer's document form, byte for byte.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/io/Log.h"
#include "engine/io/xml/Xml.h"
#include "tests/engine/io/xml/XmlTestRecords.h"

namespace {

using namespace xmltest;

// Builds records in memory, writes them with Xml::Write and compares the result with a complete
// expected document, so a changed space, attribute order or line end fails a test. The shared
// constants hold the start of a document and the namespace attributes of its root. The fixture
// registers the derived records before each test, because type names are looked up during the
// write. Later tests use small records of their own for special numbers, escaping, typed values, a
// derived record that is not registered, and the engine's vector types.
const std::string kBom = "\xEF\xBB\xBF";
// Must stay below kBom: globals in one source file are initialised in the order of their
// definitions.
const std::string kHead = kBom + "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
// Follows the root's name directly, ahead of the record's own attributes.
const std::string kRootOpen =
    " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"";

class XmlWriter : public ::testing::Test {
protected:
  // Runs before every test of the fixture, so the registration is repeated and relies on being
  // harmless when done again.
  void SetUp() override { RegisterTypes(); }
};

TEST_F(XmlWriter, NewWorldGolden) {
  WorldSave save;
  // Adjacent literals are joined before any + is applied, so the long tail is one text. The
  // document ends right after the closing tag, with no line break.
  const std::string expected = kHead + "<WorldSaveData" + kRootOpen + ">\n" +
                               "  <worldDef world_version=\"1.01\" world_name=\"Unnamed World\" skip_intro=\"false\">\n"
                               "    <ambientLightColorDefault r=\"127\" g=\"127\" b=\"127\" a=\"255\" />\n"
                               "    <sunLightDefaultIntensity>0.25</sunLightDefaultIntensity>\n"
                               "    <skyColors />\n"
                               "    <skyMaterial>\n"
                               "      <id />\n"
                               "    </skyMaterial>\n"
                               "    <showGround>true</showGround>\n"
                               "    <ObjectDefinitions />\n"
                               "    <gameEvents>\n"
                               "      <rootGroup eventID=\"Game Events:\">\n"
                               "        <events />\n"
                               "      </rootGroup>\n"
                               "    </gameEvents>\n"
                               "    <cameraOffset x=\"0\" y=\"3.157\" z=\"-15.66234\" />\n"
                               "    <patterns />\n"
                               "  </worldDef>\n"
                               "</WorldSaveData>";
  EXPECT_EQ(engine::Xml::Write(save), expected);
}

TEST_F(XmlWriter, DerivedMemberAndListsOfDerivedRecordsCarryXsiType) {
  WorldSave save;
  // Refers into save, so everything set through it below is part of the written document.
  World& w = save.worldDef;
  w.overrideMusicId = "";  // present but empty: written with an empty value
  ObjectInfo text;
  text.id = "sign";
  text.primitiveID = "text3d";
  text.mMaterialOverrideChildren = true;
  auto data = std::make_unique<TextData>();
  // The ampersand and the quotes must come out as &amp; and &quot; because this text lands in an
  // attribute.
  data->titleText = "Fish & \"Chips\"";
  text.primitiveData = std::move(data);
  // Two default children: the first keeps a delay of 0 and shows the attribute left out, the
  // second gets 0.5 and shows it written.
  text.childrenSpawnInfos.resize(2);
  text.childrenSpawnInfos[1].eventDelay = 0.5f;
  w.ObjectDefinitions.push_back(std::move(text));
  ObjectInfo plain;
  plain.primitiveData = std::make_unique<PrimitiveData>();  // the base itself: no xsi:type
  w.ObjectDefinitions.push_back(std::move(plain));

  EventGroup& root = *w.gameEvents.rootGroup;
  // A group inside the root group, so the type name is also tested on a nested list.
  auto repeat = std::make_unique<RandomEvent>();
  repeat->repeatCondition = RepeatCondition::Count;
  repeat->bRepeat = true;
  repeat->repeatVal = 3;
  // Keeps its defaults: the empty eventID is left out while delayTime="1" is written.
  repeat->events.push_back(std::make_unique<DelayEvent>());
  root.events.push_back(std::move(repeat));
  auto delay = std::make_unique<DelayEvent>();
  delay->eventID = "wait";
  // Seven digits would turn this into "1", so the document has to show the nine-digit 1.00000012.
  delay->delayTime = std::nextafter(1.0f, 2.0f);
  root.events.push_back(std::move(delay));
  root.events.push_back(nullptr);  // no record: nothing written

  // Creates the empty list first; the optional may not be dereferenced before it holds one.
  w.patterns.mPatterns.emplace();
  w.patterns.mPatterns->push_back({});
  // Filled by position, so {5, 1} is written as loc="5" class="1".
  w.patterns.mPatterns->back().spawnObjects = {{5, 1}, {70, 0}};

  // In the event list each item element bears the base's name, GameEventBase, and xsi:type comes
  // before the record's own attributes. A single member such as primitiveData keeps its member
  // name instead. The null event leaves no trace, not even an empty element.
  const std::string expected =
      kHead + "<WorldSaveData" + kRootOpen + ">\n" +
      "  <worldDef world_version=\"1.01\" world_name=\"Unnamed World\" skip_intro=\"false\" music_id=\"\">\n"
      "    <ambientLightColorDefault r=\"127\" g=\"127\" b=\"127\" a=\"255\" />\n"
      "    <sunLightDefaultIntensity>0.25</sunLightDefaultIntensity>\n"
      "    <skyColors />\n"
      "    <skyMaterial>\n"
      "      <id />\n"
      "    </skyMaterial>\n"
      "    <showGround>true</showGround>\n"
      "    <ObjectDefinitions>\n"
      "      <SpawnObjectInfo id=\"sign\" primitive_id=\"text3d\" material_overrides_children=\"true\">\n"
      "        <primitiveData xsi:type=\"SpawnableTextInfo\" titleText=\"Fish &amp; &quot;Chips&quot;\" "
      "subtitleText=\"\" />\n"
      "        <material>\n"
      "          <id>default</id>\n"
      "        </material>\n"
      "        <childrenSpawnInfos>\n"
      "          <SpawnObjectChild id=\"empty\">\n"
      "            <localPosition x=\"0\" y=\"0\" z=\"0\" />\n"
      "            <localScale x=\"1\" y=\"1\" z=\"1\" />\n"
      "          </SpawnObjectChild>\n"
      "          <SpawnObjectChild id=\"empty\" event_delay=\"0.5\">\n"
      "            <localPosition x=\"0\" y=\"0\" z=\"0\" />\n"
      "            <localScale x=\"1\" y=\"1\" z=\"1\" />\n"
      "          </SpawnObjectChild>\n"
      "        </childrenSpawnInfos>\n"
      "        <scale x=\"1\" y=\"1\" z=\"1\" />\n"
      "      </SpawnObjectInfo>\n"
      "      <SpawnObjectInfo id=\"\">\n"
      "        <primitiveData />\n"
      "        <material>\n"
      "          <id>default</id>\n"
      "        </material>\n"
      "        <childrenSpawnInfos />\n"
      "        <scale x=\"1\" y=\"1\" z=\"1\" />\n"
      "      </SpawnObjectInfo>\n"
      "    </ObjectDefinitions>\n"
      "    <gameEvents>\n"
      "      <rootGroup eventID=\"Game Events:\">\n"
      "        <events>\n"
      "          <GameEventBase xsi:type=\"GE_ExecuteRandomEvent\" repeat_condition=\"Count\" repeat=\"true\" "
      "repeat_value=\"3\">\n"
      "            <events>\n"
      "              <GameEventBase xsi:type=\"GE_Delay\" delayTime=\"1\" />\n"
      "            </events>\n"
      "          </GameEventBase>\n"
      "          <GameEventBase xsi:type=\"GE_Delay\" eventID=\"wait\" delayTime=\"1.00000012\" />\n"
      "        </events>\n"
      "      </rootGroup>\n"
      "    </gameEvents>\n"
      "    <cameraOffset x=\"0\" y=\"3.157\" z=\"-15.66234\" />\n"
      "    <patterns>\n"
      "      <mPatterns>\n"
      "        <ChunkSpawnPattern mMaxStage=\"-1\" StageFrequency=\"1\">\n"
      "          <spawnObjects>\n"
      "            <WorldObj loc=\"5\" class=\"1\" />\n"
      "            <WorldObj loc=\"70\" class=\"0\" />\n"
      "          </spawnObjects>\n"
      "        </ChunkSpawnPattern>\n"
      "      </mPatterns>\n"
      "    </patterns>\n"
      "  </worldDef>\n"
      "</WorldSaveData>";
  EXPECT_EQ(engine::Xml::Write(save), expected);
}

// Puts floats into attributes, elements and a list. Items of a plain list have no member name, so
// their elements are named after the value's type: float, string or the enumeration's registered
// name.
struct Specials {
  static constexpr const char* kReflectName = "Specials";
  float a = 0, b = 0, c = 0, d = 0;
  float omitted = 0;
  std::vector<float> list;
  std::vector<std::string> names;
  std::vector<RepeatCondition> conditions;
  void Reflect(engine::FieldVisitor& v) {
    engine::Visit(v, "a", a, {.xmlAttribute = true});
    engine::Visit(v, "b", b, {.xmlAttribute = true});
    engine::Visit(v, "c", c);
    engine::Visit(v, "d", d);
    // Its element must be missing from the expected text, which shows that omitIfDefault also
    // works for a member that is not an attribute.
    engine::Visit(v, "omitted", omitted, {.omitIfDefault = true});
    engine::Visit(v, "list", list);
    engine::Visit(v, "names", names);
    engine::Visit(v, "conditions", conditions);
  }
};

TEST_F(XmlWriter, SpecialFloatsDefaultsAndListsOfValues) {
  Specials s;
  s.a = INFINITY;
  s.b = -INFINITY;
  s.c = NAN;
  s.d = -0.0f;
  s.omitted = -0.0f;  // equals its default 0, as numbers compare
  s.list = {1e-5f, 1e7f, 0.1f};
  // The empty string still gets an element, <string />, so the list keeps its length.
  s.names = {"", "x"};
  // 7 has no entry in the name table and is written as its number. The cast is well defined
  // because an enum class is based on int unless told otherwise.
  s.conditions = {RepeatCondition::FixedTime, static_cast<RepeatCondition>(7)};
  const std::string expected = kHead + "<Specials" + kRootOpen + " a=\"INF\" b=\"-INF\">\n" +
                               "  <c>NaN</c>\n"
                               "  <d>-0</d>\n"
                               "  <list>\n"
                               "    <float>1E-05</float>\n"
                               "    <float>1E+07</float>\n"
                               "    <float>0.1</float>\n"
                               "  </list>\n"
                               "  <names>\n"
                               "    <string />\n"
                               "    <string>x</string>\n"
                               "  </names>\n"
                               "  <conditions>\n"
                               "    <RepeatConditions>FixedTime</RepeatConditions>\n"
                               "    <RepeatConditions>7</RepeatConditions>\n"
                               "  </conditions>\n"
                               "</Specials>";
  EXPECT_EQ(engine::Xml::Write(s), expected);
}

// Sends nearly the same characters through an attribute and an element, because the two places
// need different escaping.
struct Texts {
  static constexpr const char* kReflectName = "Texts";
  std::string attr;
  std::string elem;
  void Reflect(engine::FieldVisitor& v) {
    engine::Visit(v, "attr", attr, {.xmlAttribute = true});
    engine::Visit(v, "elem", elem);
  }
};

TEST_F(XmlWriter, EscapingInTextAndAttributes) {
  Texts t;
  // The hex escape ends at the j, which is no hex digit. A letter from a to f in its place would
  // be taken into the character code.
  t.attr = "a&b<c>d\"e'f\tg\nh\ri\x01j";
  // Adds "]]>", which XML does not allow to stand unescaped in text; writing > as &gt; breaks it
  // up.
  t.elem = "a&b<c>d\"e'f\tg\nh\ri\x01j]]>";
  // In the attribute, tab and line feed become character references, since a parser would
  // otherwise turn them into spaces. In element text both can stay as they are. Carriage return is
  // escaped in both places because parsers normalise line ends. The double quote needs escaping
  // only inside the attribute, and the apostrophe in neither, as values are delimited by double
  // quotes.
  const std::string expected = kHead + "<Texts" + kRootOpen +
                               " attr=\"a&amp;b&lt;c&gt;d&quot;e'f&#x9;g&#xA;h&#xD;i&#x1;j\">\n" +
                               "  <elem>a&amp;b&lt;c&gt;d\"e'f\tg\nh&#xD;i&#x1;j]]&gt;</elem>\n"
                               "</Texts>";
  EXPECT_EQ(engine::Xml::Write(t), expected);
}

TEST_F(XmlWriter, SaveDocumentForm) {
  // The number 3 appears once as int32_t and once as int64_t, so only the type written beside it,
  // xsd:int or xsd:long, tells the two apart. The last entry holds no value and must lose its
  // Value element, while the empty string keeps one.
  std::vector<KeyValue> list = {{"death_tip_index", int32_t{3}}, {"BasicHighscore", int64_t{3}},
                                {"opt_music_volume", 0.8f},      {"name", std::string("Ann & Bo")},
                                {"empty", std::string()},        {"none", std::monostate{}}};
  // The text form names utf-16 (it is a text value, not bytes) and has no byte-order mark.
  const std::string expected =
      "<?xml version=\"1.0\" encoding=\"utf-16\"?>\n"
      "<ArrayOfSaveKeyValue" +
      kRootOpen + ">\n" +
      "  <SaveKeyValue>\n"
      "    <Key>death_tip_index</Key>\n"
      "    <Value xsi:type=\"xsd:int\">3</Value>\n"
      "  </SaveKeyValue>\n"
      "  <SaveKeyValue>\n"
      "    <Key>BasicHighscore</Key>\n"
      "    <Value xsi:type=\"xsd:long\">3</Value>\n"
      "  </SaveKeyValue>\n"
      "  <SaveKeyValue>\n"
      "    <Key>opt_music_volume</Key>\n"
      "    <Value xsi:type=\"xsd:float\">0.8</Value>\n"
      "  </SaveKeyValue>\n"
      "  <SaveKeyValue>\n"
      "    <Key>name</Key>\n"
      "    <Value xsi:type=\"xsd:string\">Ann &amp; Bo</Value>\n"
      "  </SaveKeyValue>\n"
      "  <SaveKeyValue>\n"
      "    <Key>empty</Key>\n"
      "    <Value xsi:type=\"xsd:string\" />\n"
      "  </SaveKeyValue>\n"
      "  <SaveKeyValue>\n"
      "    <Key>none</Key>\n"
      "  </SaveKeyValue>\n"
      "</ArrayOfSaveKeyValue>";
  // The root's name is passed in because a vector has no kReflectName; the items take theirs from
  // KeyValue. The encoding option changes the declaration, while the result is still compared as
  // an ordinary std::string.
  EXPECT_EQ(engine::Xml::Write(list, "ArrayOfSaveKeyValue", {.byteOrderMark = false, .encoding = "utf-16"}), expected);
}

// Kept out of RegisterTypes on purpose of the test below: adding it to the registry would make the
// expected error disappear.
struct Unregistered : PrimitiveData {
  static constexpr const char* kReflectName = "Unregistered";
  int extra = 4;
  void Reflect(engine::FieldVisitor& v) override { engine::Visit(v, "extra", extra, {.xmlAttribute = true}); }
};

TEST_F(XmlWriter, UnregisteredDerivedRecordIsLoggedAndWrittenWithoutType) {
  ObjectInfo info;
  info.primitiveData = std::make_unique<Unregistered>();
  // Has to exist before the write, since the error is logged while the record is being written.
  engine::LogCapture log;
  std::string text = engine::Xml::Write(info);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "never registered for SpawnObjectSerializedInfo")) << text;
  // The virtual Reflect still runs on the real object, so extra="4" is written; only the type name
  // is missing. The search covers just this element because the rest of the record does not matter
  // here.
  EXPECT_NE(text.find("<primitiveData extra=\"4\" />"), std::string::npos) << text;
}

// The engine's own types write each component as a child element, in contrast to Vector3S and
// ColorS, which use attributes.
struct EngineValues {
  static constexpr const char* kReflectName = "EngineValues";
  engine::Vector3 position{1, 2.5f, -3};
  engine::Color color{1, 0.5f, 0, 1};
  engine::Color32 color32{1, 2, 3, 255};
  // Left at its default, which the expected text shows as x, y and z at 0 and w at 1.
  engine::Quaternion rotation;
  void Reflect(engine::FieldVisitor& v) {
    engine::Visit(v, "position", position);
    engine::Visit(v, "color", color);
    engine::Visit(v, "color32", color32);
    engine::Visit(v, "rotation", rotation);
  }
};

TEST_F(XmlWriter, EngineVectorsAndColoursAreElementsPerComponent) {
  EngineValues e;
  // Both colour types share the names r, g, b and a but not the scale: color writes 0.5 as a
  // fraction, while color32 writes whole numbers such as 255.
  const std::string expected = kHead + "<EngineValues" + kRootOpen + ">\n" +
                               "  <position>\n    <x>1</x>\n    <y>2.5</y>\n    <z>-3</z>\n  </position>\n"
                               "  <color>\n    <r>1</r>\n    <g>0.5</g>\n    <b>0</b>\n    <a>1</a>\n  </color>\n"
                               "  <color32>\n    <r>1</r>\n    <g>2</g>\n    <b>3</b>\n    <a>255</a>\n  </color32>\n"
                               "  <rotation>\n    <x>0</x>\n    <y>0</y>\n    <z>0</z>\n    <w>1</w>\n  </rotation>\n"
                               "</EngineValues>";
  EXPECT_EQ(engine::Xml::Write(e), expected);
}

}  // namespace
