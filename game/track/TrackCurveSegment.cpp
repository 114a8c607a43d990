/*
 * Turns a boat's contact into a lit piece of a curve. Setup takes the strip's colours and dims
 * them on the mesh; a contact then goes through SetTraversed, which brightens the strip, starts
 * the stars and reports to the curve. The built colours are kept apart from those shown, so each
 * change of brightness starts from the originals.
 */
#include "track/TrackCurveSegment.h"

#include <string>

#include "particles/ParticleEmitter.h"
#include "physics/Contact.h"
#include "physics/MeshCollider.h"
#include "players/HumanPlayer.h"
#include "presentation/Extensions.h"
#include "render/Mesh.h"
#include "render/MeshFilter.h"
#include "render/MeshRenderer.h"
#include "scene/Layers.h"
#include "scene/Node.h"
#include "track/TrackCurve.h"
#include "track/TrackDetails.h"
#include "track/TrackSegment.h"

namespace qw {

void TrackCurveSegment::Setup(TrackCurve& curve, int index, const TrackSegment& segment,
                              const TrackDetails& trackDetails) {
  m_curve = curve;
  GetNode().SetName(std::to_string(index + 1));
  m_index = index;
  Traversed = false;

  if (auto* filter = GetComponent<MeshFilter>()) filter->SetMesh(segment.CurveMesh);
  if (auto* collider = GetComponent<MeshCollider>()) collider->SetSharedMesh(segment.CurveCollisionMesh);
  if (auto* renderer = GetComponent<MeshRenderer>()) renderer->SetSharedMaterial(0, trackDetails.CurveMaterial.Get());

  // The pool lends no strip once it runs dry; such a piece has nothing to show or light.
  m_colors.clear();
  // Copied before SetColors first writes to this mesh: taken later, the dimmed colours would pass
  // for full strength.
  if (segment.CurveMesh) m_colors.assign(segment.CurveMesh->Colors().begin(), segment.CurveMesh->Colors().end());
  m_shown.resize(m_colors.size());

  m_starEffect = Extensions::FindIncludingInactive(&GetNode(), "StarEffect");
  if (Node* stars = m_starEffect.Get()) {
    stars->SetActive(false);
    if (auto* emitter = stars->GetComponent<ParticleEmitter>(); emitter && !m_colors.empty()) {
      RGBA hue = m_colors[0];
      hue.a = 1;
      emitter->SetStartColor(hue);
    }
  }
  SetColors(false);
}

void TrackCurveSegment::SetTraversed(bool informCurve) {
  if (Traversed) return;
  SetColors(true);
  // Set before the curve is told, so another call during the report returns at once and the piece
  // counts once.
  Traversed = true;
  if (Node* stars = m_starEffect.Get()) {
    // The piece's node is placed without an offset, so the strip's middle has to come from the
    // drawn bounds.
    if (const auto* renderer = GetComponent<MeshRenderer>()) stars->SetPosition(renderer->WorldBounds().center);
    stars->SetActive(true);  // its emitter plays from the start as it wakes
  }
  if (TrackCurve* curve = m_curve.Get(); informCurve && curve) curve->OnSegmentTraversed(*this);
}

void TrackCurveSegment::SetColors(bool highlighted) {
  const auto* filter = GetComponent<MeshFilter>();
  Mesh* mesh = filter ? filter->GetMesh() : nullptr;
  // A strip of another size is no longer this piece's (a rebuild let go of it).
  if (!mesh || mesh->VertexCount() != static_cast<int>(m_colors.size())) return;
  const float scale = highlighted ? 1.0f : kUnlitScale;
  // Scaled from the built colours, so repeated calls don't compound: a channel of 0.8 shows as 0.2
  // unlit and as 0.8 when lit.
  for (std::size_t i = 0; i < m_colors.size(); ++i) m_shown[i] = m_colors[i] * scale;
  mesh->SetColors(m_shown);
}

void TrackCurveSegment::OnContact(const Contact& contact) {
  Node* other = contact.otherNode;
  if (!other || other->Layer() != Layers::Player) return;
  if (!Extensions::GetComponentInParents<HumanPlayer>(other)) return;
  SetTraversed(true);
}

}  // namespace qw
