#include "engine/io/InventoryMessage.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/wire_format_lite.h>

#include <climits>

#include "engine/io/Inventory.pb.h"

namespace engine {

namespace {

using google::protobuf::io::CodedInputStream;
using google::protobuf::internal::WireFormatLite;

constexpr int kStringValuesField = 1;
constexpr int kIntValuesField = 2;

bool Fail(std::string* error, const CodedInputStream& in, const char* what) {
  if (error) *error = std::string(what) + " at byte " + std::to_string(in.CurrentPosition());
  return false;
}

}  // namespace

std::string InventoryMessage::Serialize() const {
  sunward::inventory::PurchaseInventory record;
  for (const auto& [key, value] : stringValues) {
    auto* e = record.add_string_values();
    e->set_key(key);
    e->set_value(value);
  }
  for (const auto& [key, value] : intValues) {
    auto* e = record.add_int_values();
    e->set_key(key);
    e->set_value(value);
  }
  // The generated serialiser writes fields by number, so all string entries come before all integer
  // entries, and inside an entry the key before the value.
  return record.SerializeAsString();
}

bool InventoryMessage::ParseFrom(std::string_view bytes, std::string* error) {
  stringValues.Clear();
  intValues.Clear();
  if (bytes.size() > static_cast<size_t>(INT_MAX)) {
    if (error) *error = "message too large (" + std::to_string(bytes.size()) + " bytes)";
    return false;
  }
  // The top level is walked by hand rather than parsed in one go, so that a file damaged half-way keeps
  // the entries before the damage: the generated parser promises nothing about a message it rejected.
  CodedInputStream in(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
  std::string payload;
  for (;;) {
    const uint32_t tag = in.ReadTag();
    if (tag == 0) {
      if (in.ConsumedEntireMessage()) return true;
      return Fail(error, in, "invalid field tag");
    }
    const int field = WireFormatLite::GetTagFieldNumber(tag);
    if (field == 0) return Fail(error, in, "invalid field tag");
    const bool delimited =
        WireFormatLite::GetTagWireType(tag) == WireFormatLite::WIRETYPE_LENGTH_DELIMITED;
    if (delimited && (field == kStringValuesField || field == kIntValuesField)) {
      int length = 0;
      if (!in.ReadVarintSizeAsInt(&length)) return Fail(error, in, "invalid entry length");
      if (!in.ReadString(&payload, length)) return Fail(error, in, "entry cut off");
      if (field == kStringValuesField) {
        sunward::inventory::StringEntry e;
        if (!e.ParseFromString(payload)) return Fail(error, in, "damaged string entry");
        stringValues.Set(e.key(), e.value());
      } else {
        sunward::inventory::IntEntry e;
        if (!e.ParseFromString(payload)) return Fail(error, in, "damaged integer entry");
        intValues.Set(e.key(), e.value());
      }
      continue;
    }
    // Fields of other numbers (or a known number with the wrong wire type, which protocol buffers treats
    // as an unknown field) are skipped and not kept.
    if (!WireFormatLite::SkipField(&in, tag)) return Fail(error, in, "damaged unknown field");
  }
}

std::optional<InventoryMessage> InventoryMessage::Parse(std::string_view bytes) {
  InventoryMessage m;
  if (!m.ParseFrom(bytes)) return std::nullopt;
  return m;
}

}  // namespace engine
