/*
 * Builds an XML document as a tree of nodes in memory and turns it into text when Result is
 * called. The top of mStack is the open record or list, and fields become its attributes or child
 * elements; each successful Begin call pushes an entry that the matching End call pops. While
 * mInDefaults is set, nothing is added to the tree: scalar, enum and variant fields only record
 * their values in the open entry, and later writes of the same fields are compared with them.
 * Escaping happens on output, so nodes hold raw text.
 */
#include <cstring>

#include "engine/io/Log.h"
#include "engine/io/xml/Xml.h"

namespace engine {
namespace {

// The root declares both prefixes. No element uses xsd, but attribute values such as
// xsi:type="xsd:int" do, and a reader needs the binding to resolve them.
constexpr const char* kXsiNamespace = "http://www.w3.org/2001/XMLSchema-instance";
constexpr const char* kXsdNamespace = "http://www.w3.org/2001/XMLSchema";

const char* XmlName(const char* name, const FieldOptions& o) { return o.xmlName ? o.xmlName : name; }

// Leaves out a leading zero digit: a tab becomes "&#x9;", a carriage return "&#xD;" and 31
// "&#x1F;".
void AppendCharRef(std::string& out, unsigned char c) {
  static const char* hex = "0123456789ABCDEF";
  out += "&#x";
  if (c >= 16) out += hex[c >> 4];
  out += hex[c & 15];
  out += ';';
}

// Carriage returns would become line feeds on reading and other control characters cannot stand as
// themselves, so they go out as character references; in attributes tab and line feed too, which reading
// would otherwise turn into spaces.
void AppendEscaped(std::string& out, const std::string& s, bool attribute) {
  for (char ch : s) {
    unsigned char c = static_cast<unsigned char>(ch);
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"':
        if (attribute) out += "&quot;";
        else out += ch;
        break;
      case '\n':
      case '\t':
        if (attribute) AppendCharRef(out, c);
        else out += ch;
        break;
      default:
        // The comparison needs the unsigned value: where char is signed, the bytes of multi-byte
        // UTF-8 characters are negative and would be taken for control characters.
        if (c < 0x20) AppendCharRef(out, c);
        else out += ch;
    }
  }
}

// True only if the stored alternative has exactly type V and an equal value. A NaN equals nothing,
// so such a field is still written, while -0 counts as equal to a default of 0.
template <class V, class Alt>
bool Holds(const Alt& stored, const V& v) {
  const V* d = std::get_if<V>(&stored);
  return d && *d == v;
}

}  // namespace

XmlWriter::XmlWriter(XmlWriteOptions options) : mOptions(options) {}

// Returns true when the caller must write nothing. In the defaults pass that is the answer for
// every field, after noting the value if omitIfDefault asks for it; otherwise it is true only for
// a field equal to its noted default. List items have no name and are therefore not omitted.
template <class V>
bool XmlWriter::Skip(const char* name, const FieldOptions& o, const V& v) {
  if (mInDefaults) {
    if (o.omitIfDefault && name && !mStack.empty()) mStack.back().defaults.emplace_back(name, DefaultValue(v));
    return true;
  }
  if (!o.omitIfDefault || !name || mStack.empty()) return false;
  // Defaults are keyed by the field name passed in, not by xmlName, and compared by content. The
  // first match decides; a field without a noted default is written.
  for (const auto& [n, d] : mStack.back().defaults)
    if (std::strcmp(n, name) == 0) return Holds(d, v);
  return false;
}

// Returns the new element, or null if the document already has a closed root. The pointer stays
// good while it is on mStack, because new elements then go beneath it and its parent's children do
// not grow.
XmlWriter::Node* XmlWriter::AddElement(const char* name, const FieldOptions& o, const char* itemName) {
  const char* elementName = name ? XmlName(name, o) : itemName;
  if (mStack.empty()) {
    if (mRoot) return nullptr;  // one root per document
    mRoot = std::make_unique<Node>();
    mRoot->name = elementName;
    mRoot->attributes.emplace_back("xmlns:xsi", kXsiNamespace);
    mRoot->attributes.emplace_back("xmlns:xsd", kXsdNamespace);
    return mRoot.get();
  }
  Node& parent = *mStack.back().node;
  parent.children.emplace_back();
  parent.children.back().name = elementName;
  return &parent.children.back();
}

// xmlAttribute takes effect only for a named field inside an open element. List items and a value
// that is itself the root become elements, since they have no element to carry the attribute.
void XmlWriter::Put(const char* name, const FieldOptions& o, const char* itemName, std::string text) {
  if (name && o.xmlAttribute && !mStack.empty()) {
    mStack.back().node->attributes.emplace_back(XmlName(name, o), std::move(text));
    return;
  }
  if (Node* n = AddElement(name, o, itemName)) n->text = std::move(text);
}

// In the scalar overloads the literal is the XML Schema type name, used as the element name when
// the value is an unnamed list item.
void XmlWriter::Field(const char* name, bool& v, const FieldOptions& o) {
  if (!Skip(name, o, v)) Put(name, o, "boolean", Xml::FormatBool(v));
}
void XmlWriter::Field(const char* name, int32_t& v, const FieldOptions& o) {
  if (!Skip(name, o, v)) Put(name, o, "int", std::to_string(v));
}
void XmlWriter::Field(const char* name, uint32_t& v, const FieldOptions& o) {
  if (!Skip(name, o, v)) Put(name, o, "unsignedInt", std::to_string(v));
}
void XmlWriter::Field(const char* name, int64_t& v, const FieldOptions& o) {
  if (!Skip(name, o, v)) Put(name, o, "long", std::to_string(v));
}
void XmlWriter::Field(const char* name, float& v, const FieldOptions& o) {
  if (!Skip(name, o, v)) Put(name, o, "float", Xml::FormatFloat(v));
}
void XmlWriter::Field(const char* name, double& v, const FieldOptions& o) {
  if (!Skip(name, o, v)) Put(name, o, "double", Xml::FormatDouble(v));
}
void XmlWriter::Field(const char* name, std::string& v, const FieldOptions& o) {
  if (!Skip(name, o, v)) Put(name, o, "string", v);
}
// Skip runs before the test for a value so that the defaults pass can note an empty optional too.
// No value writes no element, whereas an empty string writes an empty one, so the two stay
// distinct.
void XmlWriter::OptionalField(const char* name, std::optional<std::string>& v, const FieldOptions& o) {
  if (Skip(name, o, v) || !v) return;
  Put(name, o, "string", *v);
}
void XmlWriter::EnumField(const char* name, int32_t& v, const EnumNames& names, const FieldOptions& o) {
  if (Skip(name, o, v)) return;
  const char* member = names.NameOf(v);
  // A value without a member name still goes out, as its number, so the record is not lost; but it can't
  // be read back, and only code can have put it there.
  if (!member)
    Log::Error(std::string(name ? XmlName(name, o) : "A list item") + " holds " + std::to_string(v) +
               ", which is no member of " + (names.typeName ? names.typeName : "its enumeration") +
               "; the file written will not read back");
  Put(name, o, names.typeName ? names.typeName : "int", member ? std::string(member) : std::to_string(v));
}

// Written as an element even if xmlAttribute is set, because the value's type has to travel with
// it in an xsi:type attribute. An int32_t 5 in field "v" gives <v xsi:type="xsd:int">5</v>.
void XmlWriter::AnyField(const char* name, AnyValue& v, const FieldOptions& o) {
  if (Skip(name, o, v) || std::holds_alternative<std::monostate>(v)) return;
  Node* n = AddElement(name, o, "anyType");
  if (!n) return;
  std::visit(
      [n](auto& x) {
        using X = std::decay_t<decltype(x)>;
        // The visitor is compiled for monostate as well, which matches no branch; that case has
        // already returned above.
        if constexpr (std::is_same_v<X, int32_t>) {
          n->attributes.emplace_back("xsi:type", "xsd:int");
          n->text = std::to_string(x);
        } else if constexpr (std::is_same_v<X, int64_t>) {
          n->attributes.emplace_back("xsi:type", "xsd:long");
          n->text = std::to_string(x);
        } else if constexpr (std::is_same_v<X, float>) {
          n->attributes.emplace_back("xsi:type", "xsd:float");
          n->text = Xml::FormatFloat(x);
        } else if constexpr (std::is_same_v<X, std::string>) {
          n->attributes.emplace_back("xsi:type", "xsd:string");
          n->text = x;
        }
      },
      v);
}

// Writes a small fixed struct as one element with a child for each part. It does not go through
// Skip, so omitIfDefault and xmlAttribute have no effect on vectors, quaternions and colours.
void XmlWriter::Components(const char* name, const FieldOptions& o, const char* typeName,
                           std::initializer_list<std::pair<const char*, std::string>> parts) {
  if (mInDefaults) return;
  Node* n = AddElement(name, o, typeName);
  if (!n) return;
  for (const auto& [part, text] : parts) {
    n->children.emplace_back();
    n->children.back().name = part;
    n->children.back().text = text;
  }
}

void XmlWriter::Field(const char* name, Vector2& v, const FieldOptions& o) {
  Components(name, o, "Vector2", {{"x", Xml::FormatFloat(v.x)}, {"y", Xml::FormatFloat(v.y)}});
}
void XmlWriter::Field(const char* name, Vector3& v, const FieldOptions& o) {
  Components(name, o, "Vector3",
             {{"x", Xml::FormatFloat(v.x)}, {"y", Xml::FormatFloat(v.y)}, {"z", Xml::FormatFloat(v.z)}});
}
void XmlWriter::Field(const char* name, Vector4& v, const FieldOptions& o) {
  Components(name, o, "Vector4",
             {{"x", Xml::FormatFloat(v.x)},
              {"y", Xml::FormatFloat(v.y)},
              {"z", Xml::FormatFloat(v.z)},
              {"w", Xml::FormatFloat(v.w)}});
}
void XmlWriter::Field(const char* name, Quaternion& v, const FieldOptions& o) {
  Components(name, o, "Quaternion",
             {{"x", Xml::FormatFloat(v.x)},
              {"y", Xml::FormatFloat(v.y)},
              {"z", Xml::FormatFloat(v.z)},
              {"w", Xml::FormatFloat(v.w)}});
}
void XmlWriter::Field(const char* name, Color& v, const FieldOptions& o) {
  Components(name, o, "Color",
             {{"r", Xml::FormatFloat(v.r)},
              {"g", Xml::FormatFloat(v.g)},
              {"b", Xml::FormatFloat(v.b)},
              {"a", Xml::FormatFloat(v.a)}});
}
void XmlWriter::Field(const char* name, Color32& v, const FieldOptions& o) {
  // to_string promotes the bytes to int, so 255 goes out as "255" and not as a character.
  Components(
      name, o, "Color32",
      {{"r", std::to_string(v.r)}, {"g", std::to_string(v.g)}, {"b", std::to_string(v.b)}, {"a", std::to_string(v.a)}});
}
// Scene references mean nothing outside the running scene.
void XmlWriter::Field(const char*, RefBase&, const FieldOptions&) {}

// True means an entry was pushed and EndRecord must follow. After false nothing was pushed, and
// calling EndRecord would close the enclosing record instead.
bool XmlWriter::BeginRecord(const char* name, const char* typeName, const FieldOptions& o) {
  if (mInDefaults) return false;
  // An unnamed record takes its own type name, then the one its list was opened with, then "Item".
  const char* itemName =
      typeName ? typeName : (!mStack.empty() && mStack.back().itemTypeName ? mStack.back().itemTypeName : "Item");
  Node* n = AddElement(name, o, itemName);
  if (!n) return false;
  mStack.push_back({n, false, nullptr, {}});
  return true;
}

// The element is named after the field or the base type, and a derived type shows only in
// xsi:type. A record of the base type itself gets no such attribute. The return value obliges the
// caller as in BeginRecord.
bool XmlWriter::BeginPolymorphicRecord(const char* name, const TypeRegistryBase& types, std::string& typeName,
                                       const FieldOptions& o) {
  if (mInDefaults) return false;
  Node* n = AddElement(name, o, types.BaseName());
  if (!n) return false;
  if (typeName.empty()) {
    // A programming slip (a derived record nobody registered): keep what the base knows of it.
    Log::Error(std::string("XML writer: a record under <") + n->name + "> is of a type never registered for " +
               types.BaseName() + "; it is written without xsi:type and reads back as a " + types.BaseName());
  } else if (typeName != types.BaseName()) {
    n->attributes.emplace_back("xsi:type", typeName);
  }
  mStack.push_back({n, false, nullptr, {}});
  return true;
}

// Closing the root record empties the stack but keeps mRoot, so a further top-level element is
// refused.
void XmlWriter::EndRecord() {
  if (!mStack.empty()) mStack.pop_back();
}

// Returns SIZE_MAX when nothing was opened and EndList must not be called. A count of 0 is
// different: the list is open, needs EndList, and is written as an empty element.
size_t XmlWriter::BeginList(const char* name, size_t count, const char* elementTypeName, const FieldOptions& o) {
  if (mInDefaults) return SIZE_MAX;
  // Names a list that is itself an unnamed item: elements of type "Vector3" give "ArrayOfVector3".
  std::string nested = std::string("ArrayOf") + (elementTypeName ? elementTypeName : "AnyType");
  Node* n = AddElement(name, o, nested.c_str());
  if (!n) return SIZE_MAX;
  mStack.push_back({n, true, elementTypeName, {}});
  return count;
}

void XmlWriter::EndList() {
  if (!mStack.empty()) mStack.pop_back();
}

// Writes the node and everything below it, indenting two spaces per level. Element and attribute
// names go out unescaped, so they must already be valid XML names.
void XmlWriter::Emit(const Node& n, int depth, std::string& out) const {
  out.append(static_cast<size_t>(depth) * 2, ' ');
  out += '<';
  out += n.name;
  for (const auto& [key, value] : n.attributes) {
    out += ' ';
    out += key;
    out += "=\"";
    AppendEscaped(out, value, true);
    out += '"';
  }
  // Text and children exclude each other: a node with children has its text left out. Text is
  // written tight against its tags, since added line breaks would become part of the value.
  if (n.children.empty()) {
    if (n.text.empty()) {
      out += " />";
      return;
    }
    out += '>';
    AppendEscaped(out, n.text, false);
  } else {
    out += '>';
    for (const Node& c : n.children) {
      out += '\n';
      Emit(c, depth + 1, out);
    }
    out += '\n';
    out.append(static_cast<size_t>(depth) * 2, ' ');
  }
  out += "</";
  out += n.name;
  out += '>';
}

// Leaves the tree unchanged, so it can be called repeatedly. Without a root the result is the
// declaration alone.
std::string XmlWriter::Result() const {
  std::string out;
  // The mark has to come before the declaration, which XML allows nothing else to precede.
  if (mOptions.byteOrderMark) out += "\xEF\xBB\xBF";
  out += "<?xml version=\"1.0\" encoding=\"";
  // Only the label changes with this option; the strings' bytes go out as they are held.
  out += mOptions.encoding ? mOptions.encoding : "utf-8";
  out += "\"?>";
  if (mRoot) {
    out += '\n';
    Emit(*mRoot, 0, out);
  }
  return out;
}

}  // namespace engine
