/*
 * Lays a ribbon along the flume and rebuilds it when its placement changes. Setup and the setters
 * store the values and raise m_dirty; the next Update builds the mesh through TrackBuilder and
 * lowers the flag. The wake runs the same cycle in its own Update, where it also changes its width
 * and so asks for further rebuilds as it ages. Awake prepares the mesh and the wake's material
 * that later builds and fades reuse.
 */
#include "track/TrackDecal.h"

#include <algorithm>
#include <cmath>

#include "core/Time.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/MeshFilter.h"
#include "render/MeshRenderer.h"
#include "scene/Node.h"
#include "track/Track.h"
#include "track/TrackBuilder.h"
#include "track/TrackDecals.h"

namespace qw {

TrackDecals* TrackDecal::Container() const { return m_container.Get(); }

void TrackDecal::SetTrackDist(float dist) {
  if (dist == m_trackDist) return;
  m_trackDist = dist;
  m_dirty = true;
}

void TrackDecal::SetTrackLateral(float lateral) {
  if (lateral == m_lateralAbs) return;
  m_lateralAbs = lateral;
  m_dirty = true;
}

void TrackDecal::SetWidth(float width) {
  if (width == m_width) return;
  m_width = width;
  m_dirty = true;
}

void TrackDecal::VisitFields(FieldVisitor& v) {
  v("ClampToTrack", ClampToTrack);
  v("ReservePieces", ReservePieces);
}

void TrackDecal::Awake() {
  m_mesh = std::make_shared<Mesh>(GetNode().Name());
  const int pieces = std::clamp(ReservePieces, 0, kMaxReservePieces);
  // The default 24 pieces reserve 96 and 144 entries; the clamp keeps a negative field from asking
  // for a negative size and caps the request at 4096 and 6144.
  m_mesh->Reserve(4 * pieces, 6 * pieces);
  m_frames.Reserve(pieces);
}

void TrackDecal::Setup(TrackDecals& container, Track& track, float trackDist, float lateralAbs, float width,
                       float height, float length, int segmentCount) {
  GetNode().SetActive(true);
  m_container = container;
  m_track = track;
  m_trackDist = trackDist;
  m_lateralAbs = lateralAbs;
  m_width = width;
  m_height = height;
  m_length = length;
  m_segmentCount = segmentCount;
  // A reused decal may be laid on another stretch or track, so the piece positions kept from the
  // last one must go before the next build.
  m_frames.Forget();
  m_dirty = true;
}

void TrackDecal::BuildMesh() {
  auto* filter = GetComponent<MeshFilter>();
  const Track* track = m_track.Get();
  if (!filter || !track) return;
  // Always into the decal's own mesh: the filter may still show a mesh shared with others (its
  // template's), which must never be overwritten.
  m_mesh = TrackBuilder::BuildDecalMesh(*track, m_trackDist, m_lateralAbs, m_width, m_height, m_length, m_segmentCount,
                                        ClampToTrack, std::move(m_mesh), &m_frames);
  if (filter->GetMesh() != m_mesh.get()) filter->SetMesh(m_mesh);
}

void TrackDecal::Update() {
  if (!m_dirty) return;
  BuildMesh();
  m_dirty = false;
}

void WakeTrackDecal::Awake() {
  TrackDecal::Awake();
  // The wake fades through its own copy of the material, made now rather than when first laid.
  auto* renderer = GetComponent<MeshRenderer>();
  m_material = renderer ? renderer->GetMaterial(0) : nullptr;
}

void WakeTrackDecal::Setup(TrackDecals& container, Track& track, float trackDist, float lateralAbs, float width,
                           float height, float length, int segmentCount) {
  TrackDecal::Setup(container, track, trackDist, lateralAbs, width, height, length, segmentCount);
  m_lifeTime = m_lifeTimeStart = kLifeTime;
  m_startWidth = width;
  m_endWidth = width * kEndWidthScale;
  if (m_material) {
    RGBA tint = m_material->GetColor("_TintColor");
    // A wake that ran its course left this same material at alpha 0, so a reused one would
    // otherwise start out unseen.
    tint.a = kStartAlpha;
    m_material->SetColor("_TintColor", tint);
  }
}

RGBA WakeTrackDecal::TintColor() const { return m_material ? m_material->GetColor("_TintColor") : RGBA(1, 1, 1, 0); }

void WakeTrackDecal::Update() {
  // Built before the width moves on, so a new wake first shows at the width it was given; the
  // change below raises m_dirty again for the next frame.
  if (m_dirty) {
    BuildMesh();
    m_dirty = false;
  }
  m_lifeTime = std::max(0.0f, m_lifeTime - GetTime().DeltaTime());
  // 0 at birth to 1 at the end, rising fast at first.
  const float a = std::sin((1.0f - m_lifeTime / m_lifeTimeStart) * 1.5707964f);
  // Halfway through the lifetime a is about 0.707 and its square 0.5, so a wake laid 1 wide is 5.5
  // wide, and its alpha has dropped from 0.5 to about 0.146.
  const float width = m_startWidth + (m_endWidth - m_startWidth) * std::clamp(a * a, 0.0f, 1.0f);
  SetWidth(width);
  if (m_material) {
    RGBA tint = m_material->GetColor("_TintColor");
    tint.a = (1.0f - a) * kStartAlpha;
    m_material->SetColor("_TintColor", tint);
  }
  if (m_lifeTime <= 0) {
    if (TrackDecals* container = m_container.Get()) container->FreeDecal();
  }
}

}  // namespace qw
