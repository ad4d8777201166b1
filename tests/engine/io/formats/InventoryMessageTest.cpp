/*
 * Pins down the protobuf wire bytes that InventoryMessage writes and the range of input it reads.
 * Expected bytes are built by hand with Bytes and compared as Hex text, while Ints builds messages
 * in a given order. The tests go from exact output, through round trips and an exchange with a
 * generated protobuf message that uses map fields, to unknown fields, cut files and random bytes.
 * Parse gives a message or nothing, whereas ParseFrom fills an existing object and can leave it
 * partly filled when it fails.
 */
#include <gtest/gtest.h>

#include <random>

#include "InventoryMapForm.pb.h"
#include "engine/io/InventoryMessage.h"

namespace {

using engine::InventoryMessage;

// Takes ints so that values above 0x7F and character literals can share one list; each is cut down
// to a single byte. Zero bytes are kept, as the string is grown one character at a time.
std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

// Two digits and a space for each byte, so a failed comparison prints readable text. Reading the
// characters as unsigned matters: a negative char would give an index outside kHex. 0x96 becomes
// "96 ".
std::string Hex(const std::string& s) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : s) {
    out += kHex[c >> 4];
    out += kHex[c & 15];
    out += ' ';
  }
  return out;
}

// Sets the values in list order, which is also the order Serialize writes them in.
InventoryMessage Ints(std::initializer_list<std::pair<const char*, int32_t>> entries) {
  InventoryMessage m;
  for (const auto& [k, v] : entries) m.intValues.Set(k, v);
  return m;
}

// --- Writing: the bytes of the file layout ---------------------------------------------------------------

TEST(InventoryWrite, TriCountEntryIsTheDocumentedBytes) {
  // A tag is the field number times 8 plus the wire type, so 0x12 is field 2, length-delimited.
  // The body is 13 bytes (0x0D): 2 for the key's tag and length, 8 for "TriCount" and 3 for the
  // value. 150 is 1 * 128 + 22, written low part first: 22 with the continuation bit is 0x96, then
  // 0x01.
  const std::string expected = Bytes({0x12, 0x0D, 0x0A, 0x08}) + "TriCount" + Bytes({0x10, 0x96, 0x01});
  EXPECT_EQ(Hex(Ints({{"TriCount", 150}}).Serialize()), Hex(expected));
}

TEST(InventoryWrite, ShipOwnershipEntryIsTheDocumentedBytes) {
  const std::string expected = Bytes({0x12, 0x0D, 0x0A, 0x09}) + "F2PShip_0" + Bytes({0x10, 0x01});
  EXPECT_EQ(Hex(Ints({{"F2PShip_0", 1}}).Serialize()), Hex(expected));
}

TEST(InventoryWrite, FirstStartFileListsEntriesInInsertionOrder) {
  // Entries follow each other with no count or separator. Only the key length changes the sizes:
  // 11 letters give a body of 2 + 11 + 2 = 15 (0x0F), 10 letters give 14 (0x0E).
  const std::string expected = Bytes({0x12, 0x0F, 0x0A, 0x0B}) + "gameversion" + Bytes({0x10, 0x01}) +
                               Bytes({0x12, 0x0D, 0x0A, 0x09}) + "F2PShip_0" + Bytes({0x10, 0x01}) +
                               Bytes({0x12, 0x0E, 0x0A, 0x0A}) + "F2PTrail_0" + Bytes({0x10, 0x01});
  EXPECT_EQ(Hex(Ints({{"gameversion", 1}, {"F2PShip_0", 1}, {"F2PTrail_0", 1}}).Serialize()), Hex(expected));
}

TEST(InventoryWrite, StringEntriesComeFirstThenIntegerEntries) {
  InventoryMessage m;
  // The integer is set first on purpose: the output is grouped by field number, not by the order
  // of the calls across the two maps.
  m.intValues.Set("n", 2);
  m.stringValues.Set("s", "v");
  const std::string expected = Bytes({0x0A, 0x06, 0x0A, 0x01, 's', 0x12, 0x01, 'v'}) +
                               Bytes({0x12, 0x05, 0x0A, 0x01, 'n', 0x10, 0x02});
  EXPECT_EQ(Hex(m.Serialize()), Hex(expected));
}

TEST(InventoryWrite, EmptyTextsAndZeroValuesAreLeftOut) {
  struct Case {
    const char* name;
    InventoryMessage message;
    std::string bytes;
  };
  InventoryMessage emptyString;
  // An entry with an empty value still counts as an entry. Only its value field is left out of the
  // bytes.
  emptyString.stringValues.Set("k", "");
  InventoryMessage emptyBoth;
  emptyBoth.stringValues.Set("", "");
  // Leaving out a default shortens the body but never drops the entry: with value 0 the body is 2
  // + 8 = 10 (0x0A), and with an empty key as well it is 0x12 0x00, a tag and a zero length.
  const Case cases[] = {
      {"zero value", Ints({{"TriCount", 0}}), Bytes({0x12, 0x0A, 0x0A, 0x08}) + "TriCount"},
      {"empty key", Ints({{"", 5}}), Bytes({0x12, 0x02, 0x10, 0x05})},
      {"empty key and zero", Ints({{"", 0}}), Bytes({0x12, 0x00})},
      {"empty text value", emptyString, Bytes({0x0A, 0x03, 0x0A, 0x01, 'k'})},
      {"empty string entry", emptyBoth, Bytes({0x0A, 0x00})},
      {"nothing", InventoryMessage{}, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Hex(c.message.Serialize()), Hex(c.bytes)) << c.name;
    // Reading back shows that nothing is lost by the omission, since an absent key or value is
    // filled in with its default.
    auto back = InventoryMessage::Parse(c.bytes);
    ASSERT_TRUE(back) << c.name;
    EXPECT_EQ(*back, c.message) << c.name;
  }
}

TEST(InventoryWrite, NegativeValueTakesTenByteVarint) {
  // A negative int32 is widened to 64 bits before encoding, and 64 bits in groups of 7 need ten
  // bytes. The low seven bits of -5 are 0x7B, or 0xFB with the continuation bit; the last byte,
  // 0x01, holds the top bit. The body is 10 + 11 = 21 bytes (0x15).
  const std::string expected = Bytes({0x12, 0x15, 0x0A, 0x08}) + "TriCount" +
                               Bytes({0x10, 0xFB, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01});
  const InventoryMessage m = Ints({{"TriCount", -5}});
  EXPECT_EQ(Hex(m.Serialize()), Hex(expected));
  auto back = InventoryMessage::Parse(expected);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->intValues.Get("TriCount", 0), -5);
}

// --- Round trips -------------------------------------------------------------------------------------------

TEST(InventoryRoundTrip, MessagesReadBackEqualAndInOrder) {
  std::vector<InventoryMessage> cases;
  cases.push_back({});
  cases.push_back(Ints({{"TriCount", 150}, {"F2PShip_3", 2}, {"gameversion", 1}}));
  // The limits of the type, a stored zero and an empty key together: each takes a different path
  // through the varint or default handling.
  cases.push_back(Ints({{"min", INT32_MIN}, {"max", INT32_MAX}, {"zero", 0}, {"", -1}}));
  InventoryMessage mixed;
  mixed.stringValues.Set("z-last-key-first", "\xC3\xA9t\xC3\xA9");  // UTF-8 text
  mixed.stringValues.Set("a", std::string(300, 'x'));               // a length that takes two varint bytes
  // The length 10 is given because the literal would otherwise end at the NUL, after three
  // characters.
  mixed.stringValues.Set(std::string("nul\0in key", 10), "v");
  mixed.stringValues.Set("bad utf-8", "\xff\xfe");                   // kept as it is, not rejected
  mixed.intValues.Set("b", 7);
  cases.push_back(mixed);
  InventoryMessage many;
  // Keys run from 499 down to 0, so sorted output would differ from insertion order, and every
  // third value is 0 and so is left out of its entry.
  for (int i = 0; i < 500; ++i) many.intValues.Set("F2PTrail_" + std::to_string(499 - i), i % 3);
  cases.push_back(many);

  for (size_t i = 0; i < cases.size(); ++i) {
    const std::string bytes = cases[i].Serialize();
    auto back = InventoryMessage::Parse(bytes);
    ASSERT_TRUE(back) << "case " << i;
    EXPECT_EQ(*back, cases[i]) << "case " << i;
    // Comparing the bytes again also catches a change of order or encoding, whatever message
    // equality takes into account.
    EXPECT_EQ(back->Serialize(), bytes) << "case " << i;
  }
}

// --- Reading what other writers may produce ----------------------------------------------------------------

TEST(InventoryRead, MapFieldsReadOurBytesAndWeReadTheirs) {
  InventoryMessage ours = Ints({{"TriCount", 150}, {"F2PShip_0", 1}, {"zero", 0}, {"neg", -5}});
  ours.stringValues.Set("name", "value");
  ours.stringValues.Set("", "empty key");

  // Protobuf encodes a map field as repeated entries with the key in field 1 and the value in
  // field 2, the same layout as ours, so each side can read the other.
  sunward::test::InventoryAsMaps maps;
  ASSERT_TRUE(maps.ParseFromString(ours.Serialize()));
  EXPECT_EQ(maps.int_values().size(), 4u);
  EXPECT_EQ(maps.int_values().at("TriCount"), 150);
  EXPECT_EQ(maps.int_values().at("neg"), -5);
  EXPECT_EQ(maps.int_values().at("zero"), 0);
  EXPECT_EQ(maps.string_values().at(""), "empty key");

  // Their order is a hash map's, so compare contents.
  auto back = InventoryMessage::Parse(maps.SerializeAsString());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->intValues.size(), 4u);
  // No entry holds 99 or "?", so a key lost on the way shows up as a mismatch instead of passing
  // as a default.
  for (const auto& [key, value] : ours.intValues) EXPECT_EQ(back->intValues.Get(key, 99), value) << key;
  for (const auto& [key, value] : ours.stringValues) EXPECT_EQ(back->stringValues.Get(key, "?"), value) << key;
}

TEST(InventoryRead, TopLevelFieldsInAnyOrderAndInterleaved) {
  // A string entry sits between two integer entries, so a reader that expected all strings first,
  // as our writer puts them, would fail here.
  const std::string bytes = Bytes({0x12, 0x05, 0x0A, 0x01, 'a', 0x10, 0x01}) +
                            Bytes({0x0A, 0x06, 0x0A, 0x01, 's', 0x12, 0x01, 'v'}) +
                            Bytes({0x12, 0x05, 0x0A, 0x01, 'b', 0x10, 0x02});
  auto m = InventoryMessage::Parse(bytes);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->intValues, Ints({{"a", 1}, {"b", 2}}).intValues);
  EXPECT_EQ(m->stringValues.Get("s", ""), "v");
}

// The first body is 12 bytes (0x0C): 2 for the value 7, 2 for field 3, 4 for field 4 and 4 for the
// key. Unknown fields must be stepped over by their own size, or the key after them would be
// misread.
TEST(InventoryRead, EntryFieldsInAnyOrderUnknownSkippedDefaultsFilled) {
  // value before key; an unknown varint field 3 and an unknown text field 4 inside the entry
  const std::string bytes = Bytes({0x12, 0x0C, 0x10, 0x07, 0x18, 0x01, 0x22, 0x02, 'z', 'z', 0x0A, 0x02, 'k', 'k'}) +
                            Bytes({0x12, 0x02, 0x0A, 0x00}) +  // a key field holding the empty text, no value
                            Bytes({0x0A, 0x02, 0x12, 0x00});  // a string entry with only an empty value
  auto m = InventoryMessage::Parse(bytes);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->intValues, Ints({{"kk", 7}, {"", 0}}).intValues);
  // Find tells a stored empty text from a missing entry, which Get with a default of "" could not.
  ASSERT_TRUE(m->stringValues.Find(""));
  EXPECT_EQ(*m->stringValues.Find(""), "");
}

TEST(InventoryRead, LaterEntryWithSameKeyReplacesValueInPlace) {
  // Two serialized messages joined together form one valid message. The second "a" changes the
  // value to 3 and adds no third entry.
  const std::string bytes = Ints({{"a", 1}, {"b", 2}}).Serialize() + Ints({{"a", 3}}).Serialize();
  auto m = InventoryMessage::Parse(bytes);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->intValues, Ints({{"a", 3}, {"b", 2}}).intValues);
}

TEST(InventoryRead, UnknownTopLevelFieldsAreSkippedAndNotWrittenBack) {
  const std::string known = Ints({{"TriCount", 150}}).Serialize();
  // Each wire type has its own rule for finding the end of a field: a length, the last varint
  // byte, a fixed 4 or 8 bytes, or a matching end tag. Field 2 as a varint must also be skipped,
  // as an entry is known by number and wire type together.
  const std::string unknown[] = {
      Bytes({0x1A, 0x03, 'x', 'y', 'z'}),                              // field 3, length-delimited
      Bytes({0x18, 0x96, 0x01}),                                         // field 3, varint
      Bytes({0x1D, 1, 2, 3, 4}),                                         // field 3, 32-bit
      Bytes({0x19, 1, 2, 3, 4, 5, 6, 7, 8}),                             // field 3, 64-bit
      Bytes({0x1B, 0x08, 0x01, 0x1C}),                                   // field 3, a group
      Bytes({0x10, 0x05}),                                               // field 2 with the wrong wire type
      Bytes({0xF8, 0xFF, 0xFF, 0xFF, 0x0F, 0x01}),                       // the largest field number
  };
  for (const std::string& extra : unknown) {
    // The extra field stands both before and after the known entry, so a wrong skip either damages
    // the entry or fails at the end of the input.
    auto m = InventoryMessage::Parse(extra + known + extra);
    ASSERT_TRUE(m) << Hex(extra);
    EXPECT_EQ(m->Serialize(), known) << Hex(extra);
  }
}

// --- Damage ------------------------------------------------------------------------------------------------

TEST(InventoryRead, CutInsideEntryKeepsEntriesBeforeTheCut) {
  const std::string whole = Ints({{"gameversion", 1}, {"F2PShip_0", 1}, {"TriCount", 150}}).Serialize();
  // Cut inside the third entry (its header is intact, its body is not).
  const std::string cut = whole.substr(0, whole.size() - 4);
  InventoryMessage m;
  std::string why;
  // ParseFrom reports the failure yet keeps the two complete entries, while Parse on the same
  // bytes returns nothing. Callers that want to rescue a damaged file need the first.
  EXPECT_FALSE(m.ParseFrom(cut, &why));
  EXPECT_FALSE(why.empty());
  EXPECT_EQ(m.intValues, Ints({{"gameversion", 1}, {"F2PShip_0", 1}}).intValues);
  EXPECT_FALSE(InventoryMessage::Parse(cut).has_value());
}

TEST(InventoryRead, EveryPrefixOfAFileIsHandled) {
  InventoryMessage full = Ints({{"gameversion", 1}, {"TriCount", -5}});
  full.stringValues.Set("name", "value");
  const std::string bytes = full.Serialize();
  for (size_t n = 0; n < bytes.size(); ++n) {
    InventoryMessage m;
    const bool ok = m.ParseFrom(std::string_view(bytes).substr(0, n));
    // A prefix is whole only where an entry ends; either way it holds no more than the full message.
    EXPECT_LE(m.stringValues.size() + m.intValues.size(), 3u) << n;
    // Empty input is a valid message with no entries, not an error.
    if (n == 0) {
      EXPECT_TRUE(ok);
    }
  }
}

TEST(InventoryRead, GarbageIsRejectedWithoutCrashing) {
  const std::string cases[] = {
      Bytes({0x00}),                                                  // field 0
      Bytes({0x02, 0x00}),                                            // field 0, length-delimited
      Bytes({0xFF}),                                                  // a tag cut off
      Bytes({0x12}),                                                  // an entry without its length
      Bytes({0x12, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F}),                    // a length far past the end
      Bytes({0x12, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01}),  // an endless varint
      Bytes({0x12, 0x02, 0x10, 0x80}),                                // a value cut off inside the entry
      Bytes({0x12, 0x01, 0x00}),                                      // field 0 inside an entry
      Bytes({0x0C}),                                                  // an end of group with no group
      Bytes({0x1B, 0x08, 0x01}),                                      // a group never closed
      Bytes({0x1E}),                                                  // wire type 6 does not exist
      std::string(64, '\x1B'),                                        // groups nested deeply, never closed
  };
  for (const std::string& bytes : cases) {
    InventoryMessage m;
    // Starts empty for each case, so an earlier reason cannot stand in for a missing one.
    std::string why;
    EXPECT_FALSE(m.ParseFrom(bytes, &why)) << Hex(bytes);
    EXPECT_FALSE(why.empty()) << Hex(bytes);
  }

  // A fixed seed gives the same inputs on every run, so a failure can be repeated. Lengths run
  // from 0 to 63 bytes.
  std::mt19937 rng(12345);
  for (int i = 0; i < 2000; ++i) {
    std::string bytes(rng() % 64, '\0');
    for (char& c : bytes) c = static_cast<char>(rng());
    InventoryMessage m;
    // Random bytes may happen to be valid, so either answer is accepted. What was accepted must
    // survive being written and read again, even though unknown fields are dropped on the way.
    if (m.ParseFrom(bytes)) {
      auto again = InventoryMessage::Parse(m.Serialize());
      ASSERT_TRUE(again);
      EXPECT_EQ(*again, m);
    }
  }
}

}  // namespace
