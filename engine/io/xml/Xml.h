// XML files of reflected records (world files, the save document), on pugixml.
//
//   std::string text = engine::Xml::Write(world);        // root element named after WorldSaveData::kReflectName
//   WorldSaveData loaded;
//   std::string error;
//   if (!engine::Xml::Read(text, loaded, &error)) engine::Log::Error("Couldn't load ... Error: " + error);
//
// A record's Reflect says what is stored and how (FieldOptions): `xmlName` when the name in the file differs
// from the field's, `xmlAttribute` for an attribute rather than a child element, `omitIfDefault` to leave
// the field out when it equals the value a default-constructed record has. Fields are visited in the order
// the file lists them; a derived record visits its base's fields first.
//
// The writer is byte-exact: an optional UTF-8 byte-order mark, the declaration
// <?xml version="1.0" encoding="utf-8"?>, one element per line, two spaces of indent per level, line feeds,
// no line feed after the root's end tag. The root declares xmlns:xsi and xmlns:xsd, in that order. An
// element's attributes stand on its start line, before its child elements; an element with neither
// children nor text is written empty ("<name />"). A list is an element holding one element per item,
// named after the item's type (records: kReflectName; enumerations: their EnumNames type name; others:
// the XML Schema name, e.g. "float", "int", "string"). A record behind a base pointer keeps the declared
// name and carries xsi:type="<registered name>" first when it is a derived record. Absent values (null
// pointers, absent optional strings and lists, AnyValue none) are not written; an empty string is. Values:
// see XmlValues.h; enumerations by member name (a value with no name is written as its number, with an error
// line, as the reader refuses it); AnyValue as an element with xsi:type="xsd:int", "xsd:long", "xsd:float"
// or "xsd:string". Text escapes & < > and carriage returns; attributes also escape " and tab, line feed and
// carriage return; other control characters go out as character references ("&#x1;"), so every string
// reads back as it was written. Engine vectors and colours are elements with one child per component (x, y,
// z, w / r, g, b, a); references to scene objects are not stored.
//
// The reader forgives what a hand-edited file might do: attributes and elements in any order, names it does
// not know skipped, missing fields left at their record's constructor value (every record read starts as a
// default-constructed one), the byte-order mark optional, UTF-16 with a byte-order mark accepted. It fails,
// with an error that names the line and column, for a malformed document (text or a second element beside
// the root, an attribute given twice included), a root of another name, a value that does not parse as its
// field's type, an enumeration member that does not exist (by name, or by a number that is no member's), an
// xsi:type that the field's type registry does not know, and records nested more than kMaxDepth deep. A
// document type declaration is skipped and its entities are never expanded. Zero bytes padding a blob after
// the document are ignored.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/io/xml/XmlValues.h"
#include "engine/reflect/Reflect.h"

namespace engine {

struct XmlWriteOptions {
  bool byteOrderMark = true;
  const char* encoding = "utf-8";  // as the declaration names it; the bytes are UTF-8 either way
};

// Visit one value (the document's root) with it, then take Result().
class XmlWriter final : public FieldVisitor {
public:
  explicit XmlWriter(XmlWriteOptions options = {});
  std::string Result() const;

  void Field(const char* name, bool& v, const FieldOptions& o) override;
  void Field(const char* name, int32_t& v, const FieldOptions& o) override;
  void Field(const char* name, uint32_t& v, const FieldOptions& o) override;
  void Field(const char* name, int64_t& v, const FieldOptions& o) override;
  void Field(const char* name, float& v, const FieldOptions& o) override;
  void Field(const char* name, double& v, const FieldOptions& o) override;
  void Field(const char* name, std::string& v, const FieldOptions& o) override;
  void Field(const char* name, Vector2& v, const FieldOptions& o) override;
  void Field(const char* name, Vector3& v, const FieldOptions& o) override;
  void Field(const char* name, Vector4& v, const FieldOptions& o) override;
  void Field(const char* name, Quaternion& v, const FieldOptions& o) override;
  void Field(const char* name, Color& v, const FieldOptions& o) override;
  void Field(const char* name, Color32& v, const FieldOptions& o) override;
  void Field(const char* name, RefBase& v, const FieldOptions& o) override;
  bool BeginRecord(const char* name, const char* typeName, const FieldOptions& o) override;
  void EndRecord() override;
  size_t BeginList(const char* name, size_t count, const char* elementTypeName, const FieldOptions& o) override;
  void EndList() override;
  void EnumField(const char* name, int32_t& v, const EnumNames& names, const FieldOptions& o) override;
  void OptionalField(const char* name, std::optional<std::string>& v, const FieldOptions& o) override;
  void AnyField(const char* name, AnyValue& v, const FieldOptions& o) override;
  bool BeginPolymorphicRecord(const char* name, const TypeRegistryBase& types, std::string& typeName,
                              const FieldOptions& o) override;
  bool WantsDefaults() const override { return true; }
  void BeginDefaults() override { mInDefaults = true; }
  void EndDefaults() override { mInDefaults = false; }

private:
  struct Node {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<Node> children;
    std::string text;
  };
  using DefaultValue =
      std::variant<bool, int32_t, uint32_t, int64_t, float, double, std::string, std::optional<std::string>, AnyValue>;
  struct Frame {
    Node* node;
    bool isList;
    const char* itemTypeName;
    std::vector<std::pair<const char*, DefaultValue>> defaults;
  };

  template <class V>
  bool Skip(const char* name, const FieldOptions& o, const V& v);
  void Put(const char* name, const FieldOptions& o, const char* itemName, std::string text);
  Node* AddElement(const char* name, const FieldOptions& o, const char* itemName);
  void Components(const char* name, const FieldOptions& o, const char* typeName,
                  std::initializer_list<std::pair<const char*, std::string>> parts);
  void Emit(const Node& n, int depth, std::string& out) const;

  XmlWriteOptions mOptions;
  std::unique_ptr<Node> mRoot;
  std::vector<Frame> mStack;
  bool mInDefaults = false;
};

// Load() a document, then visit the root value with it; Failed() and Error() tell how it went.
class XmlReader final : public FieldVisitor {
public:
  static constexpr size_t kMaxDepth = 256;

  XmlReader();
  ~XmlReader() override;
  XmlReader(const XmlReader&) = delete;
  XmlReader& operator=(const XmlReader&) = delete;

  // Parses the text. False (with Error() set) if it is not well-formed XML or, when rootName is given, its
  // root element has another name.
  bool Load(std::string_view text, const char* rootName);
  bool Failed() const { return mFailed; }
  // "line L, column C: what is wrong", for the first fault found.
  const std::string& Error() const { return mError; }

  bool IsReading() const override { return true; }
  bool ReadsIntoFreshRecords() const override { return true; }
  void Field(const char* name, bool& v, const FieldOptions& o) override;
  void Field(const char* name, int32_t& v, const FieldOptions& o) override;
  void Field(const char* name, uint32_t& v, const FieldOptions& o) override;
  void Field(const char* name, int64_t& v, const FieldOptions& o) override;
  void Field(const char* name, float& v, const FieldOptions& o) override;
  void Field(const char* name, double& v, const FieldOptions& o) override;
  void Field(const char* name, std::string& v, const FieldOptions& o) override;
  void Field(const char* name, Vector2& v, const FieldOptions& o) override;
  void Field(const char* name, Vector3& v, const FieldOptions& o) override;
  void Field(const char* name, Vector4& v, const FieldOptions& o) override;
  void Field(const char* name, Quaternion& v, const FieldOptions& o) override;
  void Field(const char* name, Color& v, const FieldOptions& o) override;
  void Field(const char* name, Color32& v, const FieldOptions& o) override;
  void Field(const char* name, RefBase& v, const FieldOptions& o) override;
  bool BeginRecord(const char* name, const char* typeName, const FieldOptions& o) override;
  void EndRecord() override;
  size_t BeginList(const char* name, size_t count, const char* elementTypeName, const FieldOptions& o) override;
  void EndList() override;
  void EnumField(const char* name, int32_t& v, const EnumNames& names, const FieldOptions& o) override;
  void OptionalField(const char* name, std::optional<std::string>& v, const FieldOptions& o) override;
  void AnyField(const char* name, AnyValue& v, const FieldOptions& o) override;
  bool BeginPolymorphicRecord(const char* name, const TypeRegistryBase& types, std::string& typeName,
                              const FieldOptions& o) override;

private:
  struct Impl;
  std::unique_ptr<Impl> m;
  bool mFailed = false;
  std::string mError;
};

namespace Xml {

// The document for one value: a record, or a list (then give rootName, e.g. "ArrayOfSaveKeyValue").
template <class T>
std::string Write(const T& value, const char* rootName = ReflectTypeName<T>(), const XmlWriteOptions& options = {}) {
  XmlWriter writer(options);
  // Writers only read the fields they visit; Reflect is non-const because readers share it.
  Visit(writer, rootName ? rootName : "Document", const_cast<T&>(value));
  return writer.Result();
}

// Reads a document into `out`. On failure `out` is untouched and `error` (if given) says what and where.
template <class T>
bool Read(std::string_view text, T& out, std::string* error = nullptr, const char* rootName = ReflectTypeName<T>()) {
  XmlReader reader;
  if (reader.Load(text, rootName)) {
    T value{};
    Visit(reader, rootName, value);
    if (!reader.Failed()) {
      out = std::move(value);
      return true;
    }
  }
  if (error) *error = reader.Error();
  return false;
}

}  // namespace Xml
}  // namespace engine
