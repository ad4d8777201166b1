// Field visiting: one description of a record's fields, written once per record or component, serves every
// reader and writer (scene JSON, XML files, template copying with reference remapping, diagnostics dumps).
//
//   struct SkyKey {
//     float mTime = 0;
//     engine::Color mColor;
//     std::vector<float> mWeights;
//     void Reflect(engine::FieldVisitor& v) {
//       engine::Visit(v, "mTime", mTime);
//       engine::Visit(v, "mColor", mColor);
//       engine::Visit(v, "mWeights", mWeights);
//     }
//   };
//
// A visitor implements FieldVisitor. Writers read the values they are handed; readers (IsReading() true)
// overwrite them and leave fields they have no value for untouched, so constructor defaults stand.
//
// Beyond plain values, records and lists, a field may be:
// - an enumeration with names (an EnumNames found by ADL: `const engine::EnumNames& ReflectEnumNames(MyEnum)`),
//   which formats that care write by member name;
// - a string that may be absent (std::optional<std::string>: absent and empty are different values);
// - a list that may be absent (std::optional<std::vector<T>>); a reader makes an absent one empty;
// - a record held through a base pointer (std::unique_ptr<Base>, null = absent), which may hold any record
//   registered for that base (engine/reflect/TypeRegistry.h); a polymorphic record's Reflect is virtual and
//   a derived record visits its base's fields first;
// - an AnyValue: a value that carries its own type (none, 32/64-bit integer, float or string).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/math/Math.h"
#include "engine/reflect/TypeRegistry.h"

namespace engine {

class RefBase;  // engine/scene/Ref.h

// Member names of an enumeration, for formats that write enumerations by name.
struct EnumName {
  const char* name;
  int32_t value;
};
struct EnumNames {
  const char* typeName;
  std::vector<EnumName> members;

  // The first member's name for the value, or null if no member has it.
  const char* NameOf(int32_t value) const {
    for (const EnumName& m : members)
      if (m.value == value) return m.name;
    return nullptr;
  }
  bool ValueOf(std::string_view name, int32_t& value) const {
    for (const EnumName& m : members)
      if (name == m.name) {
        value = m.value;
        return true;
      }
    return false;
  }
};

// A value whose type travels with it.
using AnyValue = std::variant<std::monostate, int32_t, int64_t, float, std::string>;

// Per-field options for formats that need them. Visitors that do not care ignore them.
struct FieldOptions {
  const char* xmlName = nullptr;  // the name in XML files when it differs from the field's
  bool xmlAttribute = false;      // written as an attribute rather than an element
  bool omitIfDefault = false;     // writers may leave the field out when it equals its default
};

class FieldVisitor {
public:
  virtual ~FieldVisitor() = default;
  virtual bool IsReading() const { return false; }

  virtual void Field(const char* name, bool& v, const FieldOptions& o) = 0;
  virtual void Field(const char* name, int32_t& v, const FieldOptions& o) = 0;
  virtual void Field(const char* name, uint32_t& v, const FieldOptions& o) = 0;
  virtual void Field(const char* name, int64_t& v, const FieldOptions& o) = 0;
  virtual void Field(const char* name, float& v, const FieldOptions& o) = 0;
  virtual void Field(const char* name, double& v, const FieldOptions& o) = 0;
  virtual void Field(const char* name, std::string& v, const FieldOptions& o) = 0;
  virtual void Field(const char* name, Vector2& v, const FieldOptions& o) = 0;
  virtual void Field(const char* name, Vector3& v, const FieldOptions& o) = 0;
  virtual void Field(const char* name, Vector4& v, const FieldOptions& o) = 0;
  virtual void Field(const char* name, Quaternion& v, const FieldOptions& o) = 0;
  virtual void Field(const char* name, Color& v, const FieldOptions& o) = 0;
  virtual void Field(const char* name, Color32& v, const FieldOptions& o) = 0;
  virtual void Field(const char* name, RefBase& v, const FieldOptions& o) = 0;

  // Nested records. typeName is the record's reflected type name (or null). Return false to skip the record
  // (a reader with no value for it); EndRecord is then not called.
  virtual bool BeginRecord(const char* name, const char* typeName, const FieldOptions& o) {
    (void)name, (void)typeName, (void)o;
    return true;
  }
  virtual void EndRecord() {}
  // Lists: writers get the current size and return it; readers return the stored size, which the caller
  // resizes to before visiting the elements (element names are null). Return SIZE_MAX to skip the list.
  virtual size_t BeginList(const char* name, size_t count, const char* elementTypeName, const FieldOptions& o) {
    (void)name, (void)elementTypeName, (void)o;
    return count;
  }
  virtual void EndList() {}

  // The kinds below have defaults in terms of the ones above, so visitors that don't care need not know them.

  // An enumeration with member names; v holds its value.
  virtual void EnumField(const char* name, int32_t& v, const EnumNames& names, const FieldOptions& o) {
    (void)names;
    Field(name, v, o);
  }
  // A string that may be absent. The default writes a present one as a string; the default read cannot tell
  // an empty value from a missing one, so it leaves an absent string absent unless it reads a non-empty one.
  virtual void OptionalField(const char* name, std::optional<std::string>& v, const FieldOptions& o) {
    if (!IsReading()) {
      if (v) Field(name, *v, o);
      return;
    }
    std::string s = v.value_or(std::string());
    std::string before = s;
    Field(name, s, o);
    if (v || s != before) v = std::move(s);
  }
  // A value of its own type. The default writes the value as its type and reads nothing.
  virtual void AnyField(const char* name, AnyValue& v, const FieldOptions& o) {
    if (IsReading()) return;
    std::visit(
        [&](auto& x) {
          if constexpr (!std::is_same_v<std::decay_t<decltype(x)>, std::monostate>) Field(name, x, o);
        },
        v);
  }
  // A record held through a base pointer. typeName is the registered name of the record's own type (writers;
  // the base's name when the record is of the base type, empty when its type was never registered); a
  // reader sets it to the name of the record to make, which must be one that `types` knows. Return false to
  // skip; EndRecord closes it otherwise.
  virtual bool BeginPolymorphicRecord(const char* name, const TypeRegistryBase& types, std::string& typeName,
                                      const FieldOptions& o) {
    (void)types;
    return BeginRecord(name, typeName.c_str(), o);
  }

  // Writers that leave out fields equal to their defaults (omitIfDefault) answer true: each record is then
  // also visited as a default-constructed one between BeginDefaults and EndDefaults, right after its
  // BeginRecord, so the writer can note the defaults. Nested records and lists must be skipped meanwhile.
  virtual bool WantsDefaults() const { return false; }
  virtual void BeginDefaults() {}
  virtual void EndDefaults() {}
  // Readers that answer true get every record they read reset to a default-constructed one first (and
  // records behind base pointers made anew), so a field missing from the input takes the value of its
  // record's constructor rather than whatever the record held before.
  virtual bool ReadsIntoFreshRecords() const { return false; }
};

// A visitor that ignores everything but what it overrides.
class NullFieldVisitor : public FieldVisitor {
public:
  void Field(const char*, bool&, const FieldOptions&) override {}
  void Field(const char*, int32_t&, const FieldOptions&) override {}
  void Field(const char*, uint32_t&, const FieldOptions&) override {}
  void Field(const char*, int64_t&, const FieldOptions&) override {}
  void Field(const char*, float&, const FieldOptions&) override {}
  void Field(const char*, double&, const FieldOptions&) override {}
  void Field(const char*, std::string&, const FieldOptions&) override {}
  void Field(const char*, Vector2&, const FieldOptions&) override {}
  void Field(const char*, Vector3&, const FieldOptions&) override {}
  void Field(const char*, Vector4&, const FieldOptions&) override {}
  void Field(const char*, Quaternion&, const FieldOptions&) override {}
  void Field(const char*, Color&, const FieldOptions&) override {}
  void Field(const char*, Color32&, const FieldOptions&) override {}
  void Field(const char*, RefBase&, const FieldOptions&) override {}
};

template <class T>
concept Reflectable = requires(T& t, FieldVisitor& v) { t.Reflect(v); };

namespace detail {
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {
  using Element = T;
};
template <class T>
struct IsUniquePtr : std::false_type {};
template <class T>
struct IsUniquePtr<std::unique_ptr<T>> : std::true_type {
  using Element = T;
};
template <class T>
struct IsOptionalVector : std::false_type {};
template <class T>
struct IsOptionalVector<std::optional<std::vector<T>>> : std::true_type {};
}  // namespace detail

// The record's type name (kReflectName); for a base pointer, the base's.
template <class T>
constexpr const char* ReflectTypeName() {
  if constexpr (detail::IsUniquePtr<T>::value) return ReflectTypeName<typename detail::IsUniquePtr<T>::Element>();
  else if constexpr (requires { T::kReflectName; }) return T::kReflectName;
  else return nullptr;
}

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) {
  { ReflectEnumNames(e) } -> std::convertible_to<const EnumNames&>;
};

template <class T>
void Visit(FieldVisitor& v, const char* name, T& value, const FieldOptions& o = {});

namespace detail {
template <class T>
void VisitRecord(FieldVisitor& v, const char* name, T& value, const FieldOptions& o) {
  if (!v.BeginRecord(name, ReflectTypeName<T>(), o)) return;
  if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
    if (v.IsReading()) {
      if constexpr (std::is_move_assignable_v<T>)
        if (v.ReadsIntoFreshRecords()) value = T{};
    } else if (v.WantsDefaults()) {
      T defaults{};
      v.BeginDefaults();
      defaults.Reflect(v);
      v.EndDefaults();
    }
  }
  value.Reflect(v);
  v.EndRecord();
}

template <class B>
void VisitPointer(FieldVisitor& v, const char* name, std::unique_ptr<B>& p, const FieldOptions& o) {
  static_assert(ReflectTypeName<B>() != nullptr, "a record held through a pointer needs a kReflectName");
  const TypeRegistry<B>& types = TypeRegistry<B>::Get();
  if (!v.IsReading()) {
    if (!p) return;  // absent: nothing to write
    // An empty name tells the writer the record's type was never registered.
    const char* own = types.NameOf(*p);
    std::string typeName = own ? own : "";
    if (!v.BeginPolymorphicRecord(name, types, typeName, o)) return;
    if (v.WantsDefaults()) {
      if (std::unique_ptr<B> defaults = types.Create(typeName)) {
        v.BeginDefaults();
        defaults->Reflect(v);
        v.EndDefaults();
      }
    }
    p->Reflect(v);
    v.EndRecord();
    return;
  }
  const char* own = p ? types.NameOf(*p) : nullptr;
  std::string typeName = own ? own : ReflectTypeName<B>();
  if (!v.BeginPolymorphicRecord(name, types, typeName, o)) return;
  if (!p || v.ReadsIntoFreshRecords() || !own || typeName != own) {
    std::unique_ptr<B> made = types.Create(typeName);
    if (made) p = std::move(made);
  }
  if (p) p->Reflect(v);
  v.EndRecord();
}
}  // namespace detail

template <class T>
void Visit(FieldVisitor& v, const char* name, T& value, const FieldOptions& o) {
  if constexpr (NamedEnum<T>) {
    int32_t i = static_cast<int32_t>(value);
    v.EnumField(name, i, ReflectEnumNames(value), o);
    if (v.IsReading()) value = static_cast<T>(i);
  } else if constexpr (std::is_enum_v<T>) {
    int32_t i = static_cast<int32_t>(value);
    v.Field(name, i, o);
    if (v.IsReading()) value = static_cast<T>(i);
  } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
    v.OptionalField(name, value, o);
  } else if constexpr (std::is_same_v<T, AnyValue>) {
    v.AnyField(name, value, o);
  } else if constexpr (detail::IsOptionalVector<T>::value) {
    if (v.IsReading()) {
      if (!value) value.emplace();
      Visit(v, name, *value, o);
    } else if (value) {
      Visit(v, name, *value, o);
    }
  } else if constexpr (detail::IsUniquePtr<T>::value) {
    detail::VisitPointer(v, name, value, o);
  } else if constexpr (std::is_same_v<T, int> || std::is_same_v<T, int32_t>) {
    v.Field(name, value, o);
  } else if constexpr (std::is_same_v<T, short> || std::is_same_v<T, int8_t> || std::is_same_v<T, uint8_t> ||
                       std::is_same_v<T, uint16_t>) {
    int32_t i = value;
    v.Field(name, i, o);
    if (v.IsReading()) value = static_cast<T>(i);
  } else if constexpr (detail::IsVector<T>::value) {
    using E = typename detail::IsVector<T>::Element;
    if constexpr (std::is_same_v<E, bool>) {
      // vector<bool> has no element references; visit through a copy.
      size_t n = v.BeginList(name, value.size(), nullptr, o);
      if (n == SIZE_MAX) return;
      if (v.IsReading()) value.resize(n);
      for (size_t i = 0; i < n; ++i) {
        bool b = value[i];
        v.Field(nullptr, b, {});
        value[i] = b;
      }
      v.EndList();
    } else {
      size_t n = v.BeginList(name, value.size(), ReflectTypeName<E>(), o);
      if (n == SIZE_MAX) return;
      if (v.IsReading()) value.resize(n);
      for (size_t i = 0; i < n && i < value.size(); ++i) Visit(v, nullptr, value[i]);
      v.EndList();
    }
  } else if constexpr (Reflectable<T>) {
    detail::VisitRecord(v, name, value, o);
  } else {
    v.Field(name, value, o);
  }
}

}  // namespace engine
