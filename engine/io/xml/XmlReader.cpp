#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "engine/io/xml/Xml.h"

namespace engine {
namespace {

constexpr const char* kXsiNamespace = "http://www.w3.org/2001/XMLSchema-instance";
constexpr const char* kXsdNamespace = "http://www.w3.org/2001/XMLSchema";

// Well-formedness only: no document type processing (its entities are never expanded), and a text that is
// only whitespace is kept when it is an element's whole content, since such a string is a value. As a
// fragment, so that text and elements beside the root stay in the tree, where CheckForm can refuse them.
constexpr unsigned kParseFlags = pugi::parse_default | pugi::parse_ws_pcdata_single | pugi::parse_fragment;

bool IsXmlSpace(std::string_view s) { return s.find_first_not_of(" \t\r\n") == std::string_view::npos; }

const char* XmlName(const char* name, const FieldOptions& o) { return o.xmlName ? o.xmlName : name; }

void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// UTF-16 with a byte-order mark, as some editors save, becomes UTF-8 so that positions in errors are
// counted in the same text pugixml reads. Unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
  std::string out;
  out.reserve(bytes.size());
  auto unit = [&](size_t i) -> uint32_t {
    auto b0 = static_cast<unsigned char>(bytes[i]), b1 = static_cast<unsigned char>(bytes[i + 1]);
    return bigEndian ? (b0 << 8 | b1) : (b1 << 8 | b0);
  };
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    uint32_t u = unit(i);
    if (u >= 0xD800 && u < 0xDC00 && i + 3 < bytes.size()) {
      uint32_t lo = unit(i + 2);
      if (lo >= 0xDC00 && lo < 0xE000) {
        AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
        i += 2;
        continue;
      }
    }
    AppendUtf8(out, (u >= 0xD800 && u < 0xE000) ? 0xFFFD : u);
  }
  return out;
}

std::string Shorten(std::string_view s) {
  if (s.size() <= 40) return std::string(s);
  return std::string(s.substr(0, 40)) + "...";
}

}  // namespace

struct XmlReader::Impl {
  explicit Impl(XmlReader& owner) : reader(owner) {}

  struct Frame {
    pugi::xml_node node;
    bool isList = false;
    std::vector<pugi::xml_node> items;
    size_t next = 0;
  };
  // Where a value came from, for messages.
  struct Found {
    std::string text;
    pugi::xml_node element;
    const char* attribute = nullptr;
  };

  XmlReader& reader;
  std::string text;    // the UTF-8 text pugixml parsed, for line and column
  std::string parsed;  // a copy of it that pugixml parses in place, so names point back to their offsets
  pugi::xml_document doc;
  std::vector<Frame> stack;

  void Fail(pugi::xml_node where, const std::string& message) {
    if (reader.mFailed) return;
    reader.mFailed = true;
    reader.mError = Position(where) + ": " + message;
  }
  static std::string Describe(pugi::xml_node element, const char* attribute) {
    std::string s = "<" + std::string(element.name()) + ">";
    return attribute ? "attribute " + std::string(attribute) + " of " + s : s;
  }
  void Bad(const Found& f, const char* expected) {
    Fail(f.element, Describe(f.element, f.attribute) + ": \"" + Shorten(f.text) + "\" is not " + expected);
  }

  // The element that holds the next record, list or compound value: the document's root at the top, the
  // next item inside a list, the first child element of that name inside a record.
  pugi::xml_node NextElement(const char* name, const FieldOptions& o) {
    if (reader.mFailed) return {};
    if (stack.empty()) return doc.document_element();
    Frame& top = stack.back();
    if (top.isList) {
      if (name || top.next >= top.items.size()) return {};
      return top.items[top.next++];
    }
    if (!name) return {};
    return top.node.child(XmlName(name, o));
  }

  // A scalar's text: an attribute of the record, a child element's text, or the next item of a list.
  bool Take(const char* name, const FieldOptions& o, Found& f) {
    if (reader.mFailed) return false;
    if (!stack.empty() && name && o.xmlAttribute && !stack.back().isList) {
      pugi::xml_attribute a = stack.back().node.attribute(XmlName(name, o));
      if (!a) return false;
      f.text = a.value();
      f.element = stack.back().node;
      f.attribute = a.name();
      return true;
    }
    pugi::xml_node e = NextElement(name, o);
    if (!e) return false;
    f.text = TextOf(e);
    f.element = e;
    return true;
  }

  bool Push(pugi::xml_node n, bool isList, const char* itemName) {
    if (stack.size() >= kMaxDepth) {
      Fail(n, "<" + std::string(n.name()) + "> is nested more than " + std::to_string(kMaxDepth) + " deep");
      return false;
    }
    Frame f;
    f.node = n;
    f.isList = isList;
    if (isList)
      for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && (!itemName || std::strcmp(c.name(), itemName) == 0)) f.items.push_back(c);
    stack.push_back(std::move(f));
    return true;
  }

  // Reads the float children of a compound value (vectors, colours).
  template <size_t N>
  void Components(const char* name, const FieldOptions& o, const char* const (&parts)[N], float* (&&out)[N]) {
    pugi::xml_node e = NextElement(name, o);
    if (!e) return;
    for (size_t i = 0; i < N; ++i) {
      pugi::xml_node c = e.child(parts[i]);
      if (!c) continue;
      Found f{TextOf(c), c, nullptr};
      if (!Xml::ParseFloat(f.text, *out[i])) Bad(f, "a float");
    }
  }

  std::string Position(ptrdiff_t offset) const {
    if (offset < 0) return "somewhere";
    size_t end = std::min(static_cast<size_t>(offset), text.size());
    size_t line = 1, lineStart = 0;
    for (size_t i = 0; i < end; ++i)
      if (text[i] == '\n') ++line, lineStart = i + 1;
    // The byte-order mark is not a column anyone sees.
    if (line == 1 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) lineStart = std::min<size_t>(3, end);
    size_t column = 1;
    for (size_t i = lineStart; i < end; ++i)
      if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++column;
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
  }
  // An element's position is that of its '<'.
  std::string Position(pugi::xml_node n) const {
    ptrdiff_t o = n.offset_debug();
    return Position(o > 0 ? o - 1 : o);
  }
  std::string Position(pugi::xml_attribute a) const { return Position(a.name() - parsed.data()); }

  // What pugixml lets through but XML forbids: anything but one element at the top (text, a second
  // element), and an attribute given twice on one element. "" if the form is sound.
  std::string CheckForm() {
    pugi::xml_node root = doc.document_element();
    if (!root) return Position(0) + ": No document element found";
    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling()) {
      const bool isText = n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata;
      if (n == root || (isText && IsXmlSpace(n.value()))) continue;
      // Where the text shows, past the line breaks and indent that lead up to it.
      const ptrdiff_t at =
          n.offset_debug() + static_cast<ptrdiff_t>(std::string_view(n.value()).find_first_not_of(" \t\r\n"));
      if (isText && at < root.offset_debug()) return Position(at) + ": text before the root element";
      if (isText)
        return Position(at) + ": text after the root element <" + root.name() +
               ">; a document has one element at its top";
      if (n.type() == pugi::node_element)
        return Position(n) + ": <" + n.name() + "> after the root element <" + root.name() +
               ">; a document has only one";
    }

    // Every element in document order, without recursion: nesting is only limited where records are read.
    auto element = [](pugi::xml_node n) {
      while (n && n.type() != pugi::node_element) n = n.next_sibling();
      return n;
    };
    std::vector<std::string_view> names;
    for (pugi::xml_node e = root; e;) {
      if (e.first_attribute() && e.first_attribute().next_attribute()) {
        names.clear();
        for (pugi::xml_attribute a = e.first_attribute(); a; a = a.next_attribute()) names.push_back(a.name());
        std::sort(names.begin(), names.end());
        if (auto twice = std::adjacent_find(names.begin(), names.end()); twice != names.end()) {
          pugi::xml_attribute second = e.first_attribute();
          for (int seen = 0; second; second = second.next_attribute())
            if (second.name() == *twice && ++seen == 2) break;
          return Position(second) + ": attribute " + std::string(*twice) + " of <" + e.name() + "> is given twice";
        }
      }
      if (pugi::xml_node child = element(e.first_child())) {
        e = child;
        continue;
      }
      while (e != root && !element(e.next_sibling())) e = e.parent();
      e = e == root ? pugi::xml_node() : element(e.next_sibling());
    }
    return {};
  }

  static std::string TextOf(pugi::xml_node n) {
    std::string s;
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
      if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) s += c.value();
    return s;
  }

  // True if the prefix is bound to the namespace where the element stands, or is not bound at all and is
  // the conventional one (files written without the declaration still mean the usual thing).
  static bool PrefixMeans(pugi::xml_node n, std::string_view prefix, const char* uri, const char* conventional) {
    std::string attr = "xmlns:" + std::string(prefix);
    for (pugi::xml_node e = n; e; e = e.parent()) {
      if (e.type() != pugi::node_element) break;
      if (pugi::xml_attribute a = e.attribute(attr.c_str())) return std::strcmp(a.value(), uri) == 0;
    }
    return prefix == conventional;
  }

  // The value of the element's xsi:type attribute, whatever prefix the document binds the namespace to.
  static pugi::xml_attribute XsiType(pugi::xml_node n) {
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
      std::string_view name = a.name();
      size_t colon = name.find(':');
      if (colon == std::string_view::npos || name.substr(colon + 1) != "type") continue;
      std::string_view prefix = name.substr(0, colon);
      if (prefix == "xmlns") continue;
      if (PrefixMeans(n, prefix, kXsiNamespace, "xsi")) return a;
    }
    return {};
  }
};

XmlReader::XmlReader() : m(std::make_unique<Impl>(*this)) {}
XmlReader::~XmlReader() = default;

bool XmlReader::Load(std::string_view text, const char* rootName) {
  if (text.size() >= 2 && static_cast<unsigned char>(text[0]) == 0xFF && static_cast<unsigned char>(text[1]) == 0xFE)
    m->text = Utf16ToUtf8(text.substr(2), false);
  else if (text.size() >= 2 && static_cast<unsigned char>(text[0]) == 0xFE &&
           static_cast<unsigned char>(text[1]) == 0xFF)
    m->text = Utf16ToUtf8(text.substr(2), true);
  else m->text = std::string(text);
  // Blobs padded with zero bytes after the document read like the document alone.
  while (!m->text.empty() && m->text.back() == '\0') m->text.pop_back();

  m->parsed = m->text;
  pugi::xml_parse_result result =
      m->doc.load_buffer_inplace(m->parsed.data(), m->parsed.size(), kParseFlags, pugi::encoding_utf8);
  if (!result) {
    mFailed = true;
    mError = m->Position(result.offset) + ": " + result.description();
    return false;
  }
  if (std::string fault = m->CheckForm(); !fault.empty()) {
    mFailed = true;
    mError = std::move(fault);
    return false;
  }
  pugi::xml_node root = m->doc.document_element();
  if (rootName && std::strcmp(root.name(), rootName) != 0) {
    mFailed = true;
    mError = m->Position(root) + ": the root element is <" + root.name() + ">; expected <" + rootName + ">";
    return false;
  }
  return true;
}

void XmlReader::Field(const char* name, bool& v, const FieldOptions& o) {
  Impl::Found f;
  if (m->Take(name, o, f) && !Xml::ParseBool(f.text, v)) m->Bad(f, "a boolean (true or false)");
}
void XmlReader::Field(const char* name, int32_t& v, const FieldOptions& o) {
  Impl::Found f;
  if (m->Take(name, o, f) && !Xml::ParseInt32(f.text, v)) m->Bad(f, "a 32-bit integer");
}
void XmlReader::Field(const char* name, uint32_t& v, const FieldOptions& o) {
  Impl::Found f;
  if (m->Take(name, o, f) && !Xml::ParseUInt32(f.text, v)) m->Bad(f, "an unsigned 32-bit integer");
}
void XmlReader::Field(const char* name, int64_t& v, const FieldOptions& o) {
  Impl::Found f;
  if (m->Take(name, o, f) && !Xml::ParseInt64(f.text, v)) m->Bad(f, "a 64-bit integer");
}
void XmlReader::Field(const char* name, float& v, const FieldOptions& o) {
  Impl::Found f;
  if (m->Take(name, o, f) && !Xml::ParseFloat(f.text, v)) m->Bad(f, "a float");
}
void XmlReader::Field(const char* name, double& v, const FieldOptions& o) {
  Impl::Found f;
  if (m->Take(name, o, f) && !Xml::ParseDouble(f.text, v)) m->Bad(f, "a double");
}
void XmlReader::Field(const char* name, std::string& v, const FieldOptions& o) {
  Impl::Found f;
  if (m->Take(name, o, f)) v = std::move(f.text);
}
void XmlReader::OptionalField(const char* name, std::optional<std::string>& v, const FieldOptions& o) {
  Impl::Found f;
  if (m->Take(name, o, f)) v = std::move(f.text);
}

void XmlReader::EnumField(const char* name, int32_t& v, const EnumNames& names, const FieldOptions& o) {
  Impl::Found f;
  if (!m->Take(name, o, f)) return;
  std::string_view s = Xml::TrimXmlSpace(f.text);
  if (names.ValueOf(s, v)) return;
  // A member may be given by its number too, but a number that is no member is as wrong as a misspelt name.
  if (int32_t n = 0; Xml::ParseInt32(s, n) && names.NameOf(n)) {
    v = n;
    return;
  }
  std::string members;
  for (const EnumName& e : names.members) members += (members.empty() ? "" : ", ") + std::string(e.name);
  std::string expected =
      "a member of " + std::string(names.typeName ? names.typeName : "the enumeration") + " (" + members + ")";
  m->Bad(f, expected.c_str());
}

void XmlReader::AnyField(const char* name, AnyValue& v, const FieldOptions& o) {
  pugi::xml_node e = m->NextElement(name, o);
  if (!e) return;
  Impl::Found f{Impl::TextOf(e), e, nullptr};
  pugi::xml_attribute type = Impl::XsiType(e);
  if (!type) {
    v = std::move(f.text);  // an untyped value is kept as its text
    return;
  }
  std::string_view t = type.value();
  size_t colon = t.find(':');
  std::string_view local = colon == std::string_view::npos ? std::string_view() : t.substr(colon + 1);
  if (colon != std::string_view::npos && !Impl::PrefixMeans(e, t.substr(0, colon), kXsdNamespace, "xsd")) local = {};
  if (local == "int") {
    int32_t x = 0;
    if (!Xml::ParseInt32(f.text, x)) return m->Bad(f, "a 32-bit integer (xsd:int)");
    v = x;
  } else if (local == "long") {
    int64_t x = 0;
    if (!Xml::ParseInt64(f.text, x)) return m->Bad(f, "a 64-bit integer (xsd:long)");
    v = x;
  } else if (local == "float") {
    float x = 0;
    if (!Xml::ParseFloat(f.text, x)) return m->Bad(f, "a float (xsd:float)");
    v = x;
  } else if (local == "string") {
    v = std::move(f.text);
  } else {
    m->Fail(e, "<" + std::string(e.name()) + "> has xsi:type \"" + Shorten(t) +
                   "\"; a value here must be xsd:int, xsd:long, xsd:float or xsd:string");
  }
}

void XmlReader::Field(const char* name, Vector2& v, const FieldOptions& o) {
  m->Components(name, o, {"x", "y"}, {&v.x, &v.y});
}
void XmlReader::Field(const char* name, Vector3& v, const FieldOptions& o) {
  m->Components(name, o, {"x", "y", "z"}, {&v.x, &v.y, &v.z});
}
void XmlReader::Field(const char* name, Vector4& v, const FieldOptions& o) {
  m->Components(name, o, {"x", "y", "z", "w"}, {&v.x, &v.y, &v.z, &v.w});
}
void XmlReader::Field(const char* name, Quaternion& v, const FieldOptions& o) {
  m->Components(name, o, {"x", "y", "z", "w"}, {&v.x, &v.y, &v.z, &v.w});
}
void XmlReader::Field(const char* name, Color& v, const FieldOptions& o) {
  m->Components(name, o, {"r", "g", "b", "a"}, {&v.r, &v.g, &v.b, &v.a});
}
void XmlReader::Field(const char* name, Color32& v, const FieldOptions& o) {
  pugi::xml_node e = m->NextElement(name, o);
  if (!e) return;
  const char* parts[] = {"r", "g", "b", "a"};
  uint8_t* out[] = {&v.r, &v.g, &v.b, &v.a};
  for (size_t i = 0; i < 4; ++i) {
    pugi::xml_node c = e.child(parts[i]);
    if (!c) continue;
    Impl::Found f{Impl::TextOf(c), c, nullptr};
    uint32_t x = 0;
    if (!Xml::ParseUInt32(f.text, x) || x > 255) return m->Bad(f, "a byte (0 to 255)");
    *out[i] = static_cast<uint8_t>(x);
  }
}
void XmlReader::Field(const char*, RefBase&, const FieldOptions&) {}

bool XmlReader::BeginRecord(const char* name, const char* typeName, const FieldOptions& o) {
  pugi::xml_node e = m->NextElement(name, o);
  if (!e) return false;
  if (pugi::xml_attribute type = Impl::XsiType(e); type && (!typeName || std::strcmp(type.value(), typeName) != 0)) {
    m->Fail(e, "<" + std::string(e.name()) + "> has xsi:type \"" + Shorten(type.value()) + "\", but only a " +
                   (typeName ? typeName : "record of its own type") + " can stand here");
    return false;
  }
  return m->Push(e, false, nullptr);
}

bool XmlReader::BeginPolymorphicRecord(const char* name, const TypeRegistryBase& types, std::string& typeName,
                                       const FieldOptions& o) {
  pugi::xml_node e = m->NextElement(name, o);
  if (!e) return false;
  if (pugi::xml_attribute type = Impl::XsiType(e)) {
    if (!types.Knows(type.value())) {
      m->Fail(e, "<" + std::string(e.name()) + "> has xsi:type \"" + Shorten(type.value()) +
                     "\", which is not a known " + types.BaseName() + " (known: " + types.NameList() + ")");
      return false;
    }
    typeName = type.value();
  } else {
    if (!types.Knows(types.BaseName())) {
      m->Fail(e, "<" + std::string(e.name()) + "> needs an xsi:type: a " + types.BaseName() +
                     " cannot be made by itself (known: " + types.NameList() + ")");
      return false;
    }
    typeName = types.BaseName();
  }
  return m->Push(e, false, nullptr);
}

void XmlReader::EndRecord() {
  if (!m->stack.empty()) m->stack.pop_back();
}

size_t XmlReader::BeginList(const char* name, size_t, const char* elementTypeName, const FieldOptions& o) {
  pugi::xml_node e = m->NextElement(name, o);
  if (!e || !m->Push(e, true, elementTypeName)) return SIZE_MAX;
  return m->stack.back().items.size();
}

void XmlReader::EndList() {
  if (!m->stack.empty()) m->stack.pop_back();
}

}  // namespace engine
