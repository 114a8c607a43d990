#pragma once
// A particle effect on a node: particles emitted from a cone or a sphere, aged, pulled by gravity
// and moved each Update with the game's frame time, drawn as quads that face whichever camera
// looks at them (the Particles shader turns each quad; see ParticleDrawing).
//
// Playing: Play starts the emission clock from 0; a looping emitter wraps at Duration, a one-shot
// stops emitting there. Stop ends emission and lets live particles finish; Clear kills them.
// PlayOnAwake plays from the start whenever the emitter becomes active, so an effect that is
// deactivated and activated again restarts. When a one-shot emitter has stopped emitting (at
// Duration or by Stop) and its last particle has died, every active and enabled component of the
// node gets OnParticleSystemStopped, once per Play; a Play while the previous play's particles are
// still alive continues that play, so the two end with one notice. Looping emitters never send it.
//
// Emission: RateOverTime particles a second (fractions carry over between frames) and Bursts, each
// at its time within every cycle (times in [0, Duration)). Emit(n) adds particles at once, playing
// or not. Nothing is emitted past MaxParticles: the pool is made at Awake (changing MaxParticles
// later has no effect; a value outside 0..kMaxParticles set from code is clamped, with a warning)
// and play never allocates.
//
// Space: World particles keep moving where they were emitted when the node moves; Local ones move
// with the node. Particle positions and velocities (GetParticles/SetParticles) are in that space.
// Sizes are world units whatever the node's scale.
//
// Over a particle's life (its age over its start lifetime, 0 at birth to 1 at death) its drawn size
// is its size times SizeOverLifetime and its alpha its colour's times AlphaOverLifetime (both 1 by
// default), so a puff can swell and fade; the particle's own values stay as emitted.

#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "anim/AnimationCurve.h"
#include "particles/MinMax.h"
#include "render/Drawable.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "scene/AssetRef.h"
#include "scene/Component.h"

namespace qw {

enum class ParticleSpace { Local, World, Count };
template <>
struct EnumTraits<ParticleSpace> {
  static constexpr std::array<std::string_view, 2> Names = {"Local", "World"};
};

// Cone: from a disc of ShapeRadius in the node's xy-plane, along +z, spreading up to ShapeAngle
// at the rim. Sphere: from inside a ball of ShapeRadius, straight outwards.
enum class EmitterShape { Cone, Sphere, Count };
template <>
struct EnumTraits<EmitterShape> {
  static constexpr std::array<std::string_view, 2> Names = {"Cone", "Sphere"};
};

struct Burst {
  float Time = 0.0f;  // seconds into each cycle
  int Count = 30;
  void VisitFields(FieldVisitor& v) {
    v("Time", Time);
    v("Count", Count);
  }
};

struct Particle {
  Vec3 position{0.0f};
  Vec3 velocity{0.0f};
  float remainingLifetime = 0.0f;
  float startLifetime = 0.0f;
  float size = 1.0f;
  RGBA color{1, 1, 1, 1};
};

class ParticleEmitter : public Component {
  QW_COMPONENT(ParticleEmitter)

 public:
  static constexpr float kGravity = 9.81f;
  // Bounds checked at load (MaxParticles and a burst's Count; a pool this size is about 30 MB).
  static constexpr int kMaxParticles = 100000;
  static constexpr int kMaxBursts = 256;

  float Duration = 5.0f;
  bool Looping = true;
  bool PlayOnAwake = true;
  int MaxParticles = 1000;
  float StartLifetime = 5.0f;
  MinMax StartSize = MinMax::Constant(1.0f);
  float StartSpeed = 5.0f;
  RGBA StartColor{1, 1, 1, 1};
  float GravityModifier = 0.0f;  // x 9.81 downwards
  ParticleSpace SimulationSpace = ParticleSpace::Local;
  EmitterShape Shape = EmitterShape::Cone;
  float ShapeAngle = 25.0f;  // degrees
  float ShapeRadius = 1.0f;
  bool EmissionEnabled = true;
  float RateOverTime = 10.0f;
  std::vector<Burst> Bursts;
  AnimationCurve SizeOverLifetime = AnimationCurve::Constant(1.0f);   // x the size, over the normalised age
  AnimationCurve AlphaOverLifetime = AnimationCurve::Constant(1.0f);  // x the alpha, over the normalised age
  AssetRef<qw::Material> Material;  // shader "Particles"; its Blend (Alpha or Additive) is how they mix
  // Not 0: drawn with the screen's UI in this order instead of by depth (a UI graphic's order is its
  // place in the canvas, counted from 0), so coins flying to a counter can pass over the HUD.
  int SortingOrder = 0;

  void VisitFields(FieldVisitor& v) override;
  void CheckFields() const override;

  void Play();
  void Stop();
  void Clear();
  // The emission clock is running (from Play until Stop, or Duration for a one-shot).
  bool IsPlaying() const { return m_emitting; }
  // Playing, or particles still alive.
  bool IsAlive() const { return m_emitting || m_count > 0; }
  // Up to the pool's free room, at once, even when stopped; returns how many were made.
  int Emit(int count);
  int ParticleCount() const { return m_count; }
  int Capacity() const { return static_cast<int>(m_particles.size()); }
  // Seconds into the current cycle.
  float PlaybackTime() const { return m_time; }

  void SetEmissionEnabled(bool enabled) { EmissionEnabled = enabled; }
  bool IsEmissionEnabled() const { return EmissionEnabled; }
  const MinMax& GetStartSize() const { return StartSize; }
  void SetStartSize(const MinMax& size) { StartSize = size; }
  const RGBA& GetStartColor() const { return StartColor; }
  void SetStartColor(const RGBA& color) { StartColor = color; }
  float GetStartLifetime() const { return StartLifetime; }
  void SetStartLifetime(float seconds) { StartLifetime = seconds; }

  // Copies up to out.size() live particles; returns how many.
  int GetParticles(std::span<Particle> out) const;
  // Replaces the live particles with the first count of in (capped at the pool); those given no
  // remaining lifetime die now.
  void SetParticles(std::span<const Particle> in, int count);

  // What the renderer draws, refilled once the frame's placement is final (by ParticleDrawing).
  const Drawable& GetDrawable() const { return m_drawable; }
  const Mesh& GetMesh() const { return m_mesh; }
  void FillMesh();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void Simulate(float dt);
  // Runs the emission clock over dt: rate, bursts, wrapping or ending at Duration.
  void AdvanceEmission(float dt);
  void EmitSpan(float from, float to);
  void EmitOne();
  void Kill(int index);
  void NotifyStopped();

  std::vector<Particle> m_particles;  // the pool; the first m_count are alive
  int m_count = 0;
  bool m_emitting = false;
  bool m_stopPending = false;  // a one-shot play whose end has not been announced yet
  float m_time = 0.0f;
  float m_rateCarry = 0.0f;

  Mesh m_mesh{"Particles"};
  Drawable m_drawable;
  // Mesh data written each frame; sized for the whole pool at Awake.
  std::vector<Vec3> m_vertices;
  std::vector<Vec3> m_corners;
  std::vector<RGBA> m_colors;
  std::vector<Vec2> m_uvs;
  std::vector<std::uint32_t> m_indices;
};

}  // namespace qw
