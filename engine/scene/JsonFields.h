// Reflected fields to and from JSON (nlohmann-json). Scene files use these.
//
// Value forms: numbers and booleans as themselves; Vector2/3/4 as [x, y(, z(, w))]; Quaternion as Euler degrees
// [x, y, z] or raw [x, y, z, w]; Color as [r, g, b(, a)] in 0..1 or "#RRGGBB(AA)"; Color32 as [r, g, b, a] in
// 0..255; records as objects; lists as arrays; Refs as "@id" or "@id:ComponentType" (resolved by the caller).
//
// Readers never throw: a value of the wrong type, or a key the record has no field for, is logged with the
// context (file, object, component) and the field's name, and the field keeps its default.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/reflect/Reflect.h"

namespace engine {

class JsonFieldReader : public FieldVisitor {
public:
  // Called for every Ref field with its text; the caller resolves it once all objects exist.
  using RefHandler = std::function<void(RefBase& ref, const std::string& text, const std::string& field)>;

  JsonFieldReader(const nlohmann::json& object, std::string context, RefHandler onRef = nullptr);
  bool IsReading() const override { return true; }
  // Keys of the top-level object that no field claimed (call after visiting). `ignore` lists keys that are
  // not fields (e.g. "type").
  void ReportUnknownKeys(const std::set<std::string>& ignore = {});
  int errorCount() const { return mErrors; }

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

private:
  struct Frame {
    const nlohmann::json* node;
    std::string path;
    bool isList = false;
    size_t next = 0;
    std::set<std::string> used;
  };
  const nlohmann::json* Take(const char* name, std::string& fieldPath);
  void Bad(const std::string& fieldPath, const char* expected);
  void ReportUnused(Frame& f, const std::set<std::string>& ignore);
  template <size_t N>
  bool Floats(const nlohmann::json& j, float (&out)[N], size_t minCount);

  std::vector<Frame> mStack;
  std::string mContext;
  RefHandler mOnRef;
  int mErrors = 0;
};

class JsonFieldWriter : public FieldVisitor {
public:
  JsonFieldWriter();
  const nlohmann::json& result() const { return mRoot; }
  // How Refs are written; the default writes null for empty handles and "@<instance id>" otherwise.
  std::function<nlohmann::json(const RefBase&)> refText;

  void Field(const char* name, bool& v, const FieldOptions&) override { Put(name, v); }
  void Field(const char* name, int32_t& v, const FieldOptions&) override { Put(name, v); }
  void Field(const char* name, uint32_t& v, const FieldOptions&) override { Put(name, v); }
  void Field(const char* name, int64_t& v, const FieldOptions&) override { Put(name, v); }
  void Field(const char* name, float& v, const FieldOptions&) override { Put(name, v); }
  void Field(const char* name, double& v, const FieldOptions&) override { Put(name, v); }
  void Field(const char* name, std::string& v, const FieldOptions&) override { Put(name, v); }
  void Field(const char* name, Vector2& v, const FieldOptions&) override { Put(name, {v.x, v.y}); }
  void Field(const char* name, Vector3& v, const FieldOptions&) override { Put(name, {v.x, v.y, v.z}); }
  void Field(const char* name, Vector4& v, const FieldOptions&) override { Put(name, {v.x, v.y, v.z, v.w}); }
  void Field(const char* name, Quaternion& v, const FieldOptions&) override { Put(name, {v.x, v.y, v.z, v.w}); }
  void Field(const char* name, Color& v, const FieldOptions&) override { Put(name, {v.r, v.g, v.b, v.a}); }
  void Field(const char* name, Color32& v, const FieldOptions&) override { Put(name, {v.r, v.g, v.b, v.a}); }
  void Field(const char* name, RefBase& v, const FieldOptions& o) override;
  bool BeginRecord(const char* name, const char* typeName, const FieldOptions& o) override;
  void EndRecord() override;
  size_t BeginList(const char* name, size_t count, const char* elementTypeName, const FieldOptions& o) override;
  void EndList() override;

private:
  void Put(const char* name, nlohmann::json value);
  nlohmann::json mRoot;
  std::vector<std::pair<std::string, nlohmann::json>> mStack;  // name in parent, value being built
};

}  // namespace engine
