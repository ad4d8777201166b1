// JSON on nlohmann-json, for text from outside (service replies, our own account files) where a throw
// would be a crash: parsing that never throws, and typed reads that answer false on a missing field or
// the wrong type instead of throwing.
//
//   std::string why;
//   auto doc = engine::ParseJson(reply, &why);
//   if (!doc) { engine::Log::Warning("News reply is not JSON: " + why); return; }
//   std::string title;
//   engine::JsonRead(*doc, "title", title);
//
// Writing: engine::DumpJson(doc) never throws either (invalid UTF-8 in a text is replaced, not fatal).
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The document, or nothing with the parser's message (which names the byte where it went wrong).
std::optional<nlohmann::json> ParseJson(std::string_view text, std::string* error = nullptr);
std::optional<nlohmann::ordered_json> ParseOrderedJson(std::string_view text, std::string* error = nullptr);

// Compact text (indent < 0) or indented text; invalid UTF-8 becomes U+FFFD instead of throwing.
std::string DumpJson(const nlohmann::json& doc, int indent = -1);
std::string DumpJson(const nlohmann::ordered_json& doc, int indent = -1);

// Reads object[key] into out when it exists and has the right type; otherwise leaves out alone and answers
// false. Integers must be whole numbers that fit; a double accepts any number.
bool JsonRead(const nlohmann::json& object, std::string_view key, std::string& out);
bool JsonRead(const nlohmann::json& object, std::string_view key, bool& out);
bool JsonRead(const nlohmann::json& object, std::string_view key, int32_t& out);
bool JsonRead(const nlohmann::json& object, std::string_view key, int64_t& out);
bool JsonRead(const nlohmann::json& object, std::string_view key, double& out);
bool JsonRead(const nlohmann::json& object, std::string_view key, float& out);

}  // namespace engine
