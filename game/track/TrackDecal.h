#pragma once
// Ribbons drawn on the water that follow the flume: the base decal rebuilds its ribbon in the
// frame after its placement or width changed; the chequer keeps whatever its template shows; the
// wake widens to ten times its width and fades out over a second, then goes back to its pool.

#include <memory>

#include "GameEnums.h"
#include "core/Math.h"
#include "scene/Component.h"
#include "scene/Object.h"
#include "track/DecalSegment.h"

namespace qw {

class Material;
class Mesh;
class MeshFilter;
class Track;
class TrackDecals;

class TrackDecal : public Component {
  QW_COMPONENT(TrackDecal)

 public:
  bool ClampToTrack = true;  // cut the ribbon at the lane's edges
  // Pieces the decal's mesh has room for from the start (a tenth of a unit each), so laying and
  // widening it during play allocates nothing up to that length.
  int ReservePieces = 24;
  static constexpr int kMaxReservePieces = 1024;

  void VisitFields(FieldVisitor& v) override;

  float TrackDist() const { return m_trackDist; }
  void SetTrackDist(float dist);
  float TrackLateral() const { return m_lateralAbs; }
  void SetTrackLateral(float lateral);
  float Width() const { return m_width; }
  void SetWidth(float width);
  float Height() const { return m_height; }
  float Length() const { return m_length; }
  int SegmentCount() const { return m_segmentCount; }
  bool IsDirty() const { return m_dirty; }
  TrackDecals* Container() const;

  // Shows this decal (its own object is activated) at the placement given, built on the next step.
  virtual void Setup(TrackDecals& container, Track& track, float trackDist, float lateralAbs, float width, float height,
                     float length, int segmentCount);
  // Refills the filter's mesh with the ribbon as placed now.
  void BuildMesh();

  // The decal's own mesh, made here so that laying a decal during play makes none.
  void Awake() override;
  void Update() override;

 protected:
  Ref<TrackDecals> m_container;
  Ref<Track> m_track;
  int m_segmentCount = 0;
  float m_trackDist = 0;
  float m_width = 0;
  float m_length = 0;
  float m_lateralAbs = 0;
  float m_height = 0;
  bool m_dirty = false;

 private:
  std::shared_ptr<Mesh> m_mesh;
  DecalFrames m_frames;
};

// A line across the flume that shows its template's own mesh: placed, never rebuilt.
class ChequerTrackDecal : public TrackDecal {
  QW_COMPONENT(ChequerTrackDecal)

 public:
  void Update() override {}
};

class WakeTrackDecal : public TrackDecal {
  QW_COMPONENT(WakeTrackDecal)

 public:
  static constexpr float kLifeTime = 1.0f;  // seconds
  static constexpr float kEndWidthScale = 10.0f;
  static constexpr float kStartAlpha = 0.5f;

  void Setup(TrackDecals& container, Track& track, float trackDist, float lateralAbs, float width, float height,
             float length, int segmentCount) override;

  float LifeTime() const { return m_lifeTime; }
  // The tint the wake is drawn with (its alpha fades it).
  RGBA TintColor() const;

  void Awake() override;
  void Update() override;

 private:
  Material* m_material = nullptr;  // the renderer's own copy
  float m_lifeTime = 0;
  float m_lifeTimeStart = kLifeTime;
  float m_startWidth = 0;
  float m_endWidth = 0;
};

}  // namespace qw
