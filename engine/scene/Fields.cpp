/*
 * Turns the fields of a component or record into JSON and back, and copies them from one object to
 * another. A caller passes a callback that runs VisitFields; the visitors here receive each field
 * as a name, an untyped pointer and a FieldType, whose functions lead to the FieldTraits readers
 * and writers. Records inside records come back through ReadFields and WriteFields, so the walk is
 * recursive. Readers throw FieldError with only the problem, and the levels above add the path as
 * the exception passes through them.
 */
#include "scene/Fields.h"

#include <cmath>
#include <limits>

namespace qw {

// Unsigned values are tested first because the library also counts them as integers:
// 18446744073709551615 fetched as a long long would wrap to -1 and could pass a range starting at
// -1. Floats are refused, even 3.0. When the result is false, out may already have been written,
// so callers must not use it.
bool ReadIntegerInRange(const Json& value, long long lo, long long hi, long long& out) {
  if (value.is_number_unsigned()) {
    auto u = value.get<std::uint64_t>();
    // A negative hi cast to unsigned would become a huge limit, so it is ruled out before the
    // cast.
    if (hi < 0 || u > static_cast<std::uint64_t>(hi)) return false;
    out = static_cast<long long>(u);
    return out >= lo;
  }
  if (!value.is_number_integer()) return false;
  out = value.get<long long>();
  return out >= lo && out <= hi;
}

// Builds the path from the inside out as the error unwinds: a bad Track in the third level starts
// with an empty path, then becomes "Track", "[2].Track" and finally "Levels[2].Track". An index
// joins its list without a dot.
FieldError FieldError::Within(std::string_view outer) const {
  std::string path(outer);
  if (!m_path.empty()) {
    if (m_path.front() != '[') path += '.';
    path += m_path;
  }
  return FieldError(std::move(path), what());
}

namespace {

float ReadNumber(const Json& value, const char* what = "expected a number") {
  if (!value.is_number()) throw FieldError(what);
  // A double such as 1e300 has no finite float, so the check follows the conversion rather than
  // preceding it.
  const auto number = value.get<float>();
  if (!std::isfinite(number)) throw FieldError("number too large for a float");
  return number;
}

// The same message serves a wrong length and a wrong element, so the designer sees the whole
// expected shape rather than a complaint about one number.
template <int N>
std::array<float, N> ReadNumbers(const Json& value, const char* what) {
  if (!value.is_array() || value.size() != N) throw FieldError(what);
  std::array<float, N> out{};
  for (int i = 0; i < N; ++i) out[static_cast<std::size_t>(i)] = ReadNumber(value[static_cast<std::size_t>(i)], what);
  return out;
}

// Returns -1 for a character that is not a hex digit; callers test for it before combining digits.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

void FieldTraits<bool>::Read(bool& field, const Json& value, FieldReadContext&) {
  if (!value.is_boolean()) throw FieldError("expected true or false");
  field = value.get<bool>();
}
Json FieldTraits<bool>::Write(const bool& field) { return field; }

void FieldTraits<int>::Read(int& field, const Json& value, FieldReadContext&) {
  if (value.is_number_integer()) {
    long long v = 0;
    if (!ReadIntegerInRange(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), v))
      throw FieldError("integer out of range");
    field = static_cast<int>(v);
    return;
  }
  // A whole number written with a fraction or exponent, such as 3.0 or 3e0, is accepted, while 3.5
  // falls through to the error. The size is checked before the cast because casting a double that
  // does not fit an int is undefined.
  if (value.is_number_float()) {
    double d = value.get<double>();
    if (std::floor(d) == d && std::fabs(d) < 2147483647.0) {
      field = static_cast<int>(d);
      return;
    }
  }
  throw FieldError("expected an integer");
}
Json FieldTraits<int>::Write(const int& field) { return field; }

void FieldTraits<float>::Read(float& field, const Json& value, FieldReadContext&) { field = ReadNumber(value); }
Json FieldTraits<float>::Write(const float& field) { return field; }

void FieldTraits<double>::Read(double& field, const Json& value, FieldReadContext&) {
  if (!value.is_number()) throw FieldError("expected a number");
  field = value.get<double>();
  if (!std::isfinite(field)) throw FieldError("number too large");
}
Json FieldTraits<double>::Write(const double& field) { return field; }

void FieldTraits<std::string>::Read(std::string& field, const Json& value, FieldReadContext&) {
  if (!value.is_string()) throw FieldError("expected a text");
  field = value.get<std::string>();
}
Json FieldTraits<std::string>::Write(const std::string& field) { return field; }

void FieldTraits<Vec2>::Read(Vec2& field, const Json& value, FieldReadContext&) {
  auto n = ReadNumbers<2>(value, "expected [x, y]");
  field = {n[0], n[1]};
}
Json FieldTraits<Vec2>::Write(const Vec2& field) { return Json::array({field.x, field.y}); }

void FieldTraits<Vec3>::Read(Vec3& field, const Json& value, FieldReadContext&) {
  auto n = ReadNumbers<3>(value, "expected [x, y, z]");
  field = {n[0], n[1], n[2]};
}
Json FieldTraits<Vec3>::Write(const Vec3& field) { return Json::array({field.x, field.y, field.z}); }

void FieldTraits<Vec4>::Read(Vec4& field, const Json& value, FieldReadContext&) {
  auto n = ReadNumbers<4>(value, "expected [x, y, z, w]");
  field = {n[0], n[1], n[2], n[3]};
}
Json FieldTraits<Vec4>::Write(const Vec4& field) { return Json::array({field.x, field.y, field.z, field.w}); }

void FieldTraits<Quat>::Read(Quat& field, const Json& value, FieldReadContext&) {
  const char* what = "expected Euler angles [x, y, z] in degrees or a quaternion [x, y, z, w]";
  if (value.is_array() && value.size() == 3) {
    auto n = ReadNumbers<3>(value, what);
    field = Math::Euler(n[0], n[1], n[2]);
    return;
  }
  // Any shape other than three elements ends up here, and ReadNumbers refuses it unless it is an
  // array of four.
  auto n = ReadNumbers<4>(value, what);
  // The constructor takes w first, while the JSON keeps it last, hence n[3] in front.
  Quat q(n[3], n[0], n[1], n[2]);
  // The dot product is the squared length, so this refuses lengths below about 1e-6, which
  // normalize could not turn into a usable rotation.
  if (glm::dot(q, q) < 1e-12f) throw FieldError("a rotation quaternion cannot be zero");
  field = glm::normalize(q);
}
Json FieldTraits<Quat>::Write(const Quat& field) {
  Vec3 e = Math::EulerAngles(field);
  return Json::array({e.x, e.y, e.z});
}

void FieldTraits<RGBA>::Read(RGBA& field, const Json& value, FieldReadContext&) {
  const char* what = "expected a colour [r, g, b], [r, g, b, a] or \"#RRGGBB\" / \"#RRGGBBAA\"";
  if (value.is_string()) {
    const std::string text = value.get<std::string>();
    if (text.size() != 7 && text.size() != 9) throw FieldError(what);
    if (text[0] != '#') throw FieldError(what);
    // Alpha starts at 1 and stays so for the seven-character form, which has no fourth pair.
    float channels[4] = {0, 0, 0, 1};
    // Each step reads one pair after the '#': i = 0 takes characters 1 and 2 into channel 0, i = 6
    // takes 7 and 8 into alpha. "#FF8000" gives 1, 128/255 (about 0.5), 0 and alpha 1.
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
      int hi = HexDigit(text[i + 1]), lo = HexDigit(text[i + 2]);
      if (hi < 0 || lo < 0) throw FieldError(what);
      channels[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    field = {channels[0], channels[1], channels[2], channels[3]};
    return;
  }
  if (value.is_array() && value.size() == 3) {
    auto n = ReadNumbers<3>(value, what);
    field = {n[0], n[1], n[2], 1.0f};
    return;
  }
  auto n = ReadNumbers<4>(value, what);
  field = {n[0], n[1], n[2], n[3]};
}
Json FieldTraits<RGBA>::Write(const RGBA& field) { return Json::array({field.r, field.g, field.b, field.a}); }

void FieldTraits<RGBA32>::Read(RGBA32& field, const Json& value, FieldReadContext&) {
  if (!value.is_array() || value.size() != 4) throw FieldError("expected [r, g, b, a] bytes 0..255");
  // Gathered apart from the field, so a bad channel leaves the field as it was.
  std::uint8_t bytes[4];
  for (std::size_t i = 0; i < 4; ++i) {
    long long channel = 0;
    if (!ReadIntegerInRange(value[i], 0, 255, channel)) throw FieldError("expected [r, g, b, a] bytes 0..255");
    bytes[i] = static_cast<std::uint8_t>(channel);
  }
  field = {bytes[0], bytes[1], bytes[2], bytes[3]};
}
Json FieldTraits<RGBA32>::Write(const RGBA32& field) { return Json::array({field.r, field.g, field.b, field.a}); }

namespace detail {

// With three names, the numbers -1 to 2 are accepted, as are the names themselves and "None". An
// unmatched name or a number outside that range reaches the error, which lists what is allowed.
int ReadEnumValue(const Json& value, const std::string_view* names, std::size_t count) {
  if (value.is_string()) {
    const auto text = value.get<std::string>();
    if (text == "None") return -1;
    for (std::size_t i = 0; i < count; ++i)
      if (names[i] == text) return static_cast<int>(i);
  } else if (long long v = 0; ReadIntegerInRange(value, -1, static_cast<long long>(count) - 1, v)) {
    return static_cast<int>(v);
  }
  std::string allowed = "None";
  for (std::size_t i = 0; i < count; ++i) allowed += ", " + std::string(names[i]);
  throw FieldError("expected one of " + allowed);
}

Json WriteEnumValue(int value, const std::string_view* names, std::size_t count) {
  if (value >= 0 && static_cast<std::size_t>(value) < count) return std::string(names[value]);
  if (value == -1) return "None";
  // A value without a name goes out as its bare number, so a dump still shows it.
  return value;
}

}  // namespace detail

namespace {

// Keys appear in the order VisitFields lists them, since Json keeps insertion order.
class JsonWriter final : public FieldVisitor {
 public:
  Json out = Json::object();

 protected:
  void Visit(const char* name, void* field, const FieldType& type) override { out[name] = type.write(field); }
};

// Holds references to the object and the context, so both must outlive the visit.
class JsonReader final : public FieldVisitor {
 public:
  JsonReader(const Json& object, FieldReadContext& context) : m_object(object), m_context(context) {}
  std::vector<std::string_view> visited;

 protected:
  void Visit(const char* name, void* field, const FieldType& type) override {
    // Noted before the lookup, so this lists the fields that exist, not those found in the object.
    // ReadFields compares the keys with it afterwards. The views point at the names given by
    // VisitFields, which must stay alive until then.
    visited.emplace_back(name);
    auto it = m_object.find(name);
    // An absent key is no error: the field keeps the value it had, normally its default.
    if (it == m_object.end()) return;
    try {
      type.read(field, *it, m_context);
    } catch (const FieldError& e) {
      throw e.Within(name);
    } catch (const Json::exception& e) {
      // Readers check a value's kind before they take it; should one slip, the field is still named.
      throw FieldError(name, std::string("unreadable value (") + e.what() + ")");
    }
  }

 private:
  const Json& m_object;
  FieldReadContext& m_context;
};

// Points into the source object, so a slot is good only while that object stays alive and in
// place.
struct FieldSlot {
  std::string_view name;
  void* field;
  const FieldType* type;
};

class SlotCollector final : public FieldVisitor {
 public:
  std::vector<FieldSlot> slots;

 protected:
  void Visit(const char* name, void* field, const FieldType& type) override { slots.push_back({name, field, &type}); }
};

// Walks the destination in step with the collected source slots, pairing fields by position.
class SlotCopier final : public FieldVisitor {
 public:
  explicit SlotCopier(const std::vector<FieldSlot>& source) : m_source(source) {}

 protected:
  void Visit(const char* name, void* field, const FieldType& type) override {
    // FieldTypeOf keeps one static FieldType per C++ type, so comparing addresses compares types.
    // This must pass before the copy, which casts both untyped pointers to that type.
    if (m_next >= m_source.size() || m_source[m_next].type != &type || m_source[m_next].name != name)
      throw std::logic_error(std::string("CopyFields: field lists differ at ") + name);
    type.copy(field, m_source[m_next].field);
    ++m_next;
  }

 private:
  const std::vector<FieldSlot>& m_source;
  std::size_t m_next = 0;
};

}  // namespace

Json WriteFields(const std::function<void(FieldVisitor&)>& visit) {
  JsonWriter writer;
  visit(writer);
  // A member of a local is not moved implicitly on return; without the move the whole tree would
  // be copied.
  return std::move(writer.out);
}

void ReadFields(const std::function<void(FieldVisitor&)>& visit, const Json& object, FieldReadContext& context,
                std::initializer_list<std::string_view> ignoredKeys) {
  if (!object.is_object()) throw FieldError("expected an object of fields");
  JsonReader reader(object, context);
  visit(reader);
  // Runs after the fields are read, so a misspelt key is reported when the known ones have already
  // been stored.
  for (const auto& [key, unused] : object.items()) {
    bool known = false;
    for (std::string_view v : reader.visited) known = known || v == key;
    for (std::string_view v : ignoredKeys) known = known || v == key;
    if (!known) throw FieldError(key, "unknown field");
  }
}

// Takes two passes because a visitor sees one object at a time: the first records where the source
// fields are, the second assigns from them. Values are copied by C++ assignment, without going
// through JSON.
void CopyFields(const std::function<void(FieldVisitor&)>& visitSource,
                const std::function<void(FieldVisitor&)>& visitDestination) {
  SlotCollector collector;
  visitSource(collector);
  SlotCopier copier(collector.slots);
  visitDestination(copier);
}

}  // namespace qw
