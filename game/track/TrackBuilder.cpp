#include "track/TrackBuilder.h"

#include <cmath>

#include "core/Log.h"
#include "flow/GameSettings.h"
#include "physics/MeshCollider.h"
#include "presentation/Extensions.h"
#include "render/Mesh.h"
#include "render/MeshFilter.h"
#include "render/MeshRenderer.h"
#include "scene/Layers.h"
#include "scene/Node.h"
#include "scene/World.h"
#include "track/Track.h"
#include "track/TrackCurve.h"
#include "track/WaterMeshData.h"

namespace qw {

namespace {

// The child of the track's node with this name (inactive ones included), or a new one with zero
// local placement.
Node& FindOrCreateChild(Track& track, std::string_view name) {
  if (Node* found = Extensions::FindIncludingInactive(&track.GetNode(), name)) return *found;
  Node& node = track.GetWorld().CreateNode(std::string(name), &track.GetNode());
  return node;
}

template <class T>
T& Ensure(Node& node) {
  if (T* existing = node.GetComponent<T>()) return *existing;
  return node.AddComponent<T>();
}

// A newly added collider takes the settings' surface material; one already on the template keeps
// what the designer gave it.
MeshCollider& EnsureCollider(Node& node, const AssetRef<PhysicsMaterial>& material) {
  if (auto* existing = node.GetComponent<MeshCollider>()) return *existing;
  auto& collider = node.AddComponent<MeshCollider>();
  collider.Material = material;
  collider.SetSharedMaterial(material.Get());
  return collider;
}

}  // namespace

MeshPool& TrackBuilder::GetMeshPool() {
  static MeshPool pool(MaxMeshes);
  return pool;
}

std::vector<TrackSegment> TrackBuilder::BuildTrack(Level* level, Track& track) {
  const TrackDetails& details = track.TrackData;
  const int n = details.SegmentsCount;
  std::vector<TrackSegment> segments;
  // Loaded templates are checked; a count set in code that the pool could never serve builds nothing.
  if (n <= 0 || n > MaxMeshes) {
    Log::Error("Track ", track.GetNode().Path(), ": ", n, " segments cannot be built (1 to ", MaxMeshes, ")");
    return segments;
  }
  GetMeshPool();  // every mesh exists before the first segment borrows one
  WaterMeshData water(n);
  segments.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) segments.emplace_back(i, track);
  TaperCurves(segments, details);
  for (int i = 0; i < n; ++i) segments[i].Build(i, segments.data(), n, water);
  int missing = 0;
  for (const TrackSegment& s : segments)
    missing += (!s.StructureMesh ? 1 : 0) + (s.IsExtended() && (!s.CurveMesh || !s.CurveCollisionMesh) ? 1 : 0);
  if (missing > 0) {
    Log::Error("Track ", track.GetNode().Path(), ": the mesh pool ran out; ", missing,
               " pieces of the flume are missing (too many tracks or widened segments at once)");
  }

  BuildStructure(track, segments);
  CreateWaterLayer(0, track, details, water);
  CreateWaterLayer(1, track, details, water);

  ClearCurves(track);
  BuildCurves(level, track, segments);
  for (TrackSegment& segment : segments) {
    if (segment.StructureMesh) {
      GetMeshPool().FreeMesh(segment.StructureMesh);
      segment.StructureMesh = nullptr;
    }
  }
  return segments;
}

void TrackBuilder::TaperCurves(std::vector<TrackSegment>& segments, const TrackDetails& details) {
  constexpr float kPi = 3.1415927f;
  const int count = static_cast<int>(segments.size());
  for (const TrackDetails::Curve& curve : details.Curves) {
    const int length = curve.Length;
    // Loaded layouts are checked; one made in code that strays outside the array is skipped.
    if (length <= 0 || curve.Start < 0 || curve.Start > count - length) continue;
    for (int i = 0; i < length; ++i) {
      Segment& s = segments[curve.Start + i];
      s.CurveStartNormal = static_cast<float>(i) / static_cast<float>(length);
      s.CurveEndNormal = static_cast<float>(2 * i + 1) / static_cast<float>(2 * length);
      if (i == 0) {
        const float sine = std::sin(kPi * s.CurveStartNormal);
        s.CurveScaleStart = sine * sine;
      } else {
        s.CurveScaleStart = segments[curve.Start + i - 1].CurveScaleEnd;
      }
      const float sine = std::sin(kPi * s.CurveEndNormal);
      s.CurveScaleEnd = sine * sine;
    }
  }
}

void TrackBuilder::BuildStructure(Track& track, std::vector<TrackSegment>& segments) {
  Node& node = FindOrCreateChild(track, "Structure");
  auto& filter = Ensure<MeshFilter>(node);
  auto& renderer = Ensure<MeshRenderer>(node);
  renderer.SetSharedMaterial(0, track.TrackData.StructureMaterial.Get());
  Mesh& mesh = track.BuiltMesh(Track::BuiltMeshSlot::Structure);
  mesh.Clear();
  std::vector<CombineInstance> pieces;
  pieces.reserve(segments.size());
  for (const TrackSegment& segment : segments) {
    if (segment.StructureMesh) pieces.push_back({segment.StructureMesh, 0, Mat4(1.0f)});
  }
  mesh.CombineMeshes(pieces, true, false);
  mesh.RecalculateNormals();
  mesh.RecalculateBounds();
  if (WaterHidesTheFloor(track.TrackData)) SetAsideTheFloorTop(mesh);
  filter.SetMesh(&mesh);
  MeshCollider& collider = EnsureCollider(node, GameSettings::Instance(track.GetWorld()).StructureMaterial);
  collider.SetSharedMesh(&mesh);
  collider.Prepare();  // its tree builds on a worker while the set-up goes on
}

void TrackBuilder::CreateWaterLayer(int layer, Track& track, const TrackDetails& details, const WaterMeshData& water) {
  const char* name = layer > 0 ? "Water2" : "Water";
  Node& node = FindOrCreateChild(track, name);
  node.SetLayer(Layers::FromName("Water"));
  auto& filter = Ensure<MeshFilter>(node);
  // The lighter layer lies on the same strip: when both layers are textured, the first draws the
  // second's texture over its own in the same pass (a material's second texture), so the flume's
  // pixels are lit and fogged once rather than drawn twice. Layer 1 then keeps only its collider.
  const Texture* lighter = WaterLayersShareAPass(details) ? details.WaterMaterial2->GetMainTexture() : nullptr;
  auto* renderer = layer > 0 && lighter ? node.GetComponent<MeshRenderer>() : &Ensure<MeshRenderer>(node);
  if (layer > 0 && lighter) {
    if (renderer) renderer->SetEnabled(false);
  } else {
    renderer->SetEnabled(true);
    renderer->SetSharedMaterial(0, (layer > 0 ? details.WaterMaterial2 : details.WaterMaterial).Get());
    // The texture repeats once across the flume and once every 8 segments along it.
    const Vec2 scale(1.0f, static_cast<float>(details.SegmentsCount / 8));
    if (Material* own = renderer->GetMaterial(0)) {
      own->MainTextureScale = scale;
      if (layer == 0) {
        own->SetSecondTexture(lighter);
        own->SecondTextureScale = scale;
      }
    }
  }
  Mesh& mesh = track.BuiltMesh(layer > 0 ? Track::BuiltMeshSlot::Water2 : Track::BuiltMeshSlot::Water);
  mesh.Clear();
  mesh.SetVertices(water.Verts);
  mesh.SetTriangles(water.Triangles);
  mesh.SetNormals(water.Normals);
  mesh.SetUVs(water.UVs);
  mesh.RecalculateNormals();
  mesh.RecalculateBounds();
  filter.SetMesh(&mesh);

  // The collider lies a little below the surface drawn.
  Mesh& collision =
      track.BuiltMesh(layer > 0 ? Track::BuiltMeshSlot::Water2Collider : Track::BuiltMeshSlot::WaterCollider);
  collision.Clear();
  std::vector<Vec3> lowered(water.Verts);
  for (Vec3& v : lowered) v.y -= 0.05f;
  collision.SetVertices(lowered);
  collision.SetTriangles(water.Triangles);
  MeshCollider& collider = EnsureCollider(node, GameSettings::Instance(track.GetWorld()).WaterMaterial);
  collider.SetSharedMesh(&collision);
  collider.Prepare();  // the second layer's strip is the first's: it shares that tree
}

bool TrackBuilder::WaterHidesTheFloor(const TrackDetails& details) {
  // The water reaches from wall to wall (the walls' inner faces stand WallWidth inside the base's
  // edges) and lies above the floor.
  const float channel = details.BaseWidth - 2.0f * details.WallWidth;
  return details.WaterWidth >= channel - 1e-4f && details.WaterLevel > details.BaseHeight;
}

void TrackBuilder::SetAsideTheFloorTop(Mesh& body) {
  // The merged sections keep their vertex order, kBodyVertices each, and only the floor's top quad
  // uses a section's first kFloorTopVertices.
  const auto triangles = body.Triangles(0);
  std::vector<std::uint32_t> shown, floor;
  shown.reserve(triangles.size());
  floor.reserve(triangles.size() / 4);
  auto onFloor = [](std::uint32_t v) {
    return v % TrackSegment::kBodyVertices < static_cast<std::uint32_t>(TrackSegment::kFloorTopVertices);
  };
  for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
    const bool top = onFloor(triangles[i]) && onFloor(triangles[i + 1]) && onFloor(triangles[i + 2]);
    std::vector<std::uint32_t>& to = top ? floor : shown;
    to.insert(to.end(), {triangles[i], triangles[i + 1], triangles[i + 2]});
  }
  body.SetSubMeshCount(2);
  body.SetTriangles(shown, 0);
  body.SetTriangles(floor, 1);
}

bool TrackBuilder::WaterLayersShareAPass(const TrackDetails& details) {
  const Material* first = details.WaterMaterial.Get();
  const Material* second = details.WaterMaterial2.Get();
  return first && second && first->GetMainTexture() && second->GetMainTexture();
}

void TrackBuilder::ClearCurves(Track& track) {
  Node& curves = FindOrCreateChild(track, "Curves");
  World& world = track.GetWorld();
  while (curves.ChildCount() > 0) {
    Node* child = curves.Child(0);
    child->SetParent(nullptr, true);
    while (child->ChildCount() > 0) {
      Node* grandchild = child->Child(0);
      // The strips these pieces show were the segments' and went back to the pool with them
      // (Track::Destroy, before this build); by now the pool may have lent them again, to this
      // build or another track, so they are only let go of here, never returned a second time.
      if (auto* filter = grandchild->GetComponent<MeshFilter>()) filter->SetMesh(static_cast<Mesh*>(nullptr));
      // Nor may its trigger keep the slab: until the piece is deleted at the frame's end it would
      // hear the boats inside a slab that is now another piece's.
      if (auto* slab = grandchild->GetComponent<MeshCollider>()) slab->SetSharedMesh(nullptr);
      grandchild->SetParent(nullptr, true);
      world.Destroy(*grandchild);
    }
    world.Destroy(*child);
  }
}

void TrackBuilder::BuildCurves(Level* level, Track& track, std::vector<TrackSegment>& segments) {
  const TrackDetails& details = track.TrackData;
  if (details.Curves.empty()) return;
  const GameSettings& settings = GameSettings::Instance(track.GetWorld());
  std::string field;
  if (const std::string problem = settings.CheckCurves(field); !problem.empty()) {
    Log::Error("Track ", track.GetNode().Path(), ": no curve strips built; GameSettings field \"", field,
               "\": ", problem);
    return;
  }
  Node& container = FindOrCreateChild(track, "Curves");
  World& world = track.GetWorld();
  const int count = static_cast<int>(segments.size());
  for (std::size_t k = 0; k < details.Curves.size(); ++k) {
    const TrackDetails::Curve& curve = details.Curves[k];
    // Loaded layouts are checked; a curve made in code outside the segments is skipped, as in TaperCurves.
    if (curve.Length <= 0 || curve.Start < 0 || curve.Start > count - curve.Length) continue;
    auto* trackCurve = world.Instantiate(*settings.TrackCurveTemplate).GetComponent<TrackCurve>();
    trackCurve->Setup(level, container, static_cast<int>(k));
    for (int j = curve.Start; j < curve.Start + curve.Length; ++j)
      trackCurve->AddSegment(segments[static_cast<std::size_t>(j)], details);
  }
}

const TrackSegment* TrackBuilder::GetTrackSegment(float dist, const Track& track, float& posNormal) {
  const auto& segments = track.TrackSegments();
  posNormal = 0;
  if (segments.empty() || !(track.TrackLength > 0) || !(track.SegmentLength() > 0)) {
    return segments.empty() ? nullptr : &segments.front();
  }
  const float segmentLength = track.SegmentLength();
  if (!std::isfinite(dist)) return &segments.front();
  float d = std::fmod(dist, track.TrackLength);
  if (d < 0) d += track.TrackLength;
  const int last = static_cast<int>(segments.size()) - 1;
  int i = static_cast<int>(std::floor(d / segmentLength));
  if (i > last) i = last;  // a quotient that rounds up to the segment count
  if (i < 0) i = 0;
  posNormal = (d - segmentLength * static_cast<float>(i)) / segmentLength;
  if (!(posNormal >= 0)) posNormal = 0;
  return &segments[static_cast<std::size_t>(i)];
}

Vec2 TrackBuilder::GetLateralLimits(float dist, const Track& track) {
  bool isExtended = false;
  return GetLateralLimits(dist, track, isExtended);
}

Vec2 TrackBuilder::GetLateralLimits(float dist, const Track& track, bool& isExtended) {
  float t = 0;
  const TrackSegment* segment = GetTrackSegment(dist, track, t);
  if (!segment) {
    isExtended = false;
    return Vec2(0.0f);
  }
  isExtended = segment->ExtendedSide != 0;
  t = std::clamp(t, 0.0f, 1.0f);
  return segment->LateralLimitsStart + (segment->LateralLimitsEnd - segment->LateralLimitsStart) * t;
}

}  // namespace qw
