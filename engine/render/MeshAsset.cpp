// Reads mesh assets. "primitives/<Name>" is a built-in shape with its default parameters; any
// other path reads "<path>.json", which is either a shape with parameters
//   { "primitive": "Torus", "tubeRadius": 0.15, "segments": 32, "tubeSegments": 12 }
// or raw data
//   { "vertices": [[x, y, z], ...], "triangles": [0, 1, 2, ...], "normals": [[x, y, z], ...],
//     "colors": [[r, g, b, a] or "#RRGGBB", ...], "uvs": [[u, v], ...] }
// where "triangles" may instead be "submeshes": [[0, 1, 2, ...], [3, 4, 5, ...]], one triangle list
// per material of the renderer (sub-mesh i is drawn with material i). Normals, colours and UVs are
// optional (normals are recalculated when absent) and bounds are always recalculated. Every key and
// value is checked; the first bad one fails the load with the file and field named.

#include "render/MeshAsset.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "render/Primitives.h"
#include "scene/FieldBounds.h"
#include "scene/Fields.h"
#include "scene/JsonAsset.h"

namespace qw {

namespace {

// Raw data's limits: far above a phone game's models, which keep within 16-bit indices.
constexpr std::size_t kMaxVertices = std::size_t{1} << 16;
constexpr std::size_t kMaxIndices = 3 * (std::size_t{1} << 17);
// One sub-mesh per material of the renderer; real models have a handful.
constexpr std::size_t kMaxSubMeshes = 256;

// The parameters each shape takes in a file.
struct ShapeKeys {
  std::string_view name;
  std::array<std::string_view, 3> keys;
};
constexpr std::array<ShapeKeys, 7> kShapeKeys = {{{"Box", {}},
                                                  {"Wedge", {}},
                                                  {"Cylinder", {"segments"}},
                                                  {"Cone", {"segments"}},
                                                  {"Sphere", {"segments", "rings"}},
                                                  {"Torus", {"tubeRadius", "segments", "tubeSegments"}},
                                                  {"Quad", {}}}};

std::string List(std::span<const std::string_view> names) {
  std::string out;
  for (std::string_view n : names)
    if (!n.empty()) out += (out.empty() ? "" : ", ") + std::string(n);
  return out;
}

template <class T>
T Read(const Json& value, std::string_view key) {
  T out{};
  FieldReadContext context;
  try {
    FieldTraits<T>::Read(out, value, context);
  } catch (const FieldError& e) {
    throw e.Within(key);
  }
  return out;
}

int ReadCount(const Json& value, std::string_view key) {
  long long count = 0;
  if (!ReadIntegerInRange(value, Primitives::kMinSegments, Primitives::kMaxSegments, count))
    throw FieldError(std::string(key), "expected a whole number " + std::to_string(Primitives::kMinSegments) + ".." +
                                           std::to_string(Primitives::kMaxSegments));
  return static_cast<int>(count);
}

void ReadShape(const Json& json, Mesh& mesh) {
  const Json& kind = json.at("primitive");
  const std::string names = List(Primitives::Names());
  if (!kind.is_string()) throw FieldError("primitive", "expected a primitive name (one of " + names + ")");
  const std::string name = kind.get<std::string>();
  const ShapeKeys* shape = nullptr;
  for (const ShapeKeys& s : kShapeKeys)
    if (s.name == name) shape = &s;
  if (!shape) throw FieldError("primitive", "unknown primitive \"" + name + "\" (one of " + names + ")");

  Primitives::Options options;
  for (const auto& [key, value] : json.items()) {
    if (key == "primitive") continue;
    if (std::find(shape->keys.begin(), shape->keys.end(), key) == shape->keys.end() || key.empty()) {
      const std::string takes = List(shape->keys);
      throw FieldError("unknown key \"" + key + "\" (primitive \"" + name + "\" takes " +
                       (takes.empty() ? "no parameters" : takes) + ")");
    }
    if (key == "tubeRadius") {
      options.tubeRadius = Read<float>(value, key);
      if (!(options.tubeRadius > 0.0f && options.tubeRadius < Primitives::kRingRadius))
        throw FieldError(key, "must be above 0 and below 0.5 (the ring's radius)");
    } else if (key == "segments") {
      options.segments = ReadCount(value, key);
    } else if (key == "rings") {
      options.rings = ReadCount(value, key);
    } else if (key == "tubeSegments") {
      options.tubeSegments = ReadCount(value, key);
    }
  }
  Primitives::ByName(name, mesh, options);
}

template <class T>
std::vector<T> ReadPerVertex(const Json& value, std::string_view key, std::size_t vertexCount, const char* what) {
  auto items = Read<std::vector<T>>(value, key);
  if (items.size() != vertexCount)
    throw FieldError(std::string(key), std::to_string(items.size()) + " " + what + " for " +
                                           std::to_string(vertexCount) + " vertices (one per vertex)");
  return items;
}

// The vertex indices of one triangle list ("triangles", or one entry of "submeshes"), each checked
// against the vertices; `where` names the list in messages.
std::vector<std::uint32_t> ReadIndices(const Json& list, const std::string& where, std::size_t vertexCount) {
  if (!list.is_array()) throw FieldError(where, "expected a list of vertex indices");
  std::vector<std::uint32_t> indices;
  indices.reserve(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    long long index = 0;
    if (!ReadIntegerInRange(list[i], 0, static_cast<long long>(vertexCount) - 1, index)) {
      const std::string at = where + "[" + std::to_string(i) + "]";
      if (list[i].is_number_integer())
        throw FieldError(at,
                         "index " + list[i].dump() + " is outside the " + std::to_string(vertexCount) + " vertices");
      throw FieldError(at, "expected a vertex index (a whole number)");
    }
    indices.push_back(static_cast<std::uint32_t>(index));
  }
  if (indices.size() % 3 != 0)
    throw FieldError(where, std::to_string(indices.size()) + " indices do not make whole triangles (three each)");
  return indices;
}

// "submeshes": one list of vertex indices per material, sized before anything is read: at most
// kMaxSubMeshes lists and kMaxIndices indices in all.
std::vector<std::vector<std::uint32_t>> ReadSubMeshes(const Json& json, std::size_t vertexCount) {
  const Json& lists = json.at("submeshes");
  if (!lists.is_array()) throw FieldError("submeshes", "expected a list of sub-meshes, each a list of vertex indices");
  if (lists.empty()) throw FieldError("submeshes", "expected at least one sub-mesh");
  CheckListSize("submeshes", lists.size(), kMaxSubMeshes);
  std::size_t total = 0;
  for (std::size_t s = 0; s < lists.size(); ++s) {
    if (!lists[s].is_array())
      throw FieldError("submeshes[" + std::to_string(s) + "]", "expected a list of vertex indices");
    total += lists[s].size();
  }
  if (total > kMaxIndices)
    throw FieldError("submeshes",
                     std::to_string(total) + " indices in all are more than the most, " + std::to_string(kMaxIndices));
  std::vector<std::vector<std::uint32_t>> subMeshes;
  subMeshes.reserve(lists.size());
  for (std::size_t s = 0; s < lists.size(); ++s)
    subMeshes.push_back(ReadIndices(lists[s], "submeshes[" + std::to_string(s) + "]", vertexCount));
  return subMeshes;
}

void ReadData(const Json& json, Mesh& mesh) {
  constexpr std::array<std::string_view, 6> kKeys = {"vertices", "triangles", "submeshes", "normals", "colors", "uvs"};
  for (const auto& [key, value] : json.items())
    if (std::find(kKeys.begin(), kKeys.end(), key) == kKeys.end())
      throw FieldError("unknown key \"" + key + "\" (a mesh has \"primitive\" and its parameters, or " + List(kKeys) +
                       ")");
  const bool oneList = json.contains("triangles"), perMaterial = json.contains("submeshes");
  if (oneList && perMaterial)
    throw FieldError("a mesh has either \"triangles\" (one sub-mesh) or \"submeshes\", not both");
  if (!json.contains("vertices") || !(oneList || perMaterial))
    throw FieldError("a mesh needs \"vertices\" and \"triangles\" (or \"submeshes\"), or a \"primitive\"");

  // Sizes are checked before anything is made from them.
  if (json.at("vertices").is_array()) CheckListSize("vertices", json.at("vertices").size(), kMaxVertices);
  if (oneList && json.at("triangles").is_array()) CheckListSize("triangles", json.at("triangles").size(), kMaxIndices);
  const auto vertices = Read<std::vector<Vec3>>(json.at("vertices"), "vertices");
  const std::size_t vertexCount = vertices.size();

  std::vector<std::vector<std::uint32_t>> subMeshes;
  if (oneList)
    subMeshes.push_back(ReadIndices(json.at("triangles"), "triangles", vertexCount));
  else
    subMeshes = ReadSubMeshes(json, vertexCount);

  mesh.SetVertices(vertices);
  mesh.SetSubMeshCount(static_cast<int>(subMeshes.size()));
  for (std::size_t s = 0; s < subMeshes.size(); ++s) mesh.SetTriangles(subMeshes[s], static_cast<int>(s));
  if (json.contains("colors")) mesh.SetColors(ReadPerVertex<RGBA>(json.at("colors"), "colors", vertexCount, "colours"));
  if (json.contains("uvs")) mesh.SetUVs(ReadPerVertex<Vec2>(json.at("uvs"), "uvs", vertexCount, "UVs"));
  if (json.contains("normals"))
    mesh.SetNormals(ReadPerVertex<Vec3>(json.at("normals"), "normals", vertexCount, "normals"));
  else
    mesh.RecalculateNormals();
  mesh.RecalculateBounds();
}

}  // namespace

std::unique_ptr<Mesh> AssetLoader<Mesh>::Load(Resources& resources, std::string_view path) {
  auto mesh = std::make_unique<Mesh>(AssetName(path));

  constexpr std::string_view kBuiltIn = "primitives/";
  if (path.starts_with(kBuiltIn) && Primitives::ByName(path.substr(kBuiltIn.size()), *mesh)) return mesh;

  const std::string display = resources.DisplayName(path, ".json");
  const Json json = ReadJsonAsset(resources, path);
  try {
    if (!json.is_object()) throw FieldError("expected an object (a \"primitive\", or vertices and triangles)");
    if (json.contains("primitive"))
      ReadShape(json, *mesh);
    else
      ReadData(json, *mesh);
  } catch (const FieldError& e) {
    const std::string where = e.Path().empty() ? "" : "field \"" + e.Path() + "\": ";
    throw AssetError(AssetError::Kind::Invalid, display + ": " + where + e.what());
  } catch (const Json::exception& e) {
    // Each value's kind is checked before it is taken; should one slip, the file is still named.
    throw AssetError(AssetError::Kind::Invalid, display + ": unreadable value (" + e.what() + ")");
  }
  return mesh;
}

}  // namespace qw
