#include "track/DecalSegment.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "render/Mesh.h"
#include "track/Track.h"
#include "track/TrackBuilder.h"

namespace qw {

namespace {

constexpr std::uint32_t kQuadTriangles[6] = {0, 1, 2, 0, 2, 3};

// Merge list of a ribbon's pieces; kept between builds so a rebuild during play allocates nothing.
std::vector<CombineInstance>& Pieces() {
  static std::vector<CombineInstance> pieces = [] {
    std::vector<CombineInstance> room;
    room.reserve(256);
    return room;
  }();
  return pieces;
}

}  // namespace

DecalSegment::DecalSegment(int index, const Track& track, float dist, float lateral, float height, float width,
                           float segmentLength)
    : DecalSegment(index, track, dist, lateral, height, width, FrameAt(track, dist),
                   FrameAt(track, dist + segmentLength)) {}

DecalSegment::DecalSegment(int index, const Track& track, float dist, float lateral, float height, float width,
                           const Frame& start, const Frame& end)
    : Segment(index, start, end, track),
      Mesh(TrackBuilder::GetMeshPool().AllocateMesh()),
      m_width(width),
      m_height(height),
      m_dist(dist),
      m_lateral(lateral) {}

void DecalSegment::Build(int segmentIndex, int segmentCount, bool clamp) {
  if (!Mesh) return;
  const TrackDetails& details = Details();
  const float lat = m_lateral;
  const float halfWidth = m_width / 2;
  // Both ends of the piece are cut at the limits where it starts.
  const Vec2 limits = TrackBuilder::GetLateralLimits(m_dist, *m_track);
  float left = lat - halfWidth;
  float right = lat + halfWidth;
  if (clamp) {
    left = std::max(limits.x, left);
    right = std::min(limits.y, right);
    // A ribbon lying wholly beyond an edge is cut to nothing at that edge.
    if (left > right) left = right = std::clamp(lat, limits.x, limits.y);
  }
  // Where the edges fall on the texture: 0.5 on the centre line, 0 and 1 at the full width, so a
  // cut edge cuts the picture rather than squeezing it.
  const auto u = [&](float edge) { return m_width > 0 ? std::clamp(0.5f + (edge - lat) / m_width, 0.0f, 1.0f) : 0.5f; };
  const float uL = u(left);
  const float uR = u(right);

  const Vec3 f[2] = {ForwardOf(Forward), ForwardOf(NextForward)};
  const Vec3 r[2] = {RightOf(Forward), RightOf(NextForward)};
  const float lift = details.BaseHeight + details.WaterLevel + m_height;
  const Vec3 d[2] = {Pos + Dir::Up * lift, NextPos + Dir::Up * lift};
  const Vec3 verts[4] = {d[0] + r[0] * left, d[1] + r[1] * left, d[1] + r[1] * right, d[0] + r[0] * right};
  // Both ends take the start's right axis, as the flume's own strips do.
  const Vec3 u0 = Math::Cross(f[0], r[0]);
  const Vec3 u1 = Math::Cross(f[1], r[0]);
  const Vec3 normals[4] = {u0, u1, u1, u0};
  const float s = 1.0f / static_cast<float>(segmentCount);
  const float v0 = s * static_cast<float>(segmentIndex);
  const float v1 = s * static_cast<float>(segmentIndex + 1);
  const Vec2 uvs[4] = {{uL, v0}, {uL, v1}, {uR, v1}, {uR, v0}};
  Mesh->SetVertices(verts);
  Mesh->SetNormals(normals);
  Mesh->SetUVs(uvs);
  Mesh->SetTriangles(kQuadTriangles);
}

void DecalFrames::Reserve(int pieces) { Pieces.reserve(static_cast<std::size_t>(std::max(pieces, 0))); }

bool DecalFrames::Holds(const Track& track, float startDist, float length, int count) const {
  return m_track == &track && m_startDist == startDist && m_length == length && m_count == count &&
         m_trackLength == track.TrackLength && static_cast<int>(Pieces.size()) == count;
}

void DecalFrames::Measure(const Track& track, float startDist, float length, int count) {
  Pieces.clear();
  m_track = &track;
  m_startDist = startDist;
  m_length = length;
  m_count = count;
  m_trackLength = track.TrackLength;
  const float pieceLength = count > 0 ? length / static_cast<float>(count) : 0.0f;
  const float trackLength = track.TrackLength;
  // Neighbouring pieces share their joint, so each joint is measured once (unless the ribbon
  // wraps there, where the next piece starts at the centreline's start).
  Segment::Frame joint;
  float jointDist = -1;
  for (int i = 0; i < count; ++i) {
    // A ribbon running past the end of the centreline carries on from its start. Each piece is
    // placed from the ribbon's start rather than from the piece before, so rounding never adds
    // up, and a piece a hair short of the end (which would have no length left) starts at 0.
    float dist = startDist + pieceLength * static_cast<float>(i);
    if (trackLength > 0) {
      dist = std::fmod(dist, trackLength);
      if (trackLength - dist < pieceLength * 1e-3f) dist = 0;
    }
    const bool shared = i > 0 && std::abs(dist - jointDist) <= pieceLength * 1e-4f;
    const Segment::Frame start = shared ? joint : Segment::FrameAt(track, dist);
    jointDist = dist + pieceLength;
    joint = Segment::FrameAt(track, jointDist);
    Pieces.push_back({dist, start, joint});
  }
}

std::shared_ptr<Mesh> TrackBuilder::BuildDecalMesh(const Track& track, float startDist, float lateralAbs, float width,
                                                   float height, float length, int segmentCount, bool clamp,
                                                   std::shared_ptr<Mesh> existingMesh, DecalFrames* frames) {
  if (!existingMesh) existingMesh = std::make_shared<qw::Mesh>("Decal");
  const int count = std::max(segmentCount, 0);
  // Without a decal's own record of its frames, a scratch one measured afresh.
  static DecalFrames scratch = [] {
    DecalFrames room;
    room.Reserve(256);
    return room;
  }();
  DecalFrames& measured = frames ? *frames : scratch;
  if (!frames || !measured.Holds(track, startDist, length, count)) measured.Measure(track, startDist, length, count);
  MeshPool& pool = GetMeshPool();
  std::vector<CombineInstance>& pieces = Pieces();
  pieces.clear();
  for (int i = 0; i < count; ++i) {
    const DecalFrames::Piece& at = measured.Pieces[static_cast<std::size_t>(i)];
    DecalSegment piece(i, track, at.Dist, lateralAbs, height, width, at.Start, at.End);
    piece.Build(i, count, clamp);
    if (piece.Mesh) pieces.push_back({piece.Mesh, 0, Mat4(1.0f)});
  }
  existingMesh->Clear();
  // The pieces' normals are kept as built: each quad lies flat on the water it follows.
  existingMesh->CombineMeshes(pieces, true, false);
  for (const CombineInstance& piece : pieces) pool.FreeMesh(const_cast<qw::Mesh*>(piece.mesh));
  pieces.clear();
  return existingMesh;
}

}  // namespace qw
