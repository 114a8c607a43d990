#pragma once
// Fills the meshes of a world's enabled particle emitters and trails once the frame's scene state
// is final (a WorldSystem's PostFrame, after every LateUpdate and the deferred destruction), so
// what is drawn matches where the nodes and the camera ended up. Trails also take their new
// points here, for the same reason. One per world: ParticleDrawing::Of(world), made and added
// to the world's systems on first use. Its lists are reserved up front; play allocates nothing.

#include <vector>

#include "scene/World.h"

namespace qw {

class ParticleEmitter;
class TrailRenderer;

class ParticleDrawing final : public WorldSystem {
 public:
  ParticleDrawing();
  static ParticleDrawing& Of(World& world);

  // Called by the components from OnEnable / OnDisable.
  void Add(ParticleEmitter& emitter);
  void Remove(ParticleEmitter& emitter);
  void Add(TrailRenderer& trail);
  void Remove(TrailRenderer& trail);

  void PostFrame(World& world) override;

 private:
  std::vector<ParticleEmitter*> m_emitters;
  std::vector<TrailRenderer*> m_trails;
};

}  // namespace qw
