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

// A ribbon's channels as it is built; kept between builds so a rebuild during play allocates nothing.
struct Scratch {
  std::vector<Vec3> vertices, normals;
  std::vector<Vec2> uvs;
  std::vector<std::uint32_t> indices;
  void Clear() {
    vertices.clear();
    normals.clear();
    uvs.clear();
    indices.clear();
  }
};
Scratch& TheScratch() {
  static Scratch scratch = [] {
    constexpr std::size_t kPieces = 256;
    Scratch room;
    room.vertices.reserve(4 * kPieces);
    room.normals.reserve(4 * kPieces);
    room.uvs.reserve(4 * kPieces);
    room.indices.reserve(6 * kPieces);
    return room;
  }();
  return scratch;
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

DecalPlace DecalPlace::Of(const Segment& piece, const Track& track, float dist) {
  DecalPlace place;
  place.Pos = piece.Pos;
  place.NextPos = piece.NextPos;
  place.Right = Segment::RightOf(piece.Forward);
  place.NextRight = Segment::RightOf(piece.NextForward);
  // Both ends take the start's right axis, as the flume's own strips do.
  place.Up = Math::Cross(Segment::ForwardOf(piece.Forward), place.Right);
  place.NextUp = Math::Cross(Segment::ForwardOf(piece.NextForward), place.Right);
  // Both ends of the piece are cut at the limits where it starts.
  place.Limits = TrackBuilder::GetLateralLimits(dist, track);
  return place;
}

void DecalPlace::Quad(float lateral, float width, float lift, int segmentIndex, int segmentCount, bool clamp,
                      Vec3 (&verts)[4], Vec3 (&normals)[4], Vec2 (&uvs)[4]) const {
  const float halfWidth = width / 2;
  float left = lateral - halfWidth;
  float right = lateral + halfWidth;
  if (clamp) {
    left = std::max(Limits.x, left);
    right = std::min(Limits.y, right);
    // A ribbon lying wholly beyond an edge is cut to nothing at that edge.
    if (left > right) left = right = std::clamp(lateral, Limits.x, Limits.y);
  }
  // Where the edges fall on the texture: 0.5 on the centre line, 0 and 1 at the full width, so a
  // cut edge cuts the picture rather than squeezing it.
  const auto u = [&](float edge) { return width > 0 ? std::clamp(0.5f + (edge - lateral) / width, 0.0f, 1.0f) : 0.5f; };
  const float uL = u(left);
  const float uR = u(right);
  const Vec3 d[2] = {Pos + Dir::Up * lift, NextPos + Dir::Up * lift};
  verts[0] = d[0] + Right * left;
  verts[1] = d[1] + NextRight * left;
  verts[2] = d[1] + NextRight * right;
  verts[3] = d[0] + Right * right;
  normals[0] = normals[3] = Up;
  normals[1] = normals[2] = NextUp;
  const float s = 1.0f / static_cast<float>(segmentCount);
  const float v0 = s * static_cast<float>(segmentIndex);
  const float v1 = s * static_cast<float>(segmentIndex + 1);
  uvs[0] = {uL, v0};
  uvs[1] = {uL, v1};
  uvs[2] = {uR, v1};
  uvs[3] = {uR, v0};
}

void DecalSegment::Build(int segmentIndex, int segmentCount, bool clamp) {
  if (!Mesh) return;
  const TrackDetails& details = Details();
  const float lift = details.BaseHeight + details.WaterLevel + m_height;
  Vec3 verts[4], normals[4];
  Vec2 uvs[4];
  DecalPlace::Of(*this, *m_track, m_dist)
      .Quad(m_lateral, m_width, lift, segmentIndex, segmentCount, clamp, verts, normals, uvs);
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
    Pieces.push_back({dist, start, joint, DecalPlace::Of(Segment(i, start, joint, track), track, dist)});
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
  // The pieces' quads, one after the other, straight into the mesh through lists kept between
  // builds. Each quad lies flat on the water it follows, its normals as placed.
  Scratch& out = TheScratch();
  out.Clear();
  const TrackDetails& details = track.TrackData;
  const float lift = details.BaseHeight + details.WaterLevel + height;
  Vec3 verts[4], normals[4];
  Vec2 uvs[4];
  for (int i = 0; i < count; ++i) {
    measured.Pieces[static_cast<std::size_t>(i)].Place.Quad(lateralAbs, width, lift, i, count, clamp, verts, normals,
                                                            uvs);
    const auto base = static_cast<std::uint32_t>(out.vertices.size());
    out.vertices.insert(out.vertices.end(), std::begin(verts), std::end(verts));
    out.normals.insert(out.normals.end(), std::begin(normals), std::end(normals));
    out.uvs.insert(out.uvs.end(), std::begin(uvs), std::end(uvs));
    for (std::uint32_t index : kQuadTriangles) out.indices.push_back(base + index);
  }
  existingMesh->Clear();
  existingMesh->SetVertices(out.vertices);
  existingMesh->SetNormals(out.normals);
  existingMesh->SetUVs(out.uvs);
  existingMesh->SetTriangles(out.indices);
  return existingMesh;
}

}  // namespace qw
