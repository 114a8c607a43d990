#pragma once
// The world around a flume: a ground that follows the track's height, and trees (a cone on a
// cylinder), rocks (low-poly spheres) and hills scattered from a seed beside it, clear of the
// flume. Everything is made once, when the track is built, into a few meshes coloured per vertex
// (the ground, and the pieces in groups along the track so that far groups are culled), drawn
// with one shared lit material; nothing happens per frame.
//
// Sits on a level's "Ground" node. Build(track) is called by whoever sets up the track; without
// that call, Start builds around the nearest Track (in this node's subtree, then its ancestors')
// once that track has been set up.

#include <memory>
#include <vector>

#include "core/Math.h"
#include "level/SceneryPlan.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "scene/Component.h"

namespace qw {

class Track;

class Scenery : public Component {
  QW_COMPONENT(Scenery)

 public:
  int Seed = 1;
  int Trees = 90;
  int Rocks = 40;
  int Hills = 14;
  float Clearance = 3;       // free ground between the flume's side and any piece
  float Spread = 60;         // trees and rocks stand at most this far beside the flume
  float HillSpread = 140;    // hills up to this far
  float HillClearance = 24;  // free ground between the flume and a hill's foot
  float GroundDepth = 3;     // the ground lies this far below the nearby centreline
  float GroundMargin = 160;  // the ground reaches this far past the track's outermost points
  float GroundCell = 12;     // size of the ground's grid squares
  float GroupLength = 120;   // pieces are merged into one mesh per this much track
  RGBA GroundColor{0x7C / 255.0f, 0xCB / 255.0f, 0x5B / 255.0f, 1.0f};
  RGBA HillColor{0x6A / 255.0f, 0xBE / 255.0f, 0x4C / 255.0f, 1.0f};
  RGBA FoliageColor{0x3E / 255.0f, 0xA0 / 255.0f, 0x4A / 255.0f, 1.0f};
  RGBA TrunkColor{0x8A / 255.0f, 0x5A / 255.0f, 0x33 / 255.0f, 1.0f};
  RGBA RockColor{0x9C / 255.0f, 0xA4 / 255.0f, 0xAD / 255.0f, 1.0f};

  void VisitFields(FieldVisitor& v) override;
  void Start() override;

  // Builds (or rebuilds) the ground and the pieces around this track; a second call for the same
  // track changes nothing. False (logged) when the track has no length.
  bool Build(const Track& track);

  // Centreline samples of a set-up track, every spacing units, in world space.
  static std::vector<CentrelineSample> Sample(const Track& track, float spacing);

  SceneryOptions Options() const;
  const std::vector<SceneryPiece>& Pieces() const { return m_pieces; }
  // The ground mesh and the merged piece meshes (empty before Build).
  const Mesh* GroundMesh() const { return m_ground.get(); }
  int GroupCount() const { return static_cast<int>(m_groups.size()); }
  const Mesh& Group(int i) const { return *m_groups[static_cast<std::size_t>(i)]; }

 private:
  void BuildGround(const std::vector<CentrelineSample>& samples, const Mat4& toLocal);
  void BuildGroups(const std::vector<CentrelineSample>& samples, const Mat4& toLocal);
  Node& ShowMesh(const char* name, const Mesh& mesh, Material& material);

  const Track* m_builtFor = nullptr;
  std::vector<SceneryPiece> m_pieces;
  std::unique_ptr<Mesh> m_ground;
  std::vector<std::unique_ptr<Mesh>> m_groups;
  std::vector<Node*> m_shown;  // child nodes showing the meshes (owned by the world)
  Material m_material{"Lit", "Scenery"};
  // The ground lies under everything else: drawn last in the opaque pass, the pixels that the
  // flume, the water, the scenery and the boats cover fail its depth test before they are shaded.
  Material m_groundMaterial{"Lit", "Ground"};
  static constexpr int kGroundQueue = Material::kLastOpaqueQueue;
};

}  // namespace qw
