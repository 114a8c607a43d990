#include "particles/ParticleEmitter.h"

#include <algorithm>
#include <cmath>

#include "core/Random.h"
#include "particles/ParticleDrawing.h"
#include "render/RenderScene.h"
#include "scene/FieldBounds.h"
#include "scene/World.h"

namespace qw {

namespace {

// Each particle is a quad of four vertices at its centre; the corners run clockwise on screen
// (bottom-left, top-left, top-right, bottom-right), so the quad faces the camera once turned.
constexpr std::array<Vec2, 4> kCorners = {Vec2(0, 0), Vec2(0, 1), Vec2(1, 1), Vec2(1, 0)};
constexpr std::array<std::uint32_t, 6> kQuad = {0, 1, 2, 0, 2, 3};
// A loop shorter than this would spin the emission clock without end.
constexpr float kShortestDuration = 0.01f;

}  // namespace

void ParticleEmitter::VisitFields(FieldVisitor& v) {
  v("Duration", Duration);
  v("Looping", Looping);
  v("PlayOnAwake", PlayOnAwake);
  v("MaxParticles", MaxParticles);
  v("StartLifetime", StartLifetime);
  v("StartSize", StartSize);
  v("StartSpeed", StartSpeed);
  v("StartColor", StartColor);
  v("GravityModifier", GravityModifier);
  v("SimulationSpace", SimulationSpace);
  v("Shape", Shape);
  v("ShapeAngle", ShapeAngle);
  v("ShapeRadius", ShapeRadius);
  v("EmissionEnabled", EmissionEnabled);
  v("RateOverTime", RateOverTime);
  v("Bursts", Bursts);
  v("SizeOverLifetime", SizeOverLifetime);
  v("AlphaOverLifetime", AlphaOverLifetime);
  v("Material", Material);
  v("SortingOrder", SortingOrder);
}

void ParticleEmitter::CheckFields() const {
  CheckRange("MaxParticles", MaxParticles, 0, kMaxParticles);
  CheckListSize("Bursts", Bursts.size(), kMaxBursts);
  for (std::size_t i = 0; i < Bursts.size(); ++i)
    CheckRange("Bursts[" + std::to_string(i) + "].Count", Bursts[i].Count, 0, kMaxParticles);
}

void ParticleEmitter::Awake() {
  const auto capacity = static_cast<std::size_t>(ClampToRange(*this, "MaxParticles", MaxParticles, 0, kMaxParticles));
  m_particles.assign(capacity, Particle{});
  m_count = 0;
  m_vertices.assign(capacity * 4, Vec3(0.0f));
  m_corners.assign(capacity * 4, Vec3(0.0f));
  m_colors.assign(capacity * 4, RGBA{});
  m_uvs.resize(capacity * 4);
  m_indices.resize(capacity * 6);
  for (std::size_t i = 0; i < capacity; ++i) {
    for (std::size_t c = 0; c < 4; ++c) m_uvs[i * 4 + c] = kCorners[c];
    for (std::size_t k = 0; k < 6; ++k) m_indices[i * 6 + k] = static_cast<std::uint32_t>(i * 4 + kQuad[k]);
  }
  // The mesh's own arrays grow to the whole pool once, so refilling it never allocates.
  m_mesh.SetVertices(m_vertices);
  m_mesh.SetNormals(m_corners);
  m_mesh.SetColors(m_colors);
  m_mesh.SetUVs(m_uvs);
  m_mesh.SetTriangles(m_indices);
  m_mesh.Clear();
  m_drawable.mesh = &m_mesh;
}

void ParticleEmitter::OnEnable() {
  RenderScene::Of(GetWorld()).Add(m_drawable);
  ParticleDrawing::Of(GetWorld()).Add(*this);
  if (PlayOnAwake) {
    Clear();
    m_emitting = false;
    Play();
  }
}

void ParticleEmitter::OnDisable() {
  RenderScene::Of(GetWorld()).Remove(m_drawable);
  ParticleDrawing::Of(GetWorld()).Remove(*this);
}

void ParticleEmitter::Play() {
  if (m_emitting) return;
  m_emitting = true;
  m_time = 0.0f;
  m_rateCarry = 0.0f;
  m_stopPending = !Looping;
}

void ParticleEmitter::Stop() { m_emitting = false; }

void ParticleEmitter::Clear() { m_count = 0; }

int ParticleEmitter::Emit(int count) {
  const int made = std::clamp(count, 0, Capacity() - m_count);
  for (int i = 0; i < made; ++i) EmitOne();
  return made;
}

void ParticleEmitter::Update() {
  const float dt = GetTime().DeltaTime();
  Simulate(dt);
  if (m_emitting) AdvanceEmission(dt);
  if (m_stopPending && !m_emitting && m_count == 0) {
    m_stopPending = false;
    NotifyStopped();
  }
}

void ParticleEmitter::Simulate(float dt) {
  if (dt <= 0.0f) return;
  Vec3 gravity = Dir::Down * (GravityModifier * kGravity);
  if (SimulationSpace == ParticleSpace::Local) gravity = GetNode().InverseTransformDirection(gravity);
  for (int i = 0; i < m_count;) {
    Particle& p = m_particles[static_cast<std::size_t>(i)];
    p.remainingLifetime -= dt;
    if (p.remainingLifetime <= 0.0f) {
      Kill(i);  // the last one moves here and is aged in its turn
      continue;
    }
    p.velocity += gravity * dt;
    p.position += p.velocity * dt;
    ++i;
  }
}

void ParticleEmitter::AdvanceEmission(float dt) {
  const float duration = std::max(Duration, kShortestDuration);
  float remaining = dt;
  while (remaining > 0.0f && m_emitting) {
    // Ends exactly at Duration, whatever float rounding would make of m_time + (Duration - m_time).
    const float toEnd = duration - m_time;
    const bool reachesEnd = remaining >= toEnd;
    const float to = reachesEnd ? duration : m_time + remaining;
    EmitSpan(m_time, to);
    remaining = reachesEnd ? remaining - toEnd : 0.0f;
    m_time = to;
    if (!reachesEnd) break;
    if (Looping) {
      m_time = 0.0f;
    } else {
      m_emitting = false;
    }
  }
}

void ParticleEmitter::EmitSpan(float from, float to) {
  if (!EmissionEnabled) return;
  // A fraction of a particle waits for the next frame; a pool that is full drops the rest.
  m_rateCarry += std::max(RateOverTime, 0.0f) * (to - from);
  const float whole = std::floor(m_rateCarry);
  m_rateCarry -= whole;
  Emit(static_cast<int>(std::min(whole, static_cast<float>(Capacity()))));
  for (const Burst& burst : Bursts)
    if (burst.Time >= from && burst.Time < to) Emit(burst.Count);
}

void ParticleEmitter::EmitOne() {
  Random& random = GetWorld().GetRandom();
  Vec3 position, direction;
  const float turn = random.Range(0.0f, 2.0f * Math::kPi);
  if (Shape == EmitterShape::Sphere) {
    const float z = random.Range(-1.0f, 1.0f);
    const float ring = std::sqrt(std::max(0.0f, 1.0f - z * z));
    direction = Vec3(ring * std::cos(turn), ring * std::sin(turn), z);
    position = direction * (ShapeRadius * std::cbrt(random.Value()));
  } else {
    // Evenly over the disc; the further out, the more the direction leans out (ShapeAngle at the rim).
    const float out = std::sqrt(random.Value());
    const float lean = ShapeAngle * Math::kDeg2Rad * out;
    position = Vec3(std::cos(turn), std::sin(turn), 0.0f) * (ShapeRadius * out);
    direction = Vec3(std::cos(turn) * std::sin(lean), std::sin(turn) * std::sin(lean), std::cos(lean));
  }
  if (SimulationSpace == ParticleSpace::World) {
    position = GetNode().TransformPoint(position);
    direction = GetNode().TransformDirection(direction);
  }
  Particle& p = m_particles[static_cast<std::size_t>(m_count++)];
  p.position = position;
  p.velocity = direction * StartSpeed;
  p.remainingLifetime = p.startLifetime = StartLifetime;
  p.size = StartSize.Pick(random);
  p.color = StartColor;
}

void ParticleEmitter::Kill(int index) {
  m_particles[static_cast<std::size_t>(index)] = m_particles[static_cast<std::size_t>(--m_count)];
}

void ParticleEmitter::NotifyStopped() {
  Node& node = GetNode();
  // By index: a hook may add components to the node.
  for (std::size_t i = 0; i < node.ComponentCount(); ++i)
    if (Component* c = node.ComponentAt(i); c->IsActiveAndEnabled()) c->OnParticleSystemStopped();
}

int ParticleEmitter::GetParticles(std::span<Particle> out) const {
  const int n = std::min(m_count, static_cast<int>(out.size()));
  std::copy_n(m_particles.begin(), n, out.begin());
  return n;
}

void ParticleEmitter::SetParticles(std::span<const Particle> in, int count) {
  const int n = std::clamp(count, 0, std::min(static_cast<int>(in.size()), Capacity()));
  m_count = 0;
  for (int i = 0; i < n; ++i)
    if (const Particle& p = in[static_cast<std::size_t>(i)]; p.remainingLifetime > 0.0f)
      m_particles[static_cast<std::size_t>(m_count++)] = p;
}

void ParticleEmitter::FillMesh() {
  const Node& node = GetNode();
  m_drawable.layer = node.Layer();
  m_drawable.material = Material.Get();
  m_drawable.sortOrder = SortingOrder;
  m_drawable.visible = m_count > 0;
  if (m_count == 0) return;  // not drawn; the mesh keeps its last contents

  float largest = 0.0f;
  for (int i = 0; i < m_count; ++i) {
    const Particle& p = m_particles[static_cast<std::size_t>(i)];
    const auto base = static_cast<std::size_t>(i) * 4;
    const float age = p.startLifetime > 0.0f ? 1.0f - p.remainingLifetime / p.startLifetime : 0.0f;
    const float size = p.size * SizeOverLifetime.Evaluate(age);
    RGBA color = p.color;
    color.a *= AlphaOverLifetime.Evaluate(age);
    const float half = size * 0.5f;
    for (std::size_t c = 0; c < 4; ++c) {
      m_vertices[base + c] = p.position;
      // The corner's offset along the camera's right and up, applied by the Particles shader.
      const Vec2 corner = (kCorners[c] * 2.0f - 1.0f) * half;
      m_corners[base + c] = Vec3(corner, 0.0f);
      m_colors[base + c] = color;
    }
    largest = std::max(largest, std::fabs(size));
  }
  const auto vertices = static_cast<std::size_t>(m_count) * 4;
  m_mesh.SetVertices(std::span(m_vertices.data(), vertices));
  m_mesh.SetNormals(std::span(m_corners.data(), vertices));
  m_mesh.SetColors(std::span(m_colors.data(), vertices));
  m_mesh.SetUVs(std::span(m_uvs.data(), vertices));
  m_mesh.SetTriangles(std::span(m_indices.data(), static_cast<std::size_t>(m_count) * 6));

  Bounds bounds = m_mesh.GetBounds();  // of the centres
  if (SimulationSpace == ParticleSpace::Local) {
    m_drawable.model = node.LocalToWorld();
    bounds = bounds.Transformed(m_drawable.model);
  } else {
    m_drawable.model = Mat4(1.0f);
  }
  // A turned quad reaches at most half its diagonal from its centre: the size covers it.
  bounds.extents += Vec3(largest);
  m_drawable.worldBounds = bounds;
}

}  // namespace qw
