#pragma once
// Designer values. Each component (and each plain record it holds) lists its public fields once, in
// VisitFields; a FieldVisitor walks that list. The JSON loader, cloning and debug views are visitors.
//
// A field's C++ type is described by FieldTraits<T>: how to read it from JSON, write it to JSON and
// copy it. Traits exist for numbers, bool, text, vectors, rotations, colours, enumerations (with
// EnumTraits), std::vector of any field type, plain records (any type with VisitFields) and asset
// references (AssetRef). A reader reports bad input by throwing FieldError.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/Math.h"

namespace qw {

using Json = nlohmann::ordered_json;  // keeps keys in file order, for messages and dumps
class Resources;

// Bad designer data in one field. Path is the field's place below the component ("Levels[2].Track").
class FieldError : public std::runtime_error {
 public:
  FieldError(std::string path, const std::string& problem) : std::runtime_error(problem), m_path(std::move(path)) {}
  explicit FieldError(const std::string& problem) : std::runtime_error(problem) {}
  const std::string& Path() const { return m_path; }
  // The same problem one level further out: "Track" inside "Levels[2]" becomes "Levels[2].Track".
  FieldError Within(std::string_view outer) const;

 private:
  std::string m_path;
};

struct FieldReadContext {
  Resources* resources = nullptr;  // resolves asset references; none means references stay unresolved
};

// Type-erased operations on one C++ field type.
struct FieldType {
  std::string_view name;
  void (*read)(void* field, const Json& value, FieldReadContext& context);
  Json (*write)(const void* field);
  void (*copy)(void* destination, const void* source);
};

template <class T>
struct FieldTraits;  // specialised per field type below and in FieldTraits.h

template <class T>
const FieldType& FieldTypeOf();

class FieldVisitor {
 public:
  virtual ~FieldVisitor() = default;
  template <class T>
  void operator()(const char* name, T& field) {
    Visit(name, &field, FieldTypeOf<T>());
  }

 protected:
  virtual void Visit(const char* name, void* field, const FieldType& type) = 0;
};

// A plain record of designer values held by value in a component (a level entry, a layout record).
template <class T>
concept FieldRecord = requires(T& record, FieldVisitor& visitor) {
  record.VisitFields(visitor);
};

// Names of an enumeration's values 0..Count-1, for fields of that type. Specialise with
//   template <> struct EnumTraits<PropType> { static constexpr std::array<std::string_view, 5> Names = {...}; };
// Values read from JSON as the name or the number; -1 reads and writes as "None".
template <class E>
struct EnumTraits;

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires {
  EnumTraits<E>::Names;
};

// The integer in value when it is one and lies in [lo, hi] (checked before any narrowing).
bool ReadIntegerInRange(const Json& value, long long lo, long long hi, long long& out);

// Writes and reads whole records: the loader and debug views use these.
Json WriteFields(const std::function<void(FieldVisitor&)>& visit);
// Reads the keys of a JSON object into the visited fields. Keys that name no field are an error,
// except those listed in ignoredKeys ("type", "enabled" on a component).
void ReadFields(const std::function<void(FieldVisitor&)>& visit, const Json& object, FieldReadContext& context,
                std::initializer_list<std::string_view> ignoredKeys = {});
// Copies every visited field of source into destination; both must visit the same list.
void CopyFields(const std::function<void(FieldVisitor&)>& visitSource,
                const std::function<void(FieldVisitor&)>& visitDestination);

}  // namespace qw

#include "scene/FieldTraits.h"
