#pragma once
// One container of the track's decal pool: a child per decal kind, named after it ("Chequer",
// "Wake"). Setting it up shows exactly the child of the kind asked for.

#include "GameEnums.h"
#include "scene/Component.h"
#include "scene/Object.h"

namespace qw {

class Level;
class Track;
class TrackDecal;

class TrackDecals : public Component {
  QW_COMPONENT(TrackDecals)

 public:
  qw::Level* Level() const { return m_level; }
  void SetLevel(qw::Level* level) { m_level = level; }
  qw::Track* Track() const { return m_track.Get(); }

  // Activates the container at the track's position (decal ribbons are built relative to it) and
  // sets up its decal of the type; nullptr (logged) when the container has no such decal.
  TrackDecal* Setup(qw::Level* level, qw::Track& track, TrackDecalType type, float startDist, float lateralAbs,
                    float width, float height, float length, int segmentCount);
  // Gives the container back to its track's pool.
  void FreeDecal();

 private:
  qw::Level* m_level = nullptr;  // the level owns the track that owns this container
  Ref<qw::Track> m_track;
};

}  // namespace qw
