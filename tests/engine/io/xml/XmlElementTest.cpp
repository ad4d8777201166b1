/*
 * Parses small documents from string literals with XmlElement::Parse and checks the tree that
 * comes back. Lookups hand out pointers into that tree, with null for a name that is not there, so
 * the root must outlive them. A document that cannot be parsed gives an empty result and, if the
 * caller passed a string, a message with the position.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/io/xml/XmlElement.h"

using engine::XmlElement;

TEST(XmlElement_Parse, AttributesTextAndChildrenInDocumentOrder) {
  auto root = XmlElement::Parse(
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<!-- a comment -->\n"
      "<root a=\"1\" b=\"two\">\n"
      "  <string name=\"x\">Hello &amp; <![CDATA[<bye>]]></string>\n"
      "  <string name=\"empty\"></string>\n"
      "  <string name=\"blank\">   </string>\n"
      "  <other/>\n"
      "  <string name=\"y\">[BTN_ACTION] to jump</string>\n"
      "</root>");
  ASSERT_TRUE(root);
  EXPECT_EQ(root->name, "root");
  ASSERT_NE(root->Attribute("b"), nullptr);
  EXPECT_EQ(*root->Attribute("b"), "two");
  EXPECT_EQ(root->Attribute("c"), nullptr);
  EXPECT_FALSE(root->hasText) << "the whitespace between elements is not text";

  auto strings = root->Children("string");
  ASSERT_EQ(strings.size(), 4u);
  // The text is joined from two pieces, the escaped part and the CDATA section, whose markup
  // characters stay literal.
  EXPECT_EQ(strings[0]->text, "Hello & <bye>");
  EXPECT_TRUE(strings[0]->hasText);
  EXPECT_FALSE(strings[1]->hasText) << "an element without content has no text";
  EXPECT_FALSE(strings[2]->hasText) << "whitespace alone counts as no text";
  EXPECT_EQ(strings[3]->text, "[BTN_ACTION] to jump");
}

TEST(XmlElement_Parse, FindFirstIsDepthFirstAndIncludesTheElementItself) {
  auto root = XmlElement::Parse("<a><b><c id=\"1\"/></b><c id=\"2\"/></a>");
  ASSERT_TRUE(root);
  EXPECT_EQ(root->FindFirst("a"), &*root);
  ASSERT_NE(root->FindFirst("c"), nullptr);
  // The search goes down into b before it looks at b's sibling, so it meets id 1 first; going
  // level by level would have found id 2.
  EXPECT_EQ(*root->FindFirst("c")->Attribute("id"), "1");
  EXPECT_EQ(root->FindFirst("d"), nullptr);
}

TEST(XmlElement_Parse, BadDocumentsFailWithAPosition) {
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"unclosed element", "<a>\n<b></a>"},
      {"empty text", ""},
      {"no element at all", "<?xml version=\"1.0\"?>"},
      {"too deep",
       [] {
         std::string s;
         // One level more than allowed, with every tag closed, so that depth is the only thing
         // wrong with this text.
         for (size_t i = 0; i < XmlElement::kMaxDepth + 1; ++i) s += "<e>";
         for (size_t i = 0; i < XmlElement::kMaxDepth + 1; ++i) s += "</e>";
         return s;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_FALSE(XmlElement::Parse(c.text, &error));
    EXPECT_FALSE(error.empty());
  }
  std::string error;
  XmlElement::Parse("<a>\n<b></a>", &error);
  EXPECT_NE(error.find("line 2"), std::string::npos) << error;
}

TEST(XmlElement_Parse, EntitiesOfADocumentTypeAreNotExpanded) {
  auto root = XmlElement::Parse("<!DOCTYPE r [<!ENTITY big \"xxxxxxxxxxxxxxxx\">]><r><s name=\"k\">&big;</s></r>");
  // pugixml leaves an unknown entity reference as written rather than expanding it.
  ASSERT_TRUE(root);
  EXPECT_EQ(root->Children("s")[0]->text, "&big;");
}
