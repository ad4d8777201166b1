/*
 * Wraps nlohmann-json so that failed parses and reads come back as an empty optional or false.
 * Both parse functions share one template that catches the library's exceptions. The typed reads
 * look the field up through one helper, check its stored type before converting, and assign the
 * result only after the last check, so a default the caller put there survives a failed read.
 */
#include "engine/io/Json.h"

#include <cmath>
#include <limits>

namespace engine {

namespace {

template <class J>
std::optional<J> Parse(std::string_view text, std::string* error) {
  try {
    return J::parse(text.begin(), text.end());
  } catch (const nlohmann::json::exception& e) {
    // Catching the library's base class covers a number too large for a double, such as 1e999, as
    // well as bad syntax.
    if (error) *error = e.what();
    return std::nullopt;
  }
}

const nlohmann::json* Member(const nlohmann::json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

template <class T>
bool ReadInteger(const nlohmann::json& object, std::string_view key, T& out) {
  const nlohmann::json* v = Member(object, key);
  if (!v) return false;
  // Unsigned is tested first because is_number_integer is true for unsigned values too, and one
  // above int64_t's maximum would turn negative in the branch below. For int32_t, 3000000000 is
  // refused here; 1.0 is stored as a float, so it passes both branches and answers false.
  if (v->is_number_unsigned()) {
    const auto u = v->get<uint64_t>();
    if (u > static_cast<uint64_t>(std::numeric_limits<T>::max())) return false;
    out = static_cast<T>(u);
    return true;
  }
  if (v->is_number_integer()) {
    const auto i = v->get<int64_t>();
    if (i < std::numeric_limits<T>::min() || i > std::numeric_limits<T>::max()) return false;
    out = static_cast<T>(i);
    return true;
  }
  return false;
}

}  // namespace

std::optional<nlohmann::json> ParseJson(std::string_view text, std::string* error) {
  return Parse<nlohmann::json>(text, error);
}

std::optional<nlohmann::ordered_json> ParseOrderedJson(std::string_view text, std::string* error) {
  return Parse<nlohmann::ordered_json>(text, error);
}

std::string DumpJson(const nlohmann::json& doc, int indent) {
  return doc.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string DumpJson(const nlohmann::ordered_json& doc, int indent) {
  return doc.dump(indent, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

bool JsonRead(const nlohmann::json& object, std::string_view key, std::string& out) {
  const nlohmann::json* v = Member(object, key);
  if (!v || !v->is_string()) return false;
  out = v->get<std::string>();
  return true;
}

bool JsonRead(const nlohmann::json& object, std::string_view key, bool& out) {
  const nlohmann::json* v = Member(object, key);
  if (!v || !v->is_boolean()) return false;
  out = v->get<bool>();
  return true;
}

bool JsonRead(const nlohmann::json& object, std::string_view key, int32_t& out) {
  return ReadInteger(object, key, out);
}

bool JsonRead(const nlohmann::json& object, std::string_view key, int64_t& out) {
  return ReadInteger(object, key, out);
}

bool JsonRead(const nlohmann::json& object, std::string_view key, double& out) {
  // is_number covers integers as well, so a field written as 3 reads as 3.0.
  const nlohmann::json* v = Member(object, key);
  if (!v || !v->is_number()) return false;
  out = v->get<double>();
  return true;
}

bool JsonRead(const nlohmann::json& object, std::string_view key, float& out) {
  double d = 0;
  if (!JsonRead(object, key, d)) return false;
  // A double beyond float's range would turn into infinity: that is not the value that was written.
  if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) return false;
  out = static_cast<float>(d);
  return true;
}

}  // namespace engine
