/*
 * Turns stretches of a track's centreline into geometry. A segment's constructor samples its two
 * end frames and borrows a body mesh; Build then works out the corners at both ends, fills that
 * mesh, sets the lateral limits, passes a quad to the shared water strip and adds curve meshes
 * where the segment is widened. Build also reads the following segment, so the whole array must
 * exist with its widening and curve scales set before the first Build. Nothing returns the meshes
 * on destruction; FreeAllocatedMeshes has to be called.
 */
#include "track/TrackSegment.h"

#include <cmath>

#include "core/Log.h"
#include "core/Text.h"
#include "presentation/HSBColor.h"
#include "render/Mesh.h"
#include "track/Track.h"
#include "track/TrackBuilder.h"
#include "track/WaterMeshData.h"

namespace qw {

namespace {

// Eight separate quads of four vertices, two triangles each. The second quad is wound the other
// way because the underside lists its corners in the same order as the floor top but faces down.
constexpr std::uint32_t kBodyTriangles[48] = {0,  1,  2,  0,  2,  3,  4,  7,  6,  4,  6,  5,  8,  9,  10, 8,
                                              10, 11, 12, 13, 14, 12, 14, 15, 16, 17, 18, 16, 18, 19, 20, 21,
                                              22, 20, 22, 23, 24, 25, 26, 24, 26, 27, 28, 29, 30, 28, 30, 31};

// A closed box over eight shared corners, 0 to 3 on top and 4 to 7 beneath them; the strip and its
// trigger slab both use it.
constexpr std::uint32_t kCurveTriangles[36] = {0, 1, 2, 0, 2, 3, 7, 5, 4, 7, 6, 5, 5, 1, 0, 5, 0, 4,
                                               7, 3, 2, 7, 2, 6, 4, 0, 3, 4, 3, 7, 2, 1, 5, 2, 5, 6};

std::string VecText(const Vec3& v) {
  return "(" + Strings::FormatFloat(v.x) + ", " + Strings::FormatFloat(v.y) + ", " + Strings::FormatFloat(v.z) + ")";
}

}  // namespace

Segment::Segment(int index, float dist, float segmentLength, const Track& track)
    : Segment(index, FrameAt(track, dist), FrameAt(track, dist + segmentLength), track) {}

// The track is held by plain pointer and read again through Details, so it must outlive the
// segment.
Segment::Segment(int index, const Frame& start, const Frame& end, const Track& track)
    : Index(index),
      Pos(start.Pos),
      NextPos(end.Pos),
      Forward(start.Forward),
      NextForward(end.Forward),
      m_track(&track) {}

// Only the node's position is subtracted, not its rotation, so the offset stays along the world
// axes.
Segment::Frame Segment::FrameAt(const Track& track, float dist) {
  Vec3 tangent;
  const Vec3 pos = track.CalcPositionAndTangentByDistance(dist, tangent) - track.GetNode().Position();
  return {pos, Math::LookRotation(tangent)};
}

const TrackDetails& Segment::Details() const { return m_track->TrackData; }

Vec3 Segment::ForwardOf(const Quat& frame) { return frame * Dir::Forward; }

Vec3 Segment::RightOf(const Quat& frame) {
  static const Vec3 kRight = Math::AngleAxis(90.0f, Dir::Up) * Dir::Forward;
  return frame * kRight;
}

// The distance is multiplied out from the index rather than summed, so rounding does not build up:
// with a segment length of 2, index 3 starts at 6.
TrackSegment::TrackSegment(int index, const Track& track)
    : Segment(index, track.SegmentLength() * static_cast<float>(index), track.SegmentLength(), track) {
  ExtendedSide = track.TrackData.GetExtendedSide(index);
  StructureMesh = TrackBuilder::GetMeshPool().AllocateMesh();
}

void TrackSegment::Build(int segmentIndex, const TrackSegment* trackSegments, int segmentCount,
                         WaterMeshData& waterMeshData) {
  const TrackDetails& details = Details();
  const Vec3 up = Dir::Up;
  const Vec3 c[2] = {Pos, NextPos};
  const Vec3 f[2] = {ForwardOf(Forward), ForwardOf(NextForward)};
  const Vec3 r[2] = {RightOf(Forward), RightOf(NextForward)};
  const Vec3 l[2] = {-r[0], -r[1]};
  // Both ends take the start's right axis, as the strip's normals always have.
  const Vec3 u[2] = {Math::Cross(f[0], r[0]), Math::Cross(f[1], r[0])};
  // Heights at each end: floor top, wall top and water surface. The centreline itself is the
  // floor's underside, so the default sizes give 0.01, 0.11 and 0.075 above it.
  Vec3 a[2], t[2], w[2];
  for (int k = 0; k < 2; ++k) {
    a[k] = c[k] + up * details.BaseHeight;
    t[k] = a[k] + up * details.WallHeight;
    w[k] = a[k] + up * details.WaterLevel;
  }
  // By default the half widths are 1 and 0.925, and the wall is 0.075 thick, so the water ends
  // exactly at the walls' inner faces.
  const float hb = details.BaseWidth / 2;
  const float hw = details.WaterWidth / 2;
  const float ww = details.WallWidth;
  // The last segment compares with itself as the next one.
  const TrackSegment& next = trackSegments[Index + 1 < segmentCount ? Index + 1 : Index];
  // Extra width on the right at the start (e) and the end (d). Taking d from the next segment's
  // start makes both sides of a joint agree. The segment before a curve therefore already widens,
  // from 0 to 0.5 with the default scales, though it gets no coloured strip.
  const float e = IsExtended() ? details.CurveWidthScale * CurveScaleStart : 0.0f;
  const float d = next.IsExtended() ? details.CurveWidthScale * next.CurveScaleStart : 0.0f;

  // The row order must match kBodyTriangles, and the floor top must stay first for
  // kFloorTopVertices. Only right-hand corners carry e and d; the left wall never moves.
  const Vec3 body[kBodyVertices] = {
      // floor top
      a[0] + l[0] * hb, a[1] + l[1] * hb, a[1] + r[1] * (hb + d), a[0] + r[0] * (hb + e),
      // floor underside
      c[0] + l[0] * hb, c[1] + l[1] * hb, c[1] + r[1] * (hb + d), c[0] + r[0] * (hb + e),
      // left wall top
      t[0] + l[0] * hb, t[1] + l[1] * hb, t[1] + l[1] * hb + r[1] * ww, t[0] + l[0] * hb + r[0] * ww,
      // left wall outer face
      c[1] + l[1] * hb, t[1] + l[1] * hb, t[0] + l[0] * hb, c[0] + l[0] * hb,
      // left wall inner face
      c[0] + l[0] * hb + r[0] * ww, t[0] + l[0] * hb + r[0] * ww, t[1] + l[1] * hb + r[1] * ww,
      c[1] + l[1] * hb + r[1] * ww,
      // right wall top
      t[0] + r[0] * (hb + e) + l[0] * ww, t[1] + r[1] * (hb + d) + l[1] * ww, t[1] + r[1] * (hb + d),
      t[0] + r[0] * (hb + e),
      // right wall outer face
      c[0] + r[0] * (hb + e), t[0] + r[0] * (hb + e), t[1] + r[1] * (hb + d), c[1] + r[1] * (hb + d),
      // right wall inner face
      c[1] + r[1] * (hb + d) + l[1] * ww, t[1] + r[1] * (hb + d) + l[1] * ww, t[0] + r[0] * (hb + e) + l[0] * ww,
      c[0] + r[0] * (hb + e) + l[0] * ww};

  if (Index == 0) Log::Info("First vert at ", VecText(body[0]));
  // Without a body mesh the segment still sets its limits and adds its water quad.
  if (StructureMesh) {
    StructureMesh->SetVertices(body);
    StructureMesh->SetTriangles(kBodyTriangles);
  }

  // Offsets along the right axis, left limit in x and right limit in y: -0.925 to 0.925 by
  // default, or to 1.425 where the extra width is 0.5.
  LateralLimitsStart = Vec2(-hw, e + hw);
  LateralLimitsEnd = Vec2(-hw, d + hw);

  const float n = static_cast<float>(segmentCount);
  // The texture runs once along the whole track and neighbours share the value at their joint:
  // segment 64 of 256 starts at 0.25.
  const float v0 = static_cast<float>(segmentIndex) / n;
  const float v1 = static_cast<float>(segmentIndex + 1) / n;
  const Vec3 waterVerts[4] = {w[0] + r[0] * LateralLimitsStart.x, w[1] + r[1] * LateralLimitsEnd.x,
                              w[1] + r[1] * LateralLimitsEnd.y, w[0] + r[0] * LateralLimitsStart.y};
  const Vec3 waterNormals[4] = {u[0], u[1], u[1], u[0]};
  const Vec2 waterUVs[4] = {{0, v0}, {0, v1}, {1, v1}, {1, v0}};
  waterMeshData.AddSegmentData(segmentIndex, waterVerts, waterNormals, waterUVs);

  if (IsExtended()) {
    // The water quad also covers the widened lane, so without this lift the strip would lie in the
    // same plane and flicker against it.
    const Vec3 s[2] = {w[0] + u[0] * 0.02f, w[1] + u[1] * 0.02f};
    const Vec3 right[2] = {r[0], r[1]};
    const Vec3 normal[2] = {u[0], u[1]};
    BuildCurveStrip(s, right, normal, e, d, hw);
  }
}

void TrackSegment::BuildCurveStrip(const Vec3 (&s)[2], const Vec3 (&right)[2], const Vec3 (&normal)[2], float e,
                                   float d, float hw) {
  MeshPool& pool = TrackBuilder::GetMeshPool();
  // A second Build without freeing first would overwrite these pointers, and the earlier meshes
  // could no longer be returned.
  CurveMesh = pool.AllocateMesh();
  CurveCollisionMesh = pool.AllocateMesh();
  const Vec3 down = -Dir::Up;
  // The inner edge stays at the normal water limit while the outer one follows e and d. At the end
  // of a curve d is 0, so the two end corners meet and the strip tapers to a point.
  Vec3 verts[8] = {s[0] + right[0] * hw, s[1] + right[1] * hw, s[1] + right[1] * (d + hw), s[0] + right[0] * (e + hw)};
  for (int i = 0; i < 4; ++i) verts[4 + i] = verts[i] + down * 0.01f;
  const Vec3 normals[8] = {normal[0], normal[1], normal[1], normal[0], -normal[0], -normal[1], -normal[1], -normal[0]};
  // The curve values serve as hues at full saturation and brightness, blended from the start edge
  // to the end edge.
  RGBA start = HSBColor(CurveStartNormal, 1, 1).ToColor();
  RGBA end = HSBColor(CurveEndNormal, 1, 1).ToColor();
  start.a = 1;
  end.a = 1;
  const RGBA colors[8] = {start, end, end, start, start, end, end, start};
  if (CurveMesh) {
    CurveMesh->SetVertices(verts);
    CurveMesh->SetNormals(normals);
    CurveMesh->SetColors(colors);
    CurveMesh->SetTriangles(kCurveTriangles);
  }
  // The trigger slab reaches a unit above and below the strip, so a boat riding, bouncing or
  // landing on it passes through it.
  for (int i = 0; i < 4; ++i) {
    // The corners are moved only after the strip has been filled from them; top and bottom go from
    // 0.01 apart to 2.01.
    verts[i] += Dir::Up * 1.0f;
    verts[4 + i] += down * 1.0f;
  }
  if (CurveCollisionMesh) {
    CurveCollisionMesh->SetVertices(verts);
    CurveCollisionMesh->SetTriangles(kCurveTriangles);
  }
}

// Works through the addresses of the members so that each is cleared once returned; a second call
// finds nothing to free.
void TrackSegment::FreeAllocatedMeshes() {
  MeshPool& pool = TrackBuilder::GetMeshPool();
  for (Mesh** mesh : {&CurveMesh, &CurveCollisionMesh, &StructureMesh}) {
    if (*mesh) {
      pool.FreeMesh(*mesh);
      *mesh = nullptr;
    }
  }
}

}  // namespace qw
