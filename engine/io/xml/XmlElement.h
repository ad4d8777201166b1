// Plain XML documents read as a tree of elements: names, attributes and text, nothing reflected. For small
// hand-written resources such as the string table, where a value is an element's text beside an attribute.
//
//   std::string error;
//   auto root = engine::XmlElement::Parse(text, &error);
//   if (!root) { engine::Log::Warning("Strings file is not XML: " + error); return; }
//   if (const engine::XmlElement* res = root->FindFirst("resources"))
//     for (const engine::XmlElement* s : res->Children("string")) Use(s->Attribute("name"), s->text);
//
// An element's text is its text and CDATA children joined; `hasText` tells an element with no text apart
// from one whose text is empty, which the reader cannot (whitespace-only text counts as none). Comments and
// processing instructions are dropped. A document type declaration is skipped and its entities are never
// expanded; elements nested deeper than kMaxDepth fail the parse.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

struct XmlElement {
  static constexpr size_t kMaxDepth = 256;

  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;  // in document order
  std::string text;
  bool hasText = false;
  std::vector<XmlElement> children;

  // The document's root element, or nothing with "line L, column C: what is wrong" in *error.
  static std::optional<XmlElement> Parse(std::string_view text, std::string* error = nullptr);

  // The attribute's value, or null when the element has no attribute of that name.
  const std::string* Attribute(std::string_view attributeName) const;
  // Direct children of that name, in document order.
  std::vector<const XmlElement*> Children(std::string_view childName) const;
  // This element or the first descendant of that name, depth-first in document order; null when none.
  const XmlElement* FindFirst(std::string_view elementName) const;
};

}  // namespace engine
