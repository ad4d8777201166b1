/*
 * Turns XML text into a tree of XmlElement values and searches it. Parse has pugixml build a
 * temporary document, then Convert copies names, attributes and text out of it, so the result
 * outlives that document. The lookups return pointers into the tree, which must stay alive and
 * unmodified while they are used.
 */
#include "engine/io/xml/XmlElement.h"

#include <pugixml.hpp>

namespace engine {
namespace {

std::string Position(std::string_view text, ptrdiff_t offset) {
  size_t line = 1, column = 1;
  for (ptrdiff_t i = 0; i < offset && static_cast<size_t>(i) < text.size(); ++i) {
    if (text[static_cast<size_t>(i)] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// False when the tree is deeper than kMaxDepth. Iterates siblings, recurses into children only.
bool Convert(const pugi::xml_node& node, XmlElement& out, size_t depth) {
  // The root counts as depth 1, so 256 levels pass and the 257th fails; this also bounds the
  // recursion here.
  if (depth > XmlElement::kMaxDepth) return false;
  out.name = node.name();
  for (const pugi::xml_attribute& a : node.attributes()) out.attributes.emplace_back(a.name(), a.value());
  for (const pugi::xml_node& child : node.children()) {
    switch (child.type()) {
      case pugi::node_pcdata:
      case pugi::node_cdata:
        // Text on both sides of a child is joined: "a<b/>c" gives "ac", and the child's place
        // between them is lost.
        out.text += child.value();
        out.hasText = true;
        break;
      case pugi::node_element:
        out.children.emplace_back();
        // The reference to back() holds during the call, since the recursion grows only the
        // child's own vectors.
        if (!Convert(child, out.children.back(), depth + 1)) return false;
        break;
      default: break;
    }
  }
  return true;
}

}  // namespace

std::optional<XmlElement> XmlElement::Parse(std::string_view text, std::string* error) {
  pugi::xml_document doc;
  // parse_default drops whitespace-only text, keeps CDATA and skips the document type declaration.
  pugi::xml_parse_result result = doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_auto);
  if (!result) {
    if (error) *error = Position(text, result.offset) + ": " + result.description();
    return std::nullopt;
  }
  pugi::xml_node root = doc.document_element();
  if (!root) {
    if (error) *error = "line 1, column 1: no root element";
    return std::nullopt;
  }
  XmlElement out;
  if (!Convert(root, out, 1)) {
    if (error) *error = "elements nested more than " + std::to_string(kMaxDepth) + " deep";
    return std::nullopt;
  }
  return out;
}

const std::string* XmlElement::Attribute(std::string_view attributeName) const {
  // The first match wins if a name is repeated.
  for (const auto& [k, v] : attributes)
    if (k == attributeName) return &v;
  return nullptr;
}

std::vector<const XmlElement*> XmlElement::Children(std::string_view childName) const {
  std::vector<const XmlElement*> out;
  for (const XmlElement& c : children)
    if (c.name == childName) out.push_back(&c);
  return out;
}

const XmlElement* XmlElement::FindFirst(std::string_view elementName) const {
  if (name == elementName) return this;
  for (const XmlElement& c : children)
    if (const XmlElement* found = c.FindFirst(elementName)) return found;
  return nullptr;
}

}  // namespace engine
