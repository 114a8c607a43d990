#pragma once
// The mesh-fracture service: asked to shatter a node, it hides the node's mesh renderers and throws
// pieces cut from their meshes as debris that tumbles, falls, bounces on the scene's colliders and
// shrinks away after a few seconds.
//
// One instance per scene, a component on a service node of the main scene: at creation it makes
// its whole pool (piece meshes, their drawables and debris bodies), so shattering creates no scene
// objects. Each piece's mesh has room from the start for TrianglesPerPiece cut triangles (in any of
// its sub-meshes) and its material copies for the usual material, so a shatter allocates nothing; a
// larger piece grows its mesh once and keeps the room. A main texture set from code (not an asset) must outlive the
// debris, which draws with it for up to 1.25 x Lifetime. Reached as MeshFracture::Instance(world).

#include <memory>
#include <vector>

#include "fracture/MeshCutter.h"
#include "render/Drawable.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "scene/Component.h"

namespace qw {

class DebrisBody;
class MeshRenderer;

class MeshFracture : public Component {
  QW_COMPONENT(MeshFracture)

 public:
  int PoolSize = 48;            // debris pieces that can fly at once
  int PiecesPerShatter = 12;    // about this many grid cells are cut from one node
  float Lifetime = 2.5f;        // seconds a piece flies before it is gone (give or take a quarter)
  float ShrinkTime = 0.4f;      // the last seconds of its life, in which a piece shrinks away
  float BurstSpeed = 3.5f;      // speed of pieces away from the centre of what shattered
  float UpSpeed = 2.5f;         // extra speed upwards
  float SpinSpeed = 9.0f;       // largest spin, radians per second
  int MaxTriangles = 2048;      // largest mesh cut without allocating
  int TrianglesPerPiece = 128;  // room each piece has from the start (a boat's largest is about 60)

  // Bounds checked at load; values outside them set from code are clamped at Awake, with a warning.
  static constexpr int kMaxPoolSize = 4096;
  static constexpr int kMaxPiecesPerShatter = 12 * 12 * 12;  // the cutter's grid has at most 12 cells a side
  static constexpr int kMaxTriangles = 32768;

  void VisitFields(FieldVisitor& v) override {
    v("PoolSize", PoolSize);
    v("PiecesPerShatter", PiecesPerShatter);
    v("Lifetime", Lifetime);
    v("ShrinkTime", ShrinkTime);
    v("BurstSpeed", BurstSpeed);
    v("UpSpeed", UpSpeed);
    v("SpinSpeed", SpinSpeed);
    v("MaxTriangles", MaxTriangles);
    v("TrianglesPerPiece", TrianglesPerPiece);
  }
  void CheckFields() const override;

  MeshFracture();
  ~MeshFracture() override;

  // The scene's fracture service, or nullptr when the scene has none.
  static MeshFracture* Instance(World& world);

  // Hides the enabled mesh renderers of node and its active descendants and throws their pieces.
  // Pieces come from the pool; when it runs dry the remaining pieces are left out. Returns the number
  // of pieces thrown.
  int Shatter(Node& node);

  int FlyingCount() const { return m_flying; }
  int FreeCount() const { return static_cast<int>(m_free.size()); }

  void Awake() override;
  void LateUpdate() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  static constexpr int kMaxSubMeshes = 4;
  struct Piece {
    Mesh mesh{"Debris"};
    // Copies, because the shattered node (and its renderers' own materials) may go before the piece.
    Material materials[kMaxSubMeshes];
    Drawable drawables[kMaxSubMeshes];
    int drawableCount = 0;
    DebrisBody* body = nullptr;
    Bounds localBounds;
    float age = 0;
    float lifetime = 0;
    bool flying = false;
  };

  void Release(Piece& piece);
  // Builds the piece from the cutter's pieces [first, last) of one cell and throws it.
  void Launch(Piece& piece, const MeshRenderer& renderer, std::size_t first, std::size_t last, const Vec3& centre);

  std::vector<std::unique_ptr<Piece>> m_pieces;
  std::vector<Piece*> m_free;
  std::vector<MeshRenderer*> m_renderers;  // scratch for Shatter
  std::vector<Vec3> m_positions, m_normals;
  std::vector<Vec2> m_uvs;
  std::vector<RGBA> m_colors;
  std::vector<std::uint32_t> m_indices;
  MeshCutter m_cutter;
  int m_flying = 0;
  bool m_registered = false;
};

}  // namespace qw
