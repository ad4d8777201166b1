// The forgiving reader: round trips, any order, unknown names, constructor defaults, and clear refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/io/xml/Xml.h"
#include "tests/engine/io/xml/XmlTestRecords.h"

namespace {

using namespace xmltest;

// Carries the same kind of text by three routes, an attribute, an element and an optional element,
// since each has its own rules for whitespace and for being empty.
struct Strings {
  static constexpr const char* kReflectName = "Strings";
  std::string attr, elem;
  std::optional<std::string> maybe;
  void Reflect(engine::FieldVisitor& v) {
    engine::Visit(v, "attr", attr, {.xmlAttribute = true});
    engine::Visit(v, "elem", elem);
    engine::Visit(v, "maybe", maybe);
  }
};

// Holds the engine's vector and colour types, wide numbers and nested lists that WorldSave does
// not put to the test here.
struct Values {
  static constexpr const char* kReflectName = "Values";
  engine::Vector2 v2;
  engine::Vector4 v4;
  engine::Quaternion q;
  engine::Color c;
  engine::Color32 c32;
  double d = 0;
  uint32_t u = 0;
  int64_t l = 0;
  std::vector<bool> flags;
  std::vector<std::vector<int>> grid;
  void Reflect(engine::FieldVisitor& v) {
    engine::Visit(v, "v2", v2);
    engine::Visit(v, "v4", v4);
    engine::Visit(v, "q", q);
    engine::Visit(v, "c", c);
    engine::Visit(v, "c32", c32);
    engine::Visit(v, "d", d);
    engine::Visit(v, "u", u);
    engine::Visit(v, "l", l);
    engine::Visit(v, "flags", flags);
    engine::Visit(v, "grid", grid);
  }
};

class XmlReader : public ::testing::Test {
protected:
  // Runs before each test, so registering the same types again and again must do no harm. The
  // reader needs them to turn an xsi:type name into a record.
  void SetUp() override { RegisterTypes(); }

  // Expects the read to fail and returns the message, so that the caller can check its wording.
  // The root name defaults to the type's own; a list needs one passed in.
  template <class T>
  static std::string Fails(const std::string& text, const char* root = engine::ReflectTypeName<T>()) {
    T out{};
    std::string error;
    EXPECT_FALSE(engine::Xml::Read(text, out, &error, root)) << text;
    return error;
  }
};

// Starts with a space so it can follow a tag name directly. It binds the xsi and xsd prefixes that
// the type attributes in these documents use.
const char* kNs =
    " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"";

// Builds a world out of values that are easily lost in text: markup characters, significant
// whitespace, extreme floats, empty but present strings, and records of derived types.
WorldSave FullWorld() {
  WorldSave save;
  World& w = save.worldDef;
  w.worldName = "Tr\xC3\xA9s <b> & \"q\"";
  w.skipIntro = true;
  // Present but empty, which must not come back as absent.
  w.overrideMusicId = "";
  // Outside 0 to 255 on purpose: ColorS has to carry such values unchanged, whereas a Color32
  // channel refuses 256.
  w.ambientLightColorDefault = {1, -2, 300, 4};
  // The next float above 0.25 is about 0.25000003. Written with too few digits it would read back
  // as 0.25.
  w.sunLightDefaultIntensity = std::nextafter(0.25f, 1.0f);
  w.skyColors = {{0, {1, 2, 3, 4}}, {45.5f, {5, 6, 7, 8}}};
  w.skyMaterial.id = "  spaced  ";
  w.showGround = false;
  ObjectInfo text;
  text.id = "sign";
  text.primitiveID = "";
  text.name = "Sign";
  auto data = std::make_unique<TextData>();
  // An XML parser turns a raw CR LF into a single LF, so the carriage return survives only if it
  // is written as a character reference.
  data->titleText = "line one\nline two\r\n\ttabbed";
  // A lone space looks like the formatting between elements, so a reader that drops blank text
  // would lose it.
  data->subtitleText = " ";
  text.primitiveData = std::move(data);
  text.childrenSpawnInfos.resize(1);
  text.childrenSpawnInfos[0].eventDelay = 0.5f;
  // Very small, very large and infinite components exercise exponents and the spelling of
  // infinity.
  text.childrenSpawnInfos[0].localPosition = {1e-5f, -1e7f, INFINITY};
  w.ObjectDefinitions.push_back(std::move(text));
  auto group = std::make_unique<RandomEvent>();
  group->repeatCondition = RepeatCondition::FixedTime;
  group->events.push_back(std::make_unique<DelayEvent>());
  w.gameEvents.rootGroup->events.push_back(std::move(group));
  // A plain EventGroup beside the RandomEvent checks that base and derived types stay apart within
  // one list.
  w.gameEvents.rootGroup->events.push_back(std::make_unique<EventGroup>());
  // Fills the optional with two default patterns. Only the second gets spawn objects, so the first
  // must keep its place as an untouched entry.
  w.patterns.mPatterns.emplace(2);
  (*w.patterns.mPatterns)[1].spawnObjects = {{4095, 7}};
  return save;
}

// Compares field by field so that a failure names the field. The ASSERT lines guard the indexing
// and pointers that follow; when one fails it leaves this helper only, and the calling test goes
// on.
void ExpectSameWorld(const World& a, const World& b) {
  EXPECT_EQ(a.worldDefVersion, b.worldDefVersion);
  EXPECT_EQ(a.worldName, b.worldName);
  EXPECT_EQ(a.skipIntro, b.skipIntro);
  EXPECT_EQ(a.overrideMusicId, b.overrideMusicId);
  EXPECT_EQ(a.ambientLightColorDefault, b.ambientLightColorDefault);
  EXPECT_EQ(a.sunLightDefaultIntensity, b.sunLightDefaultIntensity);
  EXPECT_EQ(a.skyColors, b.skyColors);
  EXPECT_EQ(a.skyMaterial, b.skyMaterial);
  EXPECT_EQ(a.showGround, b.showGround);
  ASSERT_EQ(a.ObjectDefinitions.size(), b.ObjectDefinitions.size());
  for (size_t i = 0; i < a.ObjectDefinitions.size(); ++i) {
    const ObjectInfo &x = a.ObjectDefinitions[i], &y = b.ObjectDefinitions[i];
    EXPECT_EQ(x.id, y.id);
    EXPECT_EQ(x.primitiveID, y.primitiveID);
    EXPECT_EQ(x.name, y.name);
    EXPECT_EQ(x.material, y.material);
    EXPECT_EQ(x.childrenSpawnInfos.size(), y.childrenSpawnInfos.size());
    // The size check above reports a difference but does not stop, so the loop runs to the smaller
    // count to stay within both lists.
    for (size_t c = 0; c < std::min(x.childrenSpawnInfos.size(), y.childrenSpawnInfos.size()); ++c) {
      EXPECT_EQ(x.childrenSpawnInfos[c].eventDelay, y.childrenSpawnInfos[c].eventDelay);
      EXPECT_EQ(x.childrenSpawnInfos[c].localPosition, y.childrenSpawnInfos[c].localPosition);
    }
    // Negation turns each pointer into a bool, so this compares whether data is present and not
    // the addresses.
    ASSERT_EQ(!x.primitiveData, !y.primitiveData);
    auto* tx = dynamic_cast<const TextData*>(x.primitiveData.get());
    auto* ty = dynamic_cast<const TextData*>(y.primitiveData.get());
    // After this both casts worked or both gave null, so testing tx alone is enough below.
    ASSERT_EQ(!tx, !ty);
    if (tx) {
      EXPECT_EQ(tx->titleText, ty->titleText);
      EXPECT_EQ(tx->subtitleText, ty->subtitleText);
    }
  }
  const auto& ea = a.gameEvents.rootGroup->events;
  const auto& eb = b.gameEvents.rootGroup->events;
  ASSERT_EQ(ea.size(), eb.size());
  // Compares the kinds of the top-level events, by characters rather than by pointer. What a group
  // holds is not looked into here; the round-trip test checks the nested event itself.
  for (size_t i = 0; i < ea.size(); ++i) EXPECT_STREQ(ea[i]->Kind(), eb[i]->Kind());
  EXPECT_EQ(a.patterns.mPatterns, b.patterns.mPatterns);
}

TEST_F(XmlReader, RoundTripKeepsEveryValueAndType) {
  WorldSave save = FullWorld();
  std::string text = engine::Xml::Write(save);
  WorldSave back;
  std::string error;
  ASSERT_TRUE(engine::Xml::Read(text, back, &error)) << error << "\n" << text;
  ExpectSameWorld(save.worldDef, back.worldDef);
  // The list holds base pointers, so the cast shows that the event came back as the derived type
  // and not just as some event.
  auto* random = dynamic_cast<RandomEvent*>(back.worldDef.gameEvents.rootGroup->events[0].get());
  ASSERT_NE(random, nullptr);
  EXPECT_EQ(random->repeatCondition, RepeatCondition::FixedTime);
  ASSERT_EQ(random->events.size(), 1u);
  EXPECT_STREQ(random->events[0]->Kind(), "delay");
  // Writing what was read gives the same bytes.
  EXPECT_EQ(engine::Xml::Write(back), text);
}

TEST_F(XmlReader, NewWorldReadsBackWithAnEmptyPatternList) {
  WorldSave save;
  ASSERT_FALSE(save.worldDef.patterns.mPatterns.has_value());
  WorldSave back;
  ASSERT_TRUE(engine::Xml::Read(engine::Xml::Write(save), back));
  // An absent list does not stay absent: it reads back as present and empty. An absent string such
  // as overrideMusicId does stay absent.
  ASSERT_TRUE(back.worldDef.patterns.mPatterns.has_value());
  EXPECT_TRUE(back.worldDef.patterns.mPatterns->empty());
  // This name survives because Write puts it in the file. Reading a group whose element lacks it
  // gives an empty name, as a later test shows.
  EXPECT_EQ(back.worldDef.gameEvents.rootGroup->eventID, "Game Events:");
  EXPECT_FALSE(back.worldDef.overrideMusicId.has_value());
}

TEST_F(XmlReader, AnyOrderUnknownNamesAndMissingFields) {
  // Attributes and elements shuffled, names the records do not have, no byte-order mark, comments,
  // CDATA, a processing instruction, and fields left out.
  const std::string text =
      std::string("<?xml version=\"1.0\"?>\n<!-- a comment -->\n<WorldSaveData") + kNs + ">" +
      "<futureThing a='1'><nested/></futureThing>"
      "<worldDef unknown=\"x\" skip_intro=\"true\" world_name=\"Reordered\">"
      "  <patterns><mPatterns><ChunkSpawnPattern StageFrequency=\"2\" extra=\"1\"><bogus/>"
      "    <spawnObjects><WorldObj class=\"3\" loc=\"9\"/><NotAWorldObj loc=\"1\"/></spawnObjects>"
      "  </ChunkSpawnPattern></mPatterns></patterns>"
      "  <?some-pi data?>"
      "  <showGround>false</showGround>"
      "  <ObjectDefinitions><SpawnObjectInfo id=\"a\"><scale z=\"2\"/></SpawnObjectInfo></ObjectDefinitions>"
      "  <skyMaterial><id><![CDATA[<sky & more>]]></id></skyMaterial>"
      "  <sunLightDefaultIntensity> 0.5 </sunLightDefaultIntensity>"
      "</worldDef></WorldSaveData>";
  WorldSave back;
  std::string error;
  ASSERT_TRUE(engine::Xml::Read(text, back, &error)) << error;
  const World& w = back.worldDef;
  EXPECT_EQ(w.worldName, "Reordered");
  EXPECT_TRUE(w.skipIntro);
  EXPECT_FALSE(w.showGround);
  // The file has spaces around the number, and they are ignored for a float although they are kept
  // for a string.
  EXPECT_EQ(w.sunLightDefaultIntensity, 0.5f);
  EXPECT_EQ(w.skyMaterial.id, "<sky & more>");
  // Missing fields keep their constructor values.
  EXPECT_EQ(w.worldDefVersion, 1.01f);
  EXPECT_EQ(w.ambientLightColorDefault, (ColorS{127, 127, 127, 255}));
  EXPECT_EQ(w.cameraOffset, (Vector3S{0, 3.157f, -15.66234f}));
  EXPECT_EQ(w.gameEvents.rootGroup->eventID, "Game Events:");
  ASSERT_EQ(w.ObjectDefinitions.size(), 1u);
  EXPECT_EQ(w.ObjectDefinitions[0].material.id, "default");
  // A record the file gives is made anew: the components it leaves out are Vector3S's own defaults,
  // not the (1, 1, 1) that ObjectInfo starts its scale with.
  EXPECT_EQ(w.ObjectDefinitions[0].scale, (Vector3S{0, 0, 2}));
  EXPECT_TRUE(w.ObjectDefinitions[0].childrenSpawnInfos.empty());
  ASSERT_TRUE(w.patterns.mPatterns.has_value());
  ASSERT_EQ(w.patterns.mPatterns->size(), 1u);
  const Pattern& p = (*w.patterns.mPatterns)[0];
  EXPECT_EQ(p.mMaxStage, -1);
  EXPECT_EQ(p.mStageFrequency, 2.0f);
  // The members are in the order loc, class, while the file gives class first, so attributes are
  // matched by name. NotAWorldObj is skipped, which leaves one entry.
  EXPECT_EQ(p.spawnObjects, (std::vector<WorldObj>{{9, 3}}));
}

TEST_F(XmlReader, ByteOrderMarkUtf16AndTrailingZerosAreAccepted) {
  WorldSave save = FullWorld();
  std::string text = engine::Xml::Write(save);
  // By default the text starts with the UTF-8 byte-order mark, which is three bytes long.
  std::string noBom = text.substr(3);
  // UTF-16 little-endian with its byte-order mark, as another editor may save it.
  std::u16string wide;
  // Decodes one code point per pass and steps by its length. The input is the writer's own UTF-8,
  // so the bytes are not checked.
  for (size_t i = 0; i < noBom.size();) {
    unsigned char c = static_cast<unsigned char>(noBom[i]);
    char32_t cp;
    // The lead byte gives the length: below 0x80 one byte, below 0xE0 two, below 0xF0 three,
    // otherwise four.
    int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    // The mask keeps the lead byte's payload and the loop appends six bits for each further byte.
    // For C3 A9 that is 3, then 3 * 64 + 0x29 = 0xE9.
    cp = len == 1 ? c : len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
    for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(noBom[i + k]) & 0x3F);
    i += len;
    // Code points past 16 bits become a surrogate pair. U+1F600 less 0x10000 is 0xF600: the top
    // ten bits, 0x3D, give D83D and the low ten, 0x200, give DE00.
    if (cp >= 0x10000) {
      wide += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      wide += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      wide += static_cast<char16_t>(cp);
    }
  }
  std::string utf16 = "\xFF\xFE";
  // Low byte first, to agree with the FF FE mark: 0xE9 is stored as E9 00.
  for (char16_t u : wide) utf16 += static_cast<char>(u & 0xFF), utf16 += static_cast<char>(u >> 8);

  // The same world without a mark, in UTF-16, and with sixteen zero bytes after the end. All three
  // must read back equal.
  for (const std::string& variant : {noBom, utf16, text + std::string(16, '\0')}) {
    WorldSave back;
    std::string error;
    ASSERT_TRUE(engine::Xml::Read(variant, back, &error)) << error;
    ExpectSameWorld(save.worldDef, back.worldDef);
  }
}

TEST_F(XmlReader, RecordsReadStartFromTheirConstructors) {
  // The root group's constructor names it; an element without eventID gives the default of an EventGroup
  // itself (empty), as a record read anew does, not the name the collection put there.
  const std::string text =
      std::string("<WorldSaveData") + kNs +
      "><worldDef><gameEvents><rootGroup repeat=\"true\"/></gameEvents></worldDef></WorldSaveData>";
  WorldSave back;
  std::string error;
  ASSERT_TRUE(engine::Xml::Read(text, back, &error)) << error;
  EXPECT_EQ(back.worldDef.gameEvents.rootGroup->eventID, "");
  // Shows that the element was really read, so the empty name above is not merely a skipped group.
  EXPECT_TRUE(back.worldDef.gameEvents.rootGroup->bRepeat);
}

TEST_F(XmlReader, MalformedDocumentsNameLineAndColumn) {
  struct Case {
    std::string text;
    std::string error;
  };
  // Syntax errors are placed where parsing stopped: column 5 is the w of wrong, column 25 the
  // first character of the unclosed value. Errors of content point at the < of the element
  // instead, as with column 3 for world_version. The byte-order mark does not upset the line
  // count.
  const Case cases[] = {
      {"\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<WorldSaveData>\n  <worldDef>\n  </wrong>\n</WorldSaveData>",
       "line 4, column 5: Start-end tags mismatch"},
      {"<WorldSaveData>\n  <worldDef world_name=\"unterminated>\n</WorldSaveData>",
       "line 2, column 25: Error parsing element attribute"},
      {"<WorldSaveData>\n  <worldDef>", "line 2, column 12: Start-end tags mismatch"},
      {"", "line 1, column 1: No document element found"},
      {"just text", "No document element found"},
      {"<Other/>", "line 1, column 1: the root element is <Other>; expected <WorldSaveData>"},
      {std::string("<WorldSaveData>\n\n  <worldDef world_version=\"1,01\"/></WorldSaveData>"),
       "line 3, column 3: attribute world_version of <worldDef>: \"1,01\" is not a float"},
      {"<WorldSaveData><worldDef>\n <showGround>yes</showGround></worldDef></WorldSaveData>",
       "line 2, column 2: <showGround>: \"yes\" is not a boolean (true or false)"},
      {"<WorldSaveData><worldDef><patterns><mPatterns><ChunkSpawnPattern mMaxStage=\"99999999999\"/>"
       "</mPatterns></patterns></worldDef></WorldSaveData>",
       "attribute mMaxStage of <ChunkSpawnPattern>: \"99999999999\" is not a 32-bit integer"},
  };
  for (const Case& c : cases) {
    WorldSave out;
    // A marker value. It has to survive each failed read, so the reader may not fill the caller's
    // record before the whole document has been accepted.
    out.worldDef.worldName = "untouched";
    std::string error;
    bool ok = engine::Xml::Read(c.text, out, &error);
    EXPECT_FALSE(ok) << c.text;
    // Looks for the wanted text anywhere in the message, so a case may leave out the position or
    // the ending.
    EXPECT_NE(error.find(c.error), std::string::npos) << "got: " << error << "\nwanted: " << c.error;
    EXPECT_EQ(out.worldDef.worldName, "untouched") << "a failed read leaves the record alone";
  }
}

TEST_F(XmlReader, UnknownOrMisplacedTypesFailTheRead) {
  const std::string head = std::string("<WorldSaveData") + kNs + ">\n<worldDef>\n";
  const std::string tail = "\n</worldDef></WorldSaveData>";
  std::string e = Fails<WorldSave>(head +
                                   "<ObjectDefinitions><SpawnObjectInfo><primitiveData xsi:type=\"GE_Spawn\"/>"
                                   "</SpawnObjectInfo></ObjectDefinitions>" +
                                   tail);
  EXPECT_NE(e.find("line 3, column 37: <primitiveData> has xsi:type \"GE_Spawn\", which is not a known "
                   "SpawnObjectSerializedInfo (known: SpawnObjectSerializedInfo, SpawnableTextInfo)"),
            std::string::npos)
      << e;
  // An abstract base needs a type; a plain record takes none but its own.
  e = Fails<WorldSave>(head + "<gameEvents><rootGroup><events><GameEventBase/></events></rootGroup></gameEvents>" +
                       tail);
  EXPECT_NE(e.find("<GameEventBase> needs an xsi:type: a GameEventBase cannot be made by itself"), std::string::npos)
      << e;
  e = Fails<WorldSave>(head + "<skyMaterial xsi:type=\"Other\"/>" + tail);
  EXPECT_NE(e.find("<skyMaterial> has xsi:type \"Other\", but only a MaterialRef can stand here"), std::string::npos)
      << e;
  // The root group may hold a record derived from its declared type, and nothing else.
  WorldSave ok;
  std::string error;
  ASSERT_TRUE(engine::Xml::Read(
      head + "<gameEvents><rootGroup xsi:type=\"GE_ExecuteRandomEvent\"/></gameEvents>" + tail, ok, &error))
      << error;
  // The constructor had made a plain group here, so the reader must replace the object and not
  // just fill it in.
  EXPECT_STREQ(ok.worldDef.gameEvents.rootGroup->Kind(), "random");
  // The name has to belong to a type that fits the declared group; being an event is not enough.
  e = Fails<WorldSave>(head + "<gameEvents><rootGroup xsi:type=\"GE_Delay\"/></gameEvents>" + tail);
  EXPECT_NE(e.find("not a known GameEventGroup"), std::string::npos) << e;
}

// The prefixes are swapped on purpose: i is bound to the schema-instance namespace and xsi to
// another one. A reader that matched the literal text xsi:type would look up Ignored and fail;
// here that attribute is just an unknown name.
TEST_F(XmlReader, XsiTypeFollowsTheNamespaceNotThePrefix) {
  const std::string text =
      "<WorldSaveData xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsi=\"urn:other\"><worldDef>"
      "<ObjectDefinitions><SpawnObjectInfo><primitiveData xsi:type=\"Ignored\" i:type=\"SpawnableTextInfo\" "
      "titleText=\"T\"/>"
      "</SpawnObjectInfo></ObjectDefinitions></worldDef></WorldSaveData>";
  WorldSave back;
  std::string error;
  ASSERT_TRUE(engine::Xml::Read(text, back, &error)) << error;
  auto* t = dynamic_cast<TextData*>(back.worldDef.ObjectDefinitions.at(0).primitiveData.get());
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->titleText, "T");
}

TEST_F(XmlReader, DocumentTypeEntitiesAreNeverExpanded) {
  // An internal subset defining entities (the "billion laughs" shape): nothing is expanded.
  const std::string text =
      "<?xml version=\"1.0\"?>\n"
      "<!DOCTYPE WorldSaveData [\n"
      "  <!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">\n"
      "  <!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">\n"
      "  <!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">\n"
      "  <!ENTITY ext SYSTEM \"file:///etc/passwd\">\n"
      "]>\n"
      "<WorldSaveData><worldDef "
      "world_name=\"&c;\"><skyMaterial><id>&ext;</id></skyMaterial></worldDef></WorldSaveData>";
  WorldSave back;
  std::string error;
  ASSERT_TRUE(engine::Xml::Read(text, back, &error)) << error;
  // The reference is kept as its three characters. Expanding it would repeat b many times over,
  // and each b repeats a in turn.
  EXPECT_EQ(back.worldDef.worldName, "&c;");
  // The reference stands as written, so the external entity's file was not brought into the value.
  EXPECT_EQ(back.worldDef.skyMaterial.id, "&ext;");
}

TEST_F(XmlReader, NestingDeeperThanTheLimitIsRefused) {
  auto nested = [](size_t depth) {
    std::string open, close;
    for (size_t i = 0; i < depth; ++i) {
      // Each level adds two elements. With the four around them, a depth of 100 makes 204, which
      // is under the limit of 256, while 5000 makes 10004.
      open += "<events><GameEventBase xsi:type=\"GameEventGroup\">";
      close = "</GameEventBase></events>" + close;
    }
    return std::string("<WorldSaveData") + kNs + "><worldDef><gameEvents><rootGroup>" + open + close +
           "</rootGroup></gameEvents></worldDef></WorldSaveData>";
  };
  WorldSave back;
  std::string error;
  EXPECT_TRUE(engine::Xml::Read(nested(100), back, &error)) << error;
  std::string e = Fails<WorldSave>(nested(5000));
  EXPECT_NE(e.find("is nested more than 256 deep"), std::string::npos) << e;
}

TEST_F(XmlReader, StringsSurviveEveryCharacterThatMayStandInXml) {
  // Each sample breaks a naive writer in its own way: blank text may be dropped, line ends folded,
  // and ]]> is not allowed raw in text. The literal &amp; must come back as five characters and
  // not as one. The long sample has characters of two, three and four UTF-8 bytes.
  const std::string samples[] = {"",     " ",      "  padded  ", "\n",       "a\r\nb\rc\n",
                                 "\t",   "<&>\"'", "]]>",        "\x01\x1F", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
                                 "&amp;"};
  for (const std::string& s : samples) {
    Strings in;
    // The same text goes to both places because attributes are stricter: a parser turns raw tabs
    // and line ends in them into spaces.
    in.attr = in.elem = s;
    // For the first sample this is present but empty, and the comparison below fails if it comes
    // back absent.
    in.maybe = s;
    Strings out;
    std::string error;
    ASSERT_TRUE(engine::Xml::Read(engine::Xml::Write(in), out, &error)) << error;
    EXPECT_EQ(out.attr, s);
    EXPECT_EQ(out.elem, s);
    EXPECT_EQ(out.maybe, s);
  }
  // Absent stays absent.
  Strings none, out;
  ASSERT_TRUE(engine::Xml::Read(engine::Xml::Write(none), out));
  EXPECT_FALSE(out.maybe.has_value());
}

TEST_F(XmlReader, SaveDocumentKeepsEachValuesType) {
  // The first two entries hold the same number in different types, so the type has to be written
  // next to the value. INT64_MIN has no positive counterpart in 64 bits, which catches parsing the
  // digits first and negating later.
  std::vector<KeyValue> list = {{"death_tip_index", int32_t{3}},
                                {"BasicHighscore", int64_t{3}},
                                {"big", int64_t{INT64_MIN}},
                                {"vol", 0.8f},
                                {"nan", NAN},
                                {"name", std::string("x < y")},
                                {"empty", std::string()},
                                {"none", std::monostate{}}};
  // A list is given its root name by the caller, and Read has to be passed the same one.
  std::string text = engine::Xml::Write(list, "ArrayOfSaveKeyValue", {.byteOrderMark = false, .encoding = "utf-16"});
  std::vector<KeyValue> back;
  std::string error;
  ASSERT_TRUE(engine::Xml::Read(text, back, &error, "ArrayOfSaveKeyValue")) << error;
  ASSERT_EQ(back.size(), list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(back[i].Key, list[i].Key);
    // Compares which alternative is held, so a 3 that went out as 32 bits and came back as 64 is
    // caught.
    EXPECT_EQ(back[i].Value.index(), list[i].Value.index()) << list[i].Key;
    // NaN is unequal even to itself, so its entry is left out here and checked with isnan after
    // the loop.
    if (list[i].Key != "nan") {
      EXPECT_EQ(back[i].Value, list[i].Value) << list[i].Key;
    }
  }
  // Entry 4 is the one named nan. std::get throws if it came back as anything but a float.
  EXPECT_TRUE(std::isnan(std::get<float>(back[4].Value)));

  // Whitespace between elements means nothing; a value without a type is its text; unknown types fail.
  const std::string compact = std::string("<ArrayOfSaveKeyValue") + kNs +
                              "><SaveKeyValue><Value xsi:type=\"xsd:long\">-5</Value><Key>k</Key></SaveKeyValue>"
                              "<SaveKeyValue><Key>u</Key><Value>plain</Value></SaveKeyValue></ArrayOfSaveKeyValue>";
  // The list still holds the eight entries of the read before; a size of 2 afterwards shows that
  // reading replaces them and does not append.
  ASSERT_TRUE(engine::Xml::Read(compact, back, &error, "ArrayOfSaveKeyValue")) << error;
  ASSERT_EQ(back.size(), 2u);
  // In the file this Value stands before its Key, so the order of the two does not matter.
  EXPECT_EQ(back[0], (KeyValue{"k", int64_t{-5}}));
  EXPECT_EQ(back[1], (KeyValue{"u", std::string("plain")}));
  std::string e = Fails<std::vector<KeyValue>>(
      std::string("<ArrayOfSaveKeyValue") + kNs +
          "><SaveKeyValue><Key>k</Key><Value xsi:type=\"xsd:double\">1</Value></SaveKeyValue></ArrayOfSaveKeyValue>",
      "ArrayOfSaveKeyValue");
  EXPECT_NE(
      e.find("<Value> has xsi:type \"xsd:double\"; a value here must be xsd:int, xsd:long, xsd:float or xsd:string"),
      std::string::npos)
      << e;
  // 3000000000 is above 2147483647. It would fit a long, but the declared type decides and the
  // value is not widened.
  e = Fails<std::vector<KeyValue>>(std::string("<ArrayOfSaveKeyValue") + kNs +
                                       "><SaveKeyValue><Key>k</Key><Value "
                                       "xsi:type=\"xsd:int\">3000000000</Value></SaveKeyValue></ArrayOfSaveKeyValue>",
                                   "ArrayOfSaveKeyValue");
  EXPECT_NE(e.find("is not a 32-bit integer (xsd:int)"), std::string::npos) << e;
}

// By name, or by a member's number; a name or a number that is no member fails the read.
TEST_F(XmlReader, EnumerationsByNameOrByAMembersNumber) {
  // Ends inside the attribute's opening quote, and tail begins with the closing one, so a case is
  // just the bare value between them.
  const std::string head =
      std::string("<WorldSaveData") + kNs + "><worldDef><gameEvents><rootGroup repeat_condition=\"";
  const std::string tail = "\"/></gameEvents></worldDef></WorldSaveData>";
  WorldSave back;
  ASSERT_TRUE(engine::Xml::Read(head + "Count" + tail, back));
  EXPECT_EQ(back.worldDef.gameEvents.rootGroup->repeatCondition, RepeatCondition::Count);
  ASSERT_TRUE(engine::Xml::Read(head + "2" + tail, back));
  EXPECT_EQ(back.worldDef.gameEvents.rootGroup->repeatCondition, RepeatCondition::FixedTime);
  // Names are case-sensitive, and 3 is the first number past FixedTime, which is 2. Numbers
  // outside the members are refused rather than stored as they are.
  for (const char* bad : {"count", "7", "-1", "3"}) {
    std::string e = Fails<WorldSave>(head + bad + tail);
    EXPECT_NE(e.find("\"" + std::string(bad) + "\" is not a member of RepeatConditions (UntilDestroy, Count, FixedTime)"),
              std::string::npos)
        << e;
    // The message must begin with its position; the column is left open.
    EXPECT_EQ(e.rfind("line 1, column ", 0), 0u) << e;
  }
}

// pugixml takes these without a word; XML does not.
TEST_F(XmlReader, TextOrASecondElementBesideTheRootAndRepeatedAttributesAreMalformed) {
  struct Case {
    std::string text;
    std::string error;
  };
  const std::string world = "<WorldSaveData>\n  <worldDef world_name=\"a\" />\n</WorldSaveData>";
  const Case cases[] = {
      {world + "\n<WorldSaveData />", "line 4, column 1: <WorldSaveData> after the root element <WorldSaveData>"},
      {world + "<!-- fine -->\n  trailing words", "line 4, column 3: text after the root element <WorldSaveData>"},
      {world + "&amp;", "line 3, column 17: text after the root element"},
      {world + "<![CDATA[x]]>", "text after the root element"},
      {"stray\n" + world, "line 1, column 1: text before the root element"},
      {"<WorldSaveData>\n  <worldDef world_name=\"a\"\n     world_name=\"b\" />\n</WorldSaveData>",
       "line 3, column 6: attribute world_name of <worldDef> is given twice"},
      {"<WorldSaveData><worldDef><playerDef max_speed=\"1\" acceleration=\"2\" max_speed=\"1\"/></worldDef>"
       "</WorldSaveData>",
       "line 1, column 68: attribute max_speed of <playerDef> is given twice"},
  };
  for (const Case& c : cases) {
    WorldSave out;
    out.worldDef.worldName = "untouched";
    std::string error;
    EXPECT_FALSE(engine::Xml::Read(c.text, out, &error)) << c.text;
    EXPECT_NE(error.find(c.error), std::string::npos) << "got: " << error << "\nwanted: " << c.error;
    EXPECT_EQ(out.worldDef.worldName, "untouched");
  }
  // What may stand beside the root still may.
  WorldSave ok;
  // A byte-order mark, a declaration, comments, a processing instruction and blank lines are
  // allowed outside the root, so the stricter check must let them pass.
  ASSERT_TRUE(
      engine::Xml::Read("\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- a -->\n" + world + "\n<!-- b -->\n<?pi x?>\n\n", ok));
  EXPECT_EQ(ok.worldDef.worldName, "a");
}

TEST_F(XmlReader, EngineValuesRoundTrip) {
  // Most components differ from one another, so two that were swapped would show.
  Values in;
  in.v2 = {1, -2};
  in.v4 = {1, 2, 3, 4};
  in.q = {0.5f, 0.5f, 0.5f, 0.5f};
  in.c = {0.1f, 0.2f, 0.3f, 0.4f};
  in.c32 = {9, 8, 7, 6};
  // A third has no exact binary form and needs up to 17 digits to come back as the same double.
  in.d = 1.0 / 3.0;
  // Above the signed 32-bit maximum, so it fails if it is handled as an int on the way.
  in.u = 4000000000u;
  in.l = -1;
  in.flags = {true, false, true};
  // The empty row in the middle must be written and read as a row of its own; if it were dropped,
  // {3} would move up to second place.
  in.grid = {{1, 2}, {}, {3}};
  Values out;
  std::string text = engine::Xml::Write(in);
  std::string error;
  ASSERT_TRUE(engine::Xml::Read(text, out, &error)) << error << text;
  EXPECT_EQ(out.v2, in.v2);
  EXPECT_EQ(out.v4.w, in.v4.w);
  EXPECT_EQ(out.q.x, in.q.x);
  EXPECT_EQ(out.c, in.c);
  EXPECT_EQ(out.c32, in.c32);
  EXPECT_EQ(out.d, in.d);
  EXPECT_EQ(out.u, in.u);
  EXPECT_EQ(out.l, in.l);
  EXPECT_EQ(out.flags, in.flags);
  EXPECT_EQ(out.grid, in.grid);
  // One past the largest byte: it is refused, not wrapped round to 0.
  std::string e = Fails<Values>("<Values><c32><r>256</r></c32></Values>");
  EXPECT_NE(e.find("<r>: \"256\" is not a byte (0 to 255)"), std::string::npos) << e;
}

}  // namespace
