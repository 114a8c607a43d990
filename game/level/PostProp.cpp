#include "level/PostProp.h"

#include "core/Log.h"
#include "particles/ParticleEmitter.h"
#include "presentation/Extensions.h"
#include "render/MeshRenderer.h"
#include "scene/Node.h"
#include "track/Track.h"

namespace qw {

bool PostProp::Setup(PropType type, Props* container, const PropInitialiser& initialiser) {
  Prop::Setup(type, container, initialiser);
  const auto* post = dynamic_cast<const PostPropInitialiser*>(&initialiser);
  if (!post) return RefuseInitialiser("PostPropInitialiser");
  m_postInitialiser = *post;
  Node& node = GetNode();
  qw::Track* track = Track();
  if (!track) {
    Log::Error(node.Path(), ": a post set up with no track stays where it is");
    return true;
  }

  Vec3 direction, up;
  const Vec3 p = track->GetPosWithDirAndUp(post->Dist, direction, up);
  const Vec2 limits = track->GetLateralLimits(post->Dist);
  // The racers' lateral axis, positive to the right of travel. The post stands at 1.25 times the
  // chosen side's limit, so it is always outside the flume, however wide a curve makes one edge.
  const Vec3 right = -Math::Cross(direction, up);
  const Vec3 q = p + right * ((post->Left ? limits.x : limits.y) * 1.25f);

  // The anchor is one unit tall standing on its origin: a column from the ground to 1 above the
  // flume.
  Node* anchor = Extensions::FindIncludingInactive(&node, "Anchor");
  if (anchor) anchor->SetLocalScale(Vec3(1, q.y - post->GroundHeight + 1, 1));

  // The ring sits 0.5 below the top of the column. Measured upright and from the post's own
  // height, so a post taken again from the pool, wherever it stood before, gets the same ring.
  node.SetRotation(kIdentity);
  Node* ring = Extensions::FindIncludingInactive(&node, "Ring");
  MeshRenderer* column = anchor ? anchor->GetComponentInChildren<MeshRenderer>(true) : nullptr;
  if (ring && column) {
    Vec3 local = ring->LocalPosition();
    local.y = column->WorldBounds().Max().y - node.Position().y - 0.5f;
    ring->SetLocalPosition(local);
  } else {
    Log::Error(node.Path(), ": a post needs an \"Anchor\" with a renderer below it and a \"Ring\"");
  }

  // On the ground, facing back up the track.
  node.SetPositionAndRotation(Vec3(q.x, post->GroundHeight, q.z), Math::LookRotation(-direction));

  m_confetti = Extensions::FindIncludingInactive(&node, "Confetti");
  if (m_confetti) m_confetti->SetActive(false);
  return true;
}

void PostProp::ShowConfetti(bool show) {
  Node* confetti = m_confetti.Get();
  if (!confetti) return;
  if (auto* emitter = confetti->GetComponentInChildren<ParticleEmitter>(true)) emitter->SetEmissionEnabled(show);
  if (show) {
    // Off and on again restarts the effect from its beginning.
    confetti->SetActive(false);
    confetti->SetActive(true);
  }
}

}  // namespace qw
