#pragma once
// FieldTraits for every field type the engine knows; included by Fields.h.

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace qw {

#define QW_BASIC_FIELD(T, TypeName)                                   \
  template <>                                                         \
  struct FieldTraits<T> {                                             \
    static constexpr std::string_view Name = TypeName;                \
    static void Read(T& field, const Json& value, FieldReadContext&); \
    static Json Write(const T& field);                                \
  }

QW_BASIC_FIELD(bool, "bool");
QW_BASIC_FIELD(int, "int");
QW_BASIC_FIELD(float, "float");
QW_BASIC_FIELD(double, "double");
QW_BASIC_FIELD(std::string, "text");
QW_BASIC_FIELD(Vec2, "Vec2");
QW_BASIC_FIELD(Vec3, "Vec3");
QW_BASIC_FIELD(Vec4, "Vec4");
// Rotations read as Euler angles in degrees [x, y, z] or as a quaternion [x, y, z, w]; written as Euler.
QW_BASIC_FIELD(Quat, "Quat");
// Colours read as [r, g, b] or [r, g, b, a] with 0..1 channels, or as "#RRGGBB" / "#RRGGBBAA".
QW_BASIC_FIELD(RGBA, "RGBA");
QW_BASIC_FIELD(RGBA32, "RGBA32");

#undef QW_BASIC_FIELD

template <class T>
struct FieldTraits<std::vector<T>> {
  static constexpr std::string_view Name = "list";
  static void Read(std::vector<T>& field, const Json& value, FieldReadContext& context) {
    if (!value.is_array()) throw FieldError("expected a list");
    std::vector<T> items;
    items.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
      T item{};
      try {
        FieldTraits<T>::Read(item, value[i], context);
      } catch (const FieldError& e) {
        throw e.Within("[" + std::to_string(i) + "]");
      }
      items.push_back(std::move(item));
    }
    field = std::move(items);
  }
  static Json Write(const std::vector<T>& field) {
    Json out = Json::array();
    for (const T& item : field) out.push_back(FieldTraits<T>::Write(item));
    return out;
  }
};

template <class T>
requires FieldRecord<T>
struct FieldTraits<T> {
  static constexpr std::string_view Name = "record";
  static void Read(T& field, const Json& value, FieldReadContext& context) {
    if (!value.is_object()) throw FieldError("expected an object of fields");
    ReadFields([&](FieldVisitor& v) { field.VisitFields(v); }, value, context);
    // A record may check values that only make sense together (a range inside a count, say) by
    // giving itself `void CheckFields() const`, throwing a FieldError that names the field.
    if constexpr (requires(const T& record) { record.CheckFields(); }) field.CheckFields();
  }
  static Json Write(const T& field) {
    return WriteFields([&](FieldVisitor& v) { const_cast<T&>(field).VisitFields(v); });
  }
};

namespace detail {
int ReadEnumValue(const Json& value, const std::string_view* names, std::size_t count);
Json WriteEnumValue(int value, const std::string_view* names, std::size_t count);
}  // namespace detail

template <class E>
requires NamedEnum<E>
struct FieldTraits<E> {
  static constexpr std::string_view Name = "enum";
  static void Read(E& field, const Json& value, FieldReadContext&) {
    const auto& names = EnumTraits<E>::Names;
    field = static_cast<E>(detail::ReadEnumValue(value, names.data(), names.size()));
  }
  static Json Write(const E& field) {
    const auto& names = EnumTraits<E>::Names;
    return detail::WriteEnumValue(static_cast<int>(field), names.data(), names.size());
  }
};

template <class T>
const FieldType& FieldTypeOf() {
  static const FieldType type{
      FieldTraits<T>::Name,
      [](void* field, const Json& value, FieldReadContext& context) {
        FieldTraits<T>::Read(*static_cast<T*>(field), value, context);
      },
      [](const void* field) { return FieldTraits<T>::Write(*static_cast<const T*>(field)); },
      [](void* destination, const void* source) { *static_cast<T*>(destination) = *static_cast<const T*>(source); }};
  return type;
}

}  // namespace qw
