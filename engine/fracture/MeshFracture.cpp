/*
 * Keeps a pool of debris pieces and turns a node's renderers into flying fragments. Awake claims
 * the world's service slot and builds the pool. Shatter cuts each renderer's mesh and takes one
 * piece from m_free per grid cell, which Launch fills, adds to the render scene and throws.
 * LateUpdate copies each body's pose to its drawables and gives expired pieces to Release, which
 * puts them back in m_free. Between calls a piece is either flying or in m_free, and m_flying
 * counts the former.
 */
#include "fracture/MeshFracture.h"

#include <algorithm>

#include "core/Log.h"
#include "physics/PhysicsWorld.h"
#include "render/MeshRenderer.h"
#include "render/RenderScene.h"
#include "scene/FieldBounds.h"
#include "scene/World.h"

namespace qw {

MeshFracture::MeshFracture() = default;
MeshFracture::~MeshFracture() = default;

MeshFracture* MeshFracture::Instance(World& world) { return world.GetService<MeshFracture>(); }

void MeshFracture::CheckFields() const {
  CheckRange("PoolSize", PoolSize, 0, kMaxPoolSize);
  CheckRange("PiecesPerShatter", PiecesPerShatter, 1, kMaxPiecesPerShatter);
  CheckRange("MaxTriangles", MaxTriangles, 1, kMaxTriangles);
  CheckRange("TrianglesPerPiece", TrianglesPerPiece, 1, kMaxTriangles);
}

namespace {
// Room in each piece's material copies: names as long as "materials/boats/Hull (Instance)" with some to
// spare, and a few colours and numbers.
constexpr std::size_t kMaterialNameRoom = 64;
constexpr std::size_t kMaterialProperties = 4;
}  // namespace

void MeshFracture::Awake() {
  World& world = GetWorld();
  if (MeshFracture* other = Instance(world); other && other != this) {
    Log::Warning("MeshFracture on \"", GetNode().Path(), "\": the scene already has one on \"", other->GetNode().Path(),
                 "\"; this one stays idle");
    return;
  }
  world.SetService<MeshFracture>(this);
  // Marks the instance that owns the slot and the pool. Without it Shatter returns 0 and OnDestroy
  // has nothing to undo.
  m_registered = true;

  PhysicsWorld& physics = PhysicsWorld::Of(world);
  const int count = ClampToRange(*this, "PoolSize", PoolSize, 0, kMaxPoolSize);
  m_pieces.reserve(static_cast<std::size_t>(count));
  m_free.reserve(static_cast<std::size_t>(count));
  // A piece draws each cut triangle from both sides, three vertices a side, all in one sub-mesh at worst.
  const int room = 6 * ClampToRange(*this, "TrianglesPerPiece", TrianglesPerPiece, 1, kMaxTriangles);
  for (int i = 0; i < count; ++i) {
    auto piece = std::make_unique<Piece>();
    // The piece holds the body by plain pointer, so OnDestroy has to give it back to the physics
    // world.
    piece->body = &physics.CreateDebrisBody();
    piece->mesh.SetSubMeshCount(kMaxSubMeshes);
    piece->mesh.Reserve(room, 0);
    for (int s = 0; s < kMaxSubMeshes; ++s) piece->mesh.ReserveTriangles(s, room);
    for (Material& material : piece->materials) material.Reserve(kMaterialNameRoom, kMaterialProperties);
    // The piece stays at its heap address when the unique_ptr moves into m_pieces, so this pointer
    // remains valid.
    m_free.push_back(piece.get());
    m_pieces.push_back(std::move(piece));
  }
  // A cut triangle turns into a few; every piece is drawn from both sides.
  const auto triangles = static_cast<std::size_t>(ClampToRange(*this, "MaxTriangles", MaxTriangles, 1, kMaxTriangles));
  m_cutter.Reserve(triangles);
  m_renderers.reserve(16);
  m_positions.reserve(triangles * 6);
  m_normals.reserve(triangles * 6);
  m_uvs.reserve(triangles * 6);
  m_colors.reserve(triangles * 6);
  m_indices.reserve(triangles * 6);
}

void MeshFracture::OnDestroy() {
  if (!m_registered) return;
  World& world = GetWorld();
  for (auto& piece : m_pieces) {
    // Release comes first because it parks the body and takes the drawables out of the scene,
    // which needs both to exist still.
    if (piece->flying) Release(*piece);
    PhysicsWorld::Of(world).DestroyDebrisBody(*piece->body);
  }
  m_pieces.clear();
  m_free.clear();
  if (Instance(world) == this) world.SetService<MeshFracture>(nullptr);
  m_registered = false;
}

int MeshFracture::Shatter(Node& node) {
  if (!m_registered || !IsActiveAndEnabled()) return 0;
  m_renderers.clear();
  node.GetComponentsInChildren(m_renderers);
  int thrown = 0;
  for (MeshRenderer* renderer : m_renderers) {
    if (!renderer->IsActiveAndEnabled()) continue;
    // Disabled before the mesh is looked at, so renderers without a mesh, and those reached after
    // the pool has run dry, are hidden too.
    renderer->SetEnabled(false);
    const Mesh* mesh = renderer->GetMesh();
    if (!mesh || mesh->VertexCount() == 0) continue;
    const Bounds bounds = renderer->WorldBounds();
    // Cut appends, so without this the pieces of the previous renderer would be thrown again.
    m_cutter.Clear();
    m_cutter.SetGrid(bounds, PiecesPerShatter, &GetWorld().GetRandom());
    m_cutter.Cut(*mesh, renderer->GetNode().LocalToWorld());
    const auto pieces = m_cutter.Pieces();
    // The cutter lists the sub-mesh pieces of one cell next to each other: one debris piece each.
    for (std::size_t first = 0; first < pieces.size();) {
      // Pieces of cells 0, 0, 1 give the ranges [0, 2) and [2, 3).
      std::size_t last = first + 1;
      while (last < pieces.size() && pieces[last].cell == pieces[first].cell) ++last;
      if (m_free.empty()) break;  // the rest of this node is only hidden
      Piece& piece = *m_free.back();
      m_free.pop_back();
      Launch(piece, *renderer, first, last, bounds.center);
      ++thrown;
      first = last;
    }
  }
  return thrown;
}

// The piece must not be flying: its drawables are overwritten here without being removed from the
// scene first.
void MeshFracture::Launch(Piece& piece, const MeshRenderer& renderer, std::size_t first, std::size_t last,
                          const Vec3& centre) {
  const auto pieces = m_cutter.Pieces();
  const auto vertices = m_cutter.Vertices();
  // Starting inside out lets the first vertex set both corners. The range has vertices, since the
  // cutter leaves out empty pieces.
  Vec3 min(1e30f), max(-1e30f);
  for (std::size_t p = first; p < last; ++p)
    for (std::uint32_t i = 0; i < pieces[p].count; ++i) {
      min = glm::min(min, vertices[pieces[p].first + i].position);
      max = glm::max(max, vertices[pieces[p].first + i].position);
    }
  const Vec3 pieceCentre = (min + max) * 0.5f;

  // Vertices relative to the piece's centre, each triangle once facing out and once facing in.
  m_positions.clear();
  m_normals.clear();
  m_uvs.clear();
  m_colors.clear();
  const int materials = renderer.MaterialCount();
  int subMeshes = 0;
  // Vertices ranges[s] up to ranges[s + 1] belong to output sub-mesh s. Outputs are packed: if cut
  // sub-mesh 1 of 0, 1, 2 is skipped, sub-mesh 2 becomes output 1 and its material goes to slot 1
  // as well.
  std::uint32_t ranges[kMaxSubMeshes + 1] = {};
  for (std::size_t p = first; p < last && subMeshes < kMaxSubMeshes; ++p) {
    const MeshCutter::Piece& cut = pieces[p];
    if (materials > 0 && cut.subMesh >= materials) continue;  // never drawn, so it has no pieces
    const Material* material = materials == 0 ? nullptr : renderer.DrawnMaterial(cut.subMesh);
    if (materials > 0 && !material) continue;
    // Copied (never moved) in, so the piece's material keeps its room.
    static const Material kDefault{"Lit", "Default"};
    piece.materials[subMeshes] = material ? *material : kDefault;
    for (int side = 0; side < 2; ++side)
      for (std::uint32_t t = 0; t + 2 < cut.count; t += 3)
        for (std::uint32_t k = 0; k < 3; ++k) {
          // The second side takes the corners in the order 0, 2, 1, which reverses the winding to
          // match the negated normal.
          const MeshCutter::Vertex& v = vertices[cut.first + t + (side == 0 ? k : (3 - k) % 3)];
          m_positions.push_back(v.position - pieceCentre);
          m_normals.push_back(side == 0 ? v.normal : -v.normal);
          m_uvs.push_back(v.uv);
          m_colors.push_back(v.color);
        }
    ranges[++subMeshes] = static_cast<std::uint32_t>(m_positions.size());
  }
  Mesh& mesh = piece.mesh;
  mesh.Clear();
  mesh.SetVertices(m_positions);
  mesh.SetNormals(m_normals);
  mesh.SetUVs(m_uvs);
  mesh.SetColors(m_colors);
  mesh.SetSubMeshCount(std::max(subMeshes, 1));
  for (int s = 0; s < subMeshes; ++s) {
    m_indices.clear();
    // Vertices are not shared, so the indices just count up: ranges 0, 6, 18 give sub-mesh 1 the
    // indices 6 to 17.
    for (std::uint32_t i = ranges[s]; i < ranges[s + 1]; ++i) m_indices.push_back(i);
    mesh.SetTriangles(m_indices, s);
  }
  piece.localBounds = mesh.GetBounds();

  RenderScene& scene = RenderScene::Of(GetWorld());
  piece.drawableCount = subMeshes;
  for (int s = 0; s < subMeshes; ++s) {
    Drawable& drawable = piece.drawables[s];
    drawable.mesh = &mesh;
    drawable.material = &piece.materials[s];
    drawable.subMesh = s;
    drawable.layer = renderer.GetNode().Layer();
    // The vertices are relative to pieceCentre, so this puts them back where they were cut until
    // LateUpdate follows the body.
    drawable.model = Math::TRS(pieceCentre, kIdentity, Vec3(1.0f));
    drawable.worldBounds = piece.localBounds.Transformed(drawable.model);
    drawable.visible = true;
    scene.Add(drawable);
  }

  Random& random = GetWorld().GetRandom();
  Vec3 away = pieceCentre - centre;
  // Drops the downward part, so pieces from the lower half burst sideways or up.
  away.y = std::max(away.y, 0.0f);
  away += Vec3(random.Range(-0.3f, 0.3f), random.Range(0.0f, 0.3f), random.Range(-0.3f, 0.3f));
  const float length = Math::Magnitude(away);
  // Normalised so that distance from the centre does not change the speed; a piece almost at the
  // centre has no usable direction and goes straight up.
  away = length > 1e-4f ? away / length : Dir::Up;
  // The default speeds give a burst of 2.1 to 4.2 plus 1.25 to 2.5 upwards.
  const Vec3 velocity = away * (BurstSpeed * random.Range(0.6f, 1.2f)) + Dir::Up * (UpSpeed * random.Range(0.5f, 1.0f));
  const Vec3 spin(random.Range(-SpinSpeed, SpinSpeed), random.Range(-SpinSpeed, SpinSpeed),
                  random.Range(-SpinSpeed, SpinSpeed));
  // A flat piece still gets a box with some thickness to collide with.
  const Vec3 halfExtents = glm::max(piece.localBounds.extents, Vec3(0.02f));
  // The factor 8 turns half extents into a full box volume, and 300 is the density. Half extents
  // of 0.1 give 2.4; the smallest box, 0.02 each way, would give 0.0192 and is raised to 0.05.
  const float mass = std::max(halfExtents.x * halfExtents.y * halfExtents.z * 8.0f * 300.0f, 0.05f);
  piece.body->Launch(pieceCentre, kIdentity, halfExtents, mass, velocity, spin);
  piece.age = 0;
  // The default 2.5 becomes 1.875 to 3.125 seconds, so pieces of one shatter do not all vanish
  // together.
  piece.lifetime = Lifetime * random.Range(0.75f, 1.25f);
  piece.flying = true;
  ++m_flying;
}

void MeshFracture::Release(Piece& piece) {
  // OnDisable calls this for the whole pool. Without the test an idle piece would enter m_free
  // twice and m_flying would fall too low.
  if (!piece.flying) return;
  RenderScene& scene = RenderScene::Of(GetWorld());
  for (int s = 0; s < piece.drawableCount; ++s) scene.Remove(piece.drawables[s]);
  piece.drawableCount = 0;
  piece.body->Park();
  piece.flying = false;
  --m_flying;
  m_free.push_back(&piece);
}

// Pieces age in LateUpdate; a disabled service would leave them hanging, drawn, for ever.
void MeshFracture::OnDisable() {
  for (auto& piece : m_pieces) Release(*piece);
}

void MeshFracture::LateUpdate() {
  if (m_flying == 0) return;
  const float dt = GetTime().DeltaTime();
  for (auto& owned : m_pieces) {
    Piece& piece = *owned;
    if (!piece.flying) continue;
    piece.age += dt;
    if (piece.age >= piece.lifetime) {
      // Release leaves m_pieces itself unchanged, so the loop can go on.
      Release(piece);
      continue;
    }
    const float left = piece.lifetime - piece.age;
    // With a ShrinkTime of 0.4 the scale stays 1 until 0.4 seconds are left and is 0.25 at 0.1.
    // Zero or less turns shrinking off and avoids the division.
    const float scale = ShrinkTime > 0.0f ? Math::Clamp01(left / ShrinkTime) : 1.0f;
    const Mat4 model = Math::TRS(piece.body->Position(), piece.body->Rotation(), Vec3(scale));
    const Bounds bounds = piece.localBounds.Transformed(model);
    for (int s = 0; s < piece.drawableCount; ++s) {
      piece.drawables[s].model = model;
      piece.drawables[s].worldBounds = bounds;
    }
  }
}

}  // namespace qw
