/*
 * Moves fields between JSON and C++ values, one visitor for reading and one for writing. Both keep
 * a stack of open records and lists, and each field goes to the innermost one. The reader leaves a
 * value untouched when its key is missing or its JSON has the wrong type; the latter is also
 * logged and counted. The writer builds each nested container apart and attaches it to its parent
 * when it is closed.
 */
#include "engine/scene/JsonFields.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "engine/io/Log.h"
#include "engine/scene/Object.h"

namespace engine {

using nlohmann::json;

JsonFieldReader::JsonFieldReader(const json& object, std::string context, RefHandler onRef)
    : mContext(std::move(context)), mOnRef(std::move(onRef)) {
  // The frame holds a pointer to the caller's JSON, so that object must outlive the reader.
  mStack.push_back({&object, ""});
}

// Finds the JSON for the next field and builds its path for warnings, such as "path.points[2]".
// Inside a list the name is ignored and elements are handed out in order. Null means absent, which
// callers accept silently.
const json* JsonFieldReader::Take(const char* name, std::string& fieldPath) {
  Frame& f = mStack.back();
  if (f.isList) {
    fieldPath = f.path + "[" + std::to_string(f.next) + "]";
    if (!f.node->is_array() || f.next >= f.node->size()) return nullptr;
    return &(*f.node)[f.next++];
  }
  fieldPath = f.path.empty() ? std::string(name ? name : "") : f.path + "." + (name ? name : "");
  if (!name || !f.node->is_object()) return nullptr;
  auto it = f.node->find(name);
  if (it == f.node->end()) return nullptr;
  // Marked before the caller checks the type, so a mistyped field gets one warning and is not
  // reported again as unknown.
  f.used.insert(name);
  return &*it;
}

void JsonFieldReader::Bad(const std::string& fieldPath, const char* expected) {
  ++mErrors;
  Log::Warning(mContext + ": field '" + fieldPath + "': expected " + expected + "; keeping the default.");
}

// Accepts minCount to N numbers. Entries beyond the array's length keep what the caller put there,
// and a failure may leave out half written, so callers pass a temporary.
template <size_t N>
bool JsonFieldReader::Floats(const json& j, float (&out)[N], size_t minCount) {
  if (!j.is_array() || j.size() < minCount || j.size() > N) return false;
  for (size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) return false;
    out[i] = j[i].get<float>();
  }
  return true;
}

void JsonFieldReader::Field(const char* name, bool& v, const FieldOptions&) {
  std::string p;
  if (const json* j = Take(name, p)) {
    if (j->is_boolean()) v = j->get<bool>();
    else Bad(p, "true or false");
  }
}

namespace {
// Also accepts floats with a whole value: 3.0 gives 3, while 3.5 is refused.
bool IntegerValue(const json& j, int64_t& out) {
  if (j.is_number_integer()) {
    out = j.get<int64_t>();
    return true;
  }
  if (j.is_number_float()) {
    double d = j.get<double>();
    // The bound lies just under 2^63 (about 9.223e18), so the cast cannot overflow; NaN fails the
    // first test and infinity the second.
    if (std::floor(d) == d && std::fabs(d) < 9.2e18) {
      out = static_cast<int64_t>(d);
      return true;
    }
  }
  return false;
}
}  // namespace

void JsonFieldReader::Field(const char* name, int32_t& v, const FieldOptions&) {
  std::string p;
  if (const json* j = Take(name, p)) {
    int64_t i;
    // The range is tested on the 64-bit value before narrowing; i is set only when IntegerValue
    // succeeds, so that call must come first.
    if (IntegerValue(*j, i) && i >= INT32_MIN && i <= INT32_MAX) v = static_cast<int32_t>(i);
    else Bad(p, "a 32-bit integer");
  }
}

void JsonFieldReader::Field(const char* name, uint32_t& v, const FieldOptions&) {
  std::string p;
  if (const json* j = Take(name, p)) {
    int64_t i;
    if (IntegerValue(*j, i) && i >= 0 && i <= UINT32_MAX) v = static_cast<uint32_t>(i);
    else Bad(p, "an unsigned 32-bit integer");
  }
}

void JsonFieldReader::Field(const char* name, int64_t& v, const FieldOptions&) {
  std::string p;
  if (const json* j = Take(name, p)) {
    int64_t i;
    if (IntegerValue(*j, i)) v = i;
    else Bad(p, "an integer");
  }
}

void JsonFieldReader::Field(const char* name, float& v, const FieldOptions&) {
  std::string p;
  if (const json* j = Take(name, p)) {
    if (j->is_number()) v = j->get<float>();
    else Bad(p, "a number");
  }
}

void JsonFieldReader::Field(const char* name, double& v, const FieldOptions&) {
  std::string p;
  if (const json* j = Take(name, p)) {
    if (j->is_number()) v = j->get<double>();
    else Bad(p, "a number");
  }
}

void JsonFieldReader::Field(const char* name, std::string& v, const FieldOptions&) {
  std::string p;
  if (const json* j = Take(name, p)) {
    if (j->is_string()) v = j->get<std::string>();
    else Bad(p, "a string");
  }
}

void JsonFieldReader::Field(const char* name, Vector2& v, const FieldOptions&) {
  std::string p;
  if (const json* j = Take(name, p)) {
    float f[2];
    if (Floats(*j, f, 2)) v = {f[0], f[1]};
    else Bad(p, "[x, y]");
  }
}

void JsonFieldReader::Field(const char* name, Vector3& v, const FieldOptions&) {
  std::string p;
  if (const json* j = Take(name, p)) {
    float f[3];
    if (Floats(*j, f, 3)) v = {f[0], f[1], f[2]};
    else Bad(p, "[x, y, z]");
  }
}

void JsonFieldReader::Field(const char* name, Vector4& v, const FieldOptions&) {
  std::string p;
  if (const json* j = Take(name, p)) {
    float f[4];
    if (Floats(*j, f, 4)) v = {f[0], f[1], f[2], f[3]};
    else Bad(p, "[x, y, z, w]");
  }
}

void JsonFieldReader::Field(const char* name, Quaternion& v, const FieldOptions&) {
  std::string p;
  if (const json* j = Take(name, p)) {
    float f[4] = {0, 0, 0, 0};
    // Three numbers are Euler angles, four are a quaternion, normalized because hand-written
    // components rarely have unit length.
    if (Floats(*j, f, 3)) v = j->size() == 3 ? Quaternion::Euler(f[0], f[1], f[2]) : Quaternion(f[0], f[1], f[2], f[3]).normalized();
    else Bad(p, "Euler angles [x, y, z] or a quaternion [x, y, z, w]");
  }
}

namespace {
// Takes "#RRGGBB" or "#RRGGBBAA". For example "#FF8000" gives 1, 128/255 (about 0.502), 0 and
// alpha 1.
bool ParseHexColor(const std::string& s, Color& out) {
  if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
  // Checked up front because strtol would accept signs and spaces and stop quietly at a bad digit.
  for (size_t i = 1; i < s.size(); ++i)
    if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
  auto byte = [&](size_t at) { return static_cast<float>(std::strtol(s.substr(at, 2).c_str(), nullptr, 16)) / 255.0f; };
  out = {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
  return true;
}
}  // namespace

void JsonFieldReader::Field(const char* name, Color& v, const FieldOptions&) {
  std::string p;
  if (const json* j = Take(name, p)) {
    // Alpha stays 1 when only three numbers are given.
    float f[4] = {0, 0, 0, 1};
    Color c;
    if (j->is_string() && ParseHexColor(j->get<std::string>(), c)) v = c;
    else if (Floats(*j, f, 3)) v = {f[0], f[1], f[2], f[3]};
    else Bad(p, "[r, g, b(, a)] or \"#RRGGBB(AA)\"");
  }
}

void JsonFieldReader::Field(const char* name, Color32& v, const FieldOptions&) {
  std::string p;
  if (const json* j = Take(name, p)) {
    bool ok = j->is_array() && (j->size() == 3 || j->size() == 4);
    // Filled apart from v, so one bad channel leaves the whole colour as it was; alpha defaults to
    // 255.
    uint8_t b[4] = {0, 0, 0, 255};
    for (size_t i = 0; ok && i < j->size(); ++i) {
      int64_t x;
      ok = IntegerValue((*j)[i], x) && x >= 0 && x <= 255;
      if (ok) b[i] = static_cast<uint8_t>(x);
    }
    if (ok) v = {b[0], b[1], b[2], b[3]};
    else Bad(p, "[r, g, b(, a)] of 0..255");
  }
}

// Null or empty text clears the reference, unlike a missing key, which keeps it. Text starting
// with '@' is passed to the handler together with the field's path; v is not set here.
void JsonFieldReader::Field(const char* name, RefBase& v, const FieldOptions&) {
  std::string p;
  if (const json* j = Take(name, p)) {
    if (j->is_null()) {
      v.Reset();
    } else if (j->is_string()) {
      std::string text = j->get<std::string>();
      if (text.empty()) v.Reset();
      else if (text[0] != '@') Bad(p, "a reference \"@id\" or \"@id:Type\"");
      else if (mOnRef) mOnRef(v, text, p);
    } else {
      Bad(p, "a reference \"@id\" or \"@id:Type\"");
    }
  }
}

// False means no frame was pushed, so EndRecord may follow only a true result; it pops whatever is
// on top.
bool JsonFieldReader::BeginRecord(const char* name, const char*, const FieldOptions&) {
  std::string p;
  const json* j = Take(name, p);
  if (!j) return false;
  if (!j->is_object()) {
    Bad(p, "an object");
    return false;
  }
  mStack.push_back({j, p});
  return true;
}

void JsonFieldReader::EndRecord() {
  ReportUnused(mStack.back(), {});
  mStack.pop_back();
}

// SIZE_MAX means missing or not an array. An empty array returns 0 but has pushed a frame, so it
// still needs EndList.
size_t JsonFieldReader::BeginList(const char* name, size_t, const char*, const FieldOptions&) {
  std::string p;
  const json* j = Take(name, p);
  if (!j) return SIZE_MAX;
  if (!j->is_array()) {
    Bad(p, "an array");
    return SIZE_MAX;
  }
  mStack.push_back({j, p, true});
  return j->size();
}

void JsonFieldReader::EndList() { mStack.pop_back(); }

// Warns about and counts each key that no field asked for, which catches misspelt names.
void JsonFieldReader::ReportUnused(Frame& f, const std::set<std::string>& ignore) {
  if (!f.node->is_object()) return;
  for (auto it = f.node->begin(); it != f.node->end(); ++it) {
    if (f.used.count(it.key()) || ignore.count(it.key())) continue;
    ++mErrors;
    std::string p = f.path.empty() ? it.key() : f.path + "." + it.key();
    Log::Warning(mContext + ": no field named '" + p + "'; ignored.");
  }
}

// Checks the root frame, which no EndRecord closes. Call it after all fields are read, or keys
// still to come are reported as unknown.
void JsonFieldReader::ReportUnknownKeys(const std::set<std::string>& ignore) { ReportUnused(mStack.front(), ignore); }

// ---------------------------------------------------------------------------------------------------------

JsonFieldWriter::JsonFieldWriter() : mRoot(json::object()) {
  // Default text for references: "@42" for an object with instance ID 42, JSON null for none. The
  // reader takes both forms.
  refText = [](const RefBase& r) -> json {
    Object* o = r.GetObject();
    if (!o) return nullptr;
    return "@" + std::to_string(o->GetInstanceID());
  };
}

// Adds to the innermost open container, or to the root when none is open. Arrays drop the name.
void JsonFieldWriter::Put(const char* name, json value) {
  json& target = mStack.empty() ? mRoot : mStack.back().second;
  if (target.is_array()) target.push_back(std::move(value));
  else target[name ? name : ""] = std::move(value);
}

void JsonFieldWriter::Field(const char* name, RefBase& v, const FieldOptions&) { Put(name, refText(v)); }

bool JsonFieldWriter::BeginRecord(const char* name, const char*, const FieldOptions&) {
  mStack.emplace_back(name ? name : "", json::object());
  return true;
}

void JsonFieldWriter::EndRecord() {
  auto [name, value] = std::move(mStack.back());
  // Popped before Put, so that the value lands in its parent and not in itself.
  mStack.pop_back();
  Put(name.c_str(), std::move(value));
}

size_t JsonFieldWriter::BeginList(const char* name, size_t count, const char*, const FieldOptions&) {
  mStack.emplace_back(name ? name : "", json::array());
  return count;
}

// Closing is the same for both kinds, as the stacked value is already an array.
void JsonFieldWriter::EndList() { EndRecord(); }

}  // namespace engine
