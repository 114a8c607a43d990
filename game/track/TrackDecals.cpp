/*
 * Shows one decal out of a set of child nodes, picked by the name of its type, and hands the whole
 * node back to the track when the decal is done.
 */
#include "track/TrackDecals.h"

#include "core/Log.h"
#include "presentation/Extensions.h"
#include "scene/Node.h"
#include "track/Track.h"
#include "track/TrackDecal.h"

namespace qw {

TrackDecal* TrackDecals::Setup(qw::Level* level, qw::Track& track, TrackDecalType type, float startDist,
                               float lateralAbs, float width, float height, float length, int segmentCount) {
  Node& node = GetNode();
  node.SetActive(true);
  m_level = level;
  m_track = track;
  node.SetPosition(track.GetNode().Position());
  const std::string_view name = EnumValueName(type);
  Node* child = name.empty() ? nullptr : Extensions::FindIncludingInactive(&node, name);
  TrackDecal* decal = child ? child->GetComponent<TrackDecal>() : nullptr;
  // The children are switched off first, since a reused node may still show another type; the
  // decal's own Setup then switches the chosen one back on. When no child fits, they stay off.
  for (std::size_t i = 0; i < node.ChildCount(); ++i) node.Child(i)->SetActive(false);
  if (!decal) {
    Log::Error("Track decals \"", node.Name(), "\": no \"", EnumName(type), "\" child with a decal component");
    return nullptr;
  }
  decal->Setup(*this, track, startDist, lateralAbs, width, height, length, segmentCount);
  return decal;
}

void TrackDecals::FreeDecal() {
  if (qw::Track* track = m_track.Get()) track->FreeDecal(GetNode());
}

}  // namespace qw
