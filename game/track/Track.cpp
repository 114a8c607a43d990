/*
 * Setup picks the centreline spline, readies the decal pool and calls Render, which returns what
 * the last build borrowed, measures the spline, has TrackBuilder build the segments and lays the
 * start and finish lines. Position queries then go through the spline adapter, while lateral
 * limits come from the built segments. The pool of decal containers serves both the lines and
 * later callers. Teardown drops that pool, returns the segments' meshes and detaches the built
 * meshes from the nodes that show them.
 */
#include "track/Track.h"

#include <algorithm>
#include <cmath>

#include "core/Log.h"
#include "flow/GameSettings.h"
#include "flow/ObjectPool.h"
#include "flow/PoolStock.h"
#include "physics/MeshCollider.h"
#include "presentation/Extensions.h"
#include "render/Mesh.h"
#include "render/MeshFilter.h"
#include "render/MeshRenderer.h"
#include "scene/Node.h"
#include "scene/World.h"
#include "spline/BezierSpline.h"
#include "spline/CurveSpline.h"
#include "track/TrackBuilder.h"
#include "track/TrackDecal.h"
#include "track/TrackDecals.h"

namespace qw {

Track::Track() = default;
Track::~Track() = default;

// A CurveSpline wins when the object carries both kinds. On failure the adapter is cleared, which
// is what makes the position queries fall back to the node's position.
bool Track::Setup(Level* level) {
  m_level = level;
  if (const auto* curve = GetComponent<CurveSpline>()) {
    m_splineInterface = std::make_unique<CurveSplineInterface>(*curve);
  } else if (const auto* spline = GetComponent<BezierSpline>()) {
    m_splineInterface = std::make_unique<NodeSplineInterface>(*spline);
  } else {
    m_splineInterface.reset();
    Log::Error("Track ", GetNode().Path(), " has no centreline (no CurveSpline or BezierSpline component)");
    TrackLength = 0;
    m_segmentLength = 0;
    return false;
  }
  // The pool has to exist before Render, whose last step takes containers from it for the lines.
  CreateDecalPool();
  Render();
  // Looked up only after the build, because TrackBuilder creates these children when the template
  // has none.
  m_water = Extensions::FindIncludingInactive(&GetNode(), "Water");
  m_water2 = Extensions::FindIncludingInactive(&GetNode(), "Water2");
  return true;
}

// Destroy comes first so that the meshes of the last build are back in the shared pool before the
// new one borrows. A length of 120 over 240 segments gives 0.5 each; a count of zero or less gives
// 0 instead of a division by zero.
void Track::Render() {
  Destroy();
  // Measured on every build, so a rebuild after the layout changed cuts the new segment count.
  TrackLength = m_splineInterface ? m_splineInterface->Length() : 0.0f;
  m_segmentLength = TrackData.SegmentsCount > 0 ? TrackLength / static_cast<float>(TrackData.SegmentsCount) : 0.0f;
  m_trackSegments = TrackBuilder::BuildTrack(m_level, *this);
  // The start and finish lines belong to the flume as built, so a rebuild lays them again.
  CreateLines();
}

// A pool kept from an earlier call is reset and used again, so a repeated Setup makes no second
// set of containers. Without a template the track still builds, and CreateDecal returns nullptr;
// that is logged only when the settings ask for decals.
void Track::CreateDecalPool() {
  if (m_trackDecals) {
    m_trackDecals->Reset();
    return;
  }
  const GameSettings& settings = GameSettings::Instance(GetWorld());
  if (!settings.TrackDecalsTemplate) {
    if (settings.MaxTrackDecals > 0)
      Log::Error("Track ", GetNode().Path(), ": the settings name no TrackDecalsTemplate; no lines or wakes");
    return;
  }
  const int count = std::clamp(settings.MaxTrackDecals, 0, GameSettings::kMaxPoolSize);
  // The decals of a discarded track, when there are some, else new copies.
  m_trackDecals = PoolStock::Of(GetWorld()).Take("TrackDecals", *settings.TrackDecalsTemplate, count, GetNode());
  if (m_trackDecals) return;
  Node& parent = GetWorld().CreateNode("TrackDecals", &GetNode());
  m_trackDecals = std::make_unique<ObjectPool>("TrackDecals", *settings.TrackDecalsTemplate, parent, count);
}

void Track::HandOverDecals() {
  if (m_trackDecals) PoolStock::Of(GetWorld()).Keep(GetWorld(), std::move(m_trackDecals));
}

// Each line spans the water's width, centred on the lane, and is half as long as it is wide: a
// width of 3 gives a length of 1.5, cut into 15 pieces. The height of 0.001 lifts it just off the
// surface.
void Track::CreateLines() {
  const float width = TrackData.WaterWidth;
  for (float dist : {TrackData.StartLineDist, TrackData.EndLineDist})
    CreateDecal(TrackDecalType::Chequer, dist, 0.0f, width, 0.001f, width * 0.5f);
}

TrackDecal* Track::CreateDecal(TrackDecalType type, float trackDist, float lateralAbs, float width, float height,
                               float length) {
  Node* container = m_trackDecals ? m_trackDecals->AllocateObject() : nullptr;
  if (!container) return nullptr;
  auto* decals = container->GetComponent<TrackDecals>();
  if (!decals) {
    Log::Error("Track ", GetNode().Path(), ": decal container \"", container->Name(), "\" has no TrackDecals");
    // Handed back at once, or the container would count as active with no decal to show for it.
    m_trackDecals->FreeObject(*container);
    return nullptr;
  }
  // Rounded up so that a remainder still gets a piece: a length of 0.25 gives 3 pieces.
  const int segmentCount = static_cast<int>(std::ceil(length / 0.1f));
  return decals->Setup(m_level, *this, type, trackDist, lateralAbs, width, height, length, segmentCount);
}

// A container's type is told by its active child, which is named after the enum value. The first
// match in ActiveObjects is taken, and nullptr comes back when no active container shows this
// type.
TrackDecal* Track::CreateDecalReusingOldest(TrackDecalType type, float trackDist, float lateralAbs, float width,
                                            float height, float length) {
  if (TrackDecal* decal = CreateDecal(type, trackDist, lateralAbs, width, height, length)) return decal;
  if (!m_trackDecals) return nullptr;
  const std::string_view name = EnumValueName(type);
  for (const Ref<Node>& active : m_trackDecals->ActiveObjects) {
    Node* container = active.Get();
    Node* child = container && !name.empty() ? Extensions::FindIncludingInactive(container, name) : nullptr;
    if (!child || !child->ActiveSelf()) continue;
    m_trackDecals->FreeObject(*container);
    // Returning here also ends the loop, which must not go on over a list that FreeObject has just
    // changed.
    return CreateDecal(type, trackDist, lateralAbs, width, height, length);
  }
  return nullptr;
}

void Track::FreeDecal(Node& container) {
  if (m_trackDecals) m_trackDecals->FreeObject(container);
}

int Track::ActiveDecalCount() const {
  return m_trackDecals ? static_cast<int>(m_trackDecals->ActiveObjects.size()) : 0;
}

std::shared_ptr<Mesh> Track::BuildDecalMesh(float startDist, float lateralAbs, float width, float height, float length,
                                            int segmentCount, bool clamp, std::shared_ptr<Mesh> existingMesh) const {
  return TrackBuilder::BuildDecalMesh(*this, startDist, lateralAbs, width, height, length, segmentCount, clamp,
                                      std::move(existingMesh));
}

void Track::Destroy() {
  if (m_trackDecals) m_trackDecals->Reset();
  for (TrackSegment& segment : m_trackSegments) segment.FreeAllocatedMeshes();
}

void Track::OnDestroy() {
  // The decal containers go down with this tree; there is nothing left to give them back to.
  m_trackDecals.reset();
  // A track torn down without its level's Destroy would otherwise keep pool meshes lent for good.
  Destroy();
  // The built meshes go with this component; nothing below may keep drawing or colliding with them.
  for (const char* name : {"Structure", "Water", "Water2"}) {
    // Three nodes account for all five built meshes, since each water node draws its surface
    // through the filter and holds the lowered copy in its collider.
    Node* node = Extensions::FindIncludingInactive(&GetNode(), name);
    if (!node) continue;
    if (auto* filter = node->GetComponent<MeshFilter>()) filter->SetMesh(static_cast<Mesh*>(nullptr));
    if (auto* collider = node->GetComponent<MeshCollider>()) collider->SetSharedMesh(nullptr);
  }
}

// Distances past the end stay at the end, using the length measured by the last Render.
Vec3 Track::CalcPositionByDistance(float dist) const {
  if (!m_splineInterface) return GetNode().Position();
  return m_splineInterface->CalcPositionByDistance(std::min(dist, TrackLength));
}

Vec3 Track::CalcPositionAndTangentByDistance(float dist, Vec3& forward) const {
  if (!m_splineInterface) {
    forward = Dir::Forward;
    return GetNode().Position();
  }
  return m_splineInterface->CalcPositionAndTangentByDistance(std::min(dist, TrackLength), forward);
}

Vec3 Track::GetPosWithDirAndUp(float dist, Vec3& lookDir, Vec3& up) const {
  const Vec3 pos = CalcPositionAndTangentByDistance(dist, lookDir);
  up = Math::LookRotation(lookDir) * Dir::Up;
  return pos;
}

// Limits wrap around where positions stop: on a track 100 long, a distance of 130 reads the limits
// at 30, but its position is the one at 100.
Vec2 Track::GetLateralLimits(float dist) const { return TrackBuilder::GetLateralLimits(dist, *this); }

Vec2 Track::GetLateralLimits(float dist, bool& isExtended) const {
  return TrackBuilder::GetLateralLimits(dist, *this, isExtended);
}

void Track::AdvanceWaterOffset(int layer, float amount) {
  // Layer 1 drawn over layer 0 in its pass scrolls as layer 0's second texture.
  const bool shared = layer > 0 && TrackBuilder::WaterLayersShareAPass(TrackData);
  Node* water = layer > 0 && !shared ? m_water2.Get() : m_water.Get();
  if (!water) return;
  auto* renderer = water->GetComponent<MeshRenderer>();
  Material* material = renderer ? renderer->GetMaterial(0) : nullptr;
  if (!material) return;
  Vec2& offset = shared ? material->SecondTextureOffset : material->MainTextureOffset;
  // The offset grows without wrapping: 0.9 advanced by 0.2 becomes 1.1.
  offset = Vec2(0.0f, offset.y + amount);
}

// Each mesh is made on first request and then kept, so references to it hold for the track's life.
// The names follow the order of BuiltMeshSlot and must change with it; Count is not a valid slot.
Mesh& Track::BuiltMesh(BuiltMeshSlot slot) {
  static constexpr const char* kNames[] = {"Structure", "Water", "Water2", "WaterCollider", "Water2Collider"};
  auto& mesh = m_builtMeshes[static_cast<int>(slot)];
  if (!mesh) mesh = std::make_unique<Mesh>(kNames[static_cast<int>(slot)]);
  return *mesh;
}

}  // namespace qw
