#pragma once
// The track of a level: a component on the object made from a track template, beside the
// centreline spline and with the designer's layout record. It measures the centreline, cuts it
// into equal segments, builds the flume, and answers the queries by distance through which
// racers, props, coins, ducks and the camera place themselves on the flume.

#include <memory>
#include <vector>

#include "GameEnums.h"
#include "core/Math.h"
#include "render/Mesh.h"
#include "scene/Component.h"
#include "scene/Object.h"
#include "track/SplineInterface.h"
#include "track/TrackDetails.h"
#include "track/TrackSegment.h"

namespace qw {

class Level;
class ObjectPool;
class TrackDecal;

class Track : public Component {
  QW_COMPONENT(Track)

 public:
  float TrackLength = 0;  // set by Setup from the centreline
  TrackDetails TrackData;

  void VisitFields(FieldVisitor& v) override { v("TrackData", TrackData); }

  const std::vector<TrackSegment>& TrackSegments() const { return m_trackSegments; }
  float SegmentLength() const { return m_segmentLength; }
  Level* GetLevel() const { return m_level; }

  // Measures the centreline and builds the whole flume; called once by the owning level right
  // after the track is made and parented. False (logged) when the track object carries no spline,
  // in which case nothing is built and the queries answer the track node's position.
  bool Setup(Level* level);
  // Frees the current build's meshes and builds everything again.
  void Render();
  // Gives the segments' borrowed meshes back to the pool; the segments themselves stay.
  void Destroy();
  // For a track about to be discarded: its decals' pool goes to the world's PoolStock, for the
  // next track set up to take ready made, and the track is left with none.
  void HandOverDecals();

  Vec3 CalcPositionByDistance(float dist) const;
  Vec3 CalcPositionAndTangentByDistance(float dist, Vec3& forward) const;
  Vec3 GetPos(float dist) const { return CalcPositionByDistance(dist); }
  Vec3 GetPosWithDir(float dist, Vec3& lookDir) const { return CalcPositionAndTangentByDistance(dist, lookDir); }
  // As GetPosWithDir, and the up axis of the look rotation along lookDir with world up.
  Vec3 GetPosWithDirAndUp(float dist, Vec3& lookDir, Vec3& up) const;
  Vec3 GetEndPos(Vec3& forward) const { return CalcPositionAndTangentByDistance(TrackLength, forward); }
  float StartLineDist() const { return TrackData.StartLineDist; }
  Vec3 StartLinePos() const { return CalcPositionByDistance(TrackData.StartLineDist); }

  Vec2 GetLateralLimits(float dist) const;
  Vec2 GetLateralLimits(float dist, bool& isExtended) const;

  // A decal from the track's pool (nullptr when every container is out), cut into pieces a tenth of
  // a unit long; whether it is cut at the lane's edges is the decal's own setting.
  TrackDecal* CreateDecal(TrackDecalType type, float trackDist, float lateralAbs, float width, float height,
                          float length);
  // As CreateDecal, but with the pool empty the oldest decal of the same type is taken back and
  // laid again, so short-lived decals (wakes) always appear and lasting ones are never taken.
  TrackDecal* CreateDecalReusingOldest(TrackDecalType type, float trackDist, float lateralAbs, float width,
                                       float height, float length);
  // Gives a decal container back to the pool.
  void FreeDecal(Node& container);
  // Decal containers handed out and not yet given back.
  int ActiveDecalCount() const;
  ObjectPool* DecalPool() const { return m_trackDecals.get(); }
  std::shared_ptr<Mesh> BuildDecalMesh(float startDist, float lateralAbs, float width, float height, float length,
                                       int segmentCount, bool clamp, std::shared_ptr<Mesh> existingMesh) const;

  // Scrolls layer 1 ("Water2") or layer 0 ("Water") along the flume: the texture offset becomes
  // (0, y + amount), dropping any sideways offset. Layer 1 drawn in layer 0's pass (see
  // TrackBuilder::WaterLayersShareAPass) is layer 0's second texture.
  void AdvanceWaterOffset(int layer, float amount);

  // The meshes a build fills: the merged body, the two water layers and their colliders. The
  // track keeps them (its child objects only show them), and a rebuild refills the same meshes.
  enum class BuiltMeshSlot { Structure, Water, Water2, WaterCollider, Water2Collider, Count };
  Mesh& BuiltMesh(BuiltMeshSlot slot);

  void OnDestroy() override;

  Track();  // out of line, where the pool's type is complete
  ~Track() override;

 private:
  void CreateDecalPool();
  void CreateLines();

  Level* m_level = nullptr;  // the level owns this track's object, so it outlives it
  Ref<Node> m_water;
  Ref<Node> m_water2;
  std::unique_ptr<SplineInterface> m_splineInterface;
  std::unique_ptr<ObjectPool> m_trackDecals;
  std::vector<TrackSegment> m_trackSegments;
  float m_segmentLength = 0;
  std::unique_ptr<Mesh> m_builtMeshes[static_cast<int>(BuiltMeshSlot::Count)];
};

}  // namespace qw
