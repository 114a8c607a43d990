/*
 * Turns a track into static meshes hung below this node. Build samples the centreline in world
 * space, has SceneryPlan choose the pieces from those samples, then makes the ground grid and the
 * merged piece groups in this node's local space and adds a child node for each mesh. Start is the
 * fallback that looks for a track when Build has not yet succeeded. The child nodes point at
 * meshes this component owns, so a rebuild destroys the nodes before it replaces the meshes.
 */
#include "level/Scenery.h"

#include <algorithm>
#include <cmath>

#include "core/Log.h"
#include "level/GroundField.h"
#include "render/MeshFilter.h"
#include "render/MeshRenderer.h"
#include "render/Primitives.h"
#include "scene/Node.h"
#include "scene/World.h"
#include "track/Track.h"

namespace qw {

namespace {

// Track units between samples. BuildGroups multiplies sample indices by it to get back a track
// distance, so Build has to sample with this same value.
constexpr float kSampleSpacing = 2.0f;

// Gives one colour per existing vertex, so the mesh must have its vertices before it is painted.
void Paint(Mesh& mesh, const RGBA& color) {
  std::vector<RGBA> colors(static_cast<std::size_t>(mesh.VertexCount()), color);
  mesh.SetColors(colors);
}

}  // namespace

void Scenery::VisitFields(FieldVisitor& v) {
  v("Seed", Seed);
  v("Trees", Trees);
  v("Rocks", Rocks);
  v("Hills", Hills);
  v("Clearance", Clearance);
  v("Spread", Spread);
  v("HillSpread", HillSpread);
  v("HillClearance", HillClearance);
  v("GroundDepth", GroundDepth);
  v("GroundMargin", GroundMargin);
  v("GroundCell", GroundCell);
  v("GroupLength", GroupLength);
  v("GroundColor", GroundColor);
  v("HillColor", HillColor);
  v("FoliageColor", FoliageColor);
  v("TrunkColor", TrunkColor);
  v("RockColor", RockColor);
}

SceneryOptions Scenery::Options() const {
  SceneryOptions o;
  // Going through 32 bits first keeps a negative seed from being sign-extended: -1 becomes
  // 4294967295.
  o.Seed = static_cast<std::uint64_t>(static_cast<std::uint32_t>(Seed));
  o.Trees = std::clamp(Trees, 0, 4096);
  o.Rocks = std::clamp(Rocks, 0, 4096);
  o.Hills = std::clamp(Hills, 0, 512);
  o.Clearance = std::clamp(Clearance, 0.0f, 1000.0f);
  o.Spread = std::clamp(Spread, 0.0f, 10000.0f);
  o.HillSpread = std::clamp(HillSpread, 0.0f, 10000.0f);
  o.HillClearance = std::clamp(HillClearance, 0.0f, 1000.0f);
  o.GroundDepth = std::clamp(GroundDepth, -1000.0f, 1000.0f);
  return o;
}

void Scenery::Start() {
  if (m_builtFor) return;
  // The nearest track: below this node, then below each ancestor in turn (a level's own track).
  for (const Node* node = &GetNode(); node; node = node->Parent()) {
    // A track without length does not end the search; the loop goes on to the parent.
    if (const Track* track = node->GetComponentInChildren<Track>(); track && track->TrackLength > 0) {
      Build(*track);
      return;
    }
  }
}

std::vector<CentrelineSample> Scenery::Sample(const Track& track, float spacing) {
  std::vector<CentrelineSample> samples;
  if (!(track.TrackLength > 0) || !(spacing > 0)) return samples;
  // The extra sample closes the far end: a length of 5 at spacing 2 gives 4 samples, at 0, 2, 4
  // and, through the min below, 5.
  const int count = static_cast<int>(std::ceil(track.TrackLength / spacing)) + 1;
  samples.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const float dist = std::min(static_cast<float>(i) * spacing, track.TrackLength);
    const Vec2 limits = track.GetLateralLimits(dist);
    // The wider side counts for both, so the half width never understates an asymmetric flume.
    samples.push_back({track.GetPos(dist), std::max(std::fabs(limits.x), std::fabs(limits.y))});
  }
  return samples;
}

bool Scenery::Build(const Track& track) {
  // Compares the address only: a track object that changes shape after a successful build is not
  // built again.
  if (m_builtFor == &track) return true;
  if (!(track.TrackLength > 0)) {
    Log::Error("Scenery on \"", GetNode().Name(), "\": the track has no length; no ground or scenery is made");
    return false;
  }
  // Goes before the build steps because the old nodes' filters point at group meshes that
  // BuildGroups frees.
  for (Node* node : m_shown) GetWorld().Destroy(*node);
  m_shown.clear();
  const std::vector<CentrelineSample> samples = Sample(track, kSampleSpacing);
  m_pieces = SceneryPlan::Place(samples, Options());
  // Samples and pieces are in world space while the mesh nodes are children of this node, so the
  // vertices are taken into its space.
  const Mat4 toLocal = GetNode().WorldToLocal();
  BuildGround(samples, toLocal);
  BuildGroups(samples, toLocal);
  m_groundMaterial.SetRenderQueue(kGroundQueue);
  m_shown.push_back(&ShowMesh("Terrain", *m_ground, m_groundMaterial));
  for (const auto& group : m_groups) m_shown.push_back(&ShowMesh("Scenery", *group, m_material));
  m_builtFor = &track;
  return true;
}

Node& Scenery::ShowMesh(const char* name, const Mesh& mesh, Material& material) {
  Node& node = GetWorld().CreateNode(name, &GetNode());
  node.AddComponent<MeshFilter>().SetMesh(const_cast<Mesh*>(&mesh));  // the filter only reads it
  node.AddComponent<MeshRenderer>().SetSharedMaterial(0, &material);
  return node;
}

void Scenery::BuildGround(const std::vector<CentrelineSample>& samples, const Mat4& toLocal) {
  if (!m_ground) m_ground = std::make_unique<Mesh>("Ground");
  // Needs at least one sample. Build ensures it by refusing a track without length, as Sample
  // returns two or more for a positive one.
  Vec3 lo(samples.front().position), hi(samples.front().position);
  for (const CentrelineSample& s : samples) {
    lo = glm::min(lo, s.position);
    hi = glm::max(hi, s.position);
  }
  // Designer values far out of range still give a bounded grid: at most 256 x 256 squares.
  const float margin = std::clamp(GroundMargin, 0.0f, 10000.0f);
  const float cell = std::clamp(GroundCell, 1.0f, 100.0f);
  lo -= Vec3(margin);
  hi += Vec3(margin);
  // Rounds up, and sx and sz then shrink the squares to fit the span exactly: 500 units at cell 12
  // give 42 squares of about 11.9. At the cap they grow instead: 10000 units give 256 squares of
  // about 39.
  auto squares = [&](float span) { return static_cast<int>(std::clamp(std::ceil(span / cell), 1.0f, 256.0f)); };
  const int nx = squares(hi.x - lo.x);
  const int nz = squares(hi.z - lo.z);
  const float sx = (hi.x - lo.x) / static_cast<float>(nx), sz = (hi.z - lo.z) / static_cast<float>(nz);
  const GroundField ground(samples);
  std::vector<float> xs(static_cast<std::size_t>(nx + 1)), heights(xs.size());
  for (int i = 0; i <= nx; ++i) xs[static_cast<std::size_t>(i)] = lo.x + sx * static_cast<float>(i);
  std::vector<Vec3> vertices;
  vertices.reserve(static_cast<std::size_t>((nx + 1) * (nz + 1)));
  for (int j = 0; j <= nz; ++j) {
    const float z = lo.z + sz * static_cast<float>(j);
    ground.RowHeights(z, xs, GroundDepth, heights);
    for (std::size_t i = 0; i < xs.size(); ++i) vertices.push_back(Vec3(toLocal * Vec4(xs[i], heights[i], z, 1.0f)));
  }
  std::vector<std::uint32_t> triangles;
  triangles.reserve(static_cast<std::size_t>(nx * nz * 6));
  // Vertices lie row by row along x, nx + 1 to a row: with nx = 3, at(1, 2) is 2 * 4 + 1 = 9.
  auto at = [&](int i, int j) { return static_cast<std::uint32_t>(j * (nx + 1) + i); };
  for (int j = 0; j < nz; ++j)
    for (int i = 0; i < nx; ++i)  // clockwise seen from above
      triangles.insert(triangles.end(),
                       {at(i, j), at(i, j + 1), at(i + 1, j), at(i + 1, j), at(i, j + 1), at(i + 1, j + 1)});
  // The order matters: normals are worked out from the vertices and triangles, and Paint sizes its
  // colours by the vertex count.
  m_ground->Clear();
  m_ground->SetVertices(vertices);
  m_ground->SetTriangles(triangles);
  m_ground->RecalculateNormals();
  Paint(*m_ground, GroundColor);
}

void Scenery::BuildGroups(const std::vector<CentrelineSample>& samples, const Mat4& toLocal) {
  // Shared templates that the combine instances point to, so they have to live until CombineMeshes
  // has run at the end of this method.
  Mesh trunk, foliage, rock, hill;
  Primitives::Cylinder(trunk, 6);
  Primitives::Cone(foliage, 7);
  Primitives::Sphere(rock, 6, 4);
  Primitives::Sphere(hill, 14, 8);
  Paint(trunk, TrunkColor);
  Paint(foliage, FoliageColor);
  Paint(rock, RockColor);
  Paint(hill, HillColor);

  const float groupLength = std::clamp(GroupLength, kSampleSpacing, 100000.0f);
  // For example, 101 samples at group length 120 make ceil(202 / 120) = 2 groups, and a piece
  // nearest sample 70 falls at 140 / 120, in group 1.
  const int groups =
      std::max(1, static_cast<int>(std::ceil(static_cast<float>(samples.size()) * kSampleSpacing / groupLength)));
  std::vector<std::vector<CombineInstance>> instances(static_cast<std::size_t>(groups));
  for (const SceneryPiece& p : m_pieces) {
    const int g =
        std::clamp(static_cast<int>(static_cast<float>(p.nearestSample) * kSampleSpacing / groupLength), 0, groups - 1);
    auto& list = instances[static_cast<std::size_t>(g)];
    const Quat turn = Math::Euler(0.0f, p.yaw, 0.0f);
    auto place = [&](const Mesh& mesh, const Vec3& centre, const Vec3& size) {
      list.push_back({&mesh, 0, toLocal * Math::TRS(p.position + centre, turn, size)});
    };
    switch (p.kind) {
      case SceneryKind::Tree: {
        const float trunkHeight = p.height * 0.3f;
        place(trunk, {0, trunkHeight * 0.5f, 0}, {p.radius * 0.3f, trunkHeight, p.radius * 0.3f});
        // The crown starts below the trunk's top so that no gap shows: at height 6 the trunk ends
        // at 1.8 and the crown reaches from 1.44 to 6.
        const float crown = p.height - trunkHeight * 0.8f;
        place(foliage, {0, p.height - crown * 0.5f, 0}, {p.radius * 2.0f, crown, p.radius * 2.0f});
        break;
      }
      case SceneryKind::Rock:
        // The centre at 0.3 and the size of 1.4 heights sink the rock 0.4 of its height into the
        // ground and leave its top at p.height.
        place(rock, {0, p.height * 0.3f, 0}, {p.radius * 2.0f, p.height * 1.4f, p.radius * 1.6f});
        break;
      // Centred on the ground at twice the height, so the upper half stands out as a dome p.height
      // tall.
      case SceneryKind::Hill: place(hill, {0, 0, 0}, {p.radius * 2.0f, p.height * 2.0f, p.radius * 2.0f}); break;
    }
  }
  m_groups.clear();
  for (auto& list : instances) {
    // Stretches without pieces get no mesh, so an index into m_groups need not match the stretch
    // of track.
    if (list.empty()) continue;
    auto mesh = std::make_unique<Mesh>("Scenery");
    mesh->CombineMeshes(list);
    m_groups.push_back(std::move(mesh));
  }
}

}  // namespace qw
