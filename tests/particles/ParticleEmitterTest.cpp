/*
 * Checks the particle emitter through its public calls: emitting, ageing, reading particles back,
 * timed emission, stop notifications, and the mesh it hands to the render scene. Each test builds
 * an emitter in a detached template, adopts it into a world, which wakes it, and then steps that
 * world by hand. Settings made before waking fix the pool size and whether it plays at once, so
 * the order of setup and adoption matters. Steps of 0.25 s are exact in floating point, which lets
 * counts and lifetimes be compared without slack. A last test loads emitters from JSON.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>

#include "particles/ParticleComponents.h"
#include "particles/ParticleEmitter.h"
#include "render/RenderScene.h"
#include "scene/ComponentRegistry.h"
#include "scene/Layers.h"
#include "scene/World.h"
#include "support/ExpectMath.h"
#include "support/TempAssets.h"

using namespace qw;
using namespace qw::test;

namespace {

// Counts the end-of-effect notifications its node receives.
class StopListener : public Component {
  QW_COMPONENT(StopListener)
 public:
  int stops = 0;
  void OnParticleSystemStopped() override { ++stops; }
};

// A still emitter: particles start at the node, flying along +z at StartSpeed.
void Straight(ParticleEmitter& e) {
  // Nothing comes out unless a test asks for it: no play at waking and no rate. Tests that want a
  // play or a rate set them after calling this.
  e.PlayOnAwake = false;
  e.ShapeRadius = 0;
  e.ShapeAngle = 0;
  e.StartSpeed = 2;
  // Longer than the tests run, so the count does not drop by age unless a test shortens it.
  e.StartLifetime = 100;
  e.RateOverTime = 0;
}

class Emitters : public ::testing::Test {
 protected:
  // The emitter is set up before it wakes, as a template's would be.
  ParticleEmitter& Make(const std::function<void(ParticleEmitter&)>& setup, Node* parent = nullptr) {
    // Adding the component to a detached template leaves it asleep while setup runs. Adopt then
    // wakes it with these values in place, which matters for MaxParticles and PlayOnAwake.
    auto tree = Node::NewTemplate("Effect");
    setup(tree->AddComponent<ParticleEmitter>());
    tree->AddComponent<StopListener>();
    return *world.Adopt(std::move(tree), parent).GetComponent<ParticleEmitter>();
  }
  // The listener added in Make, also when a test has put a second one on the same node.
  static StopListener& Listener(ParticleEmitter& e) { return *e.GetComponent<StopListener>(); }
  void Run(int frames, float dt = 0.25f) {
    for (int i = 0; i < frames; ++i) world.Step(dt);
  }
  std::vector<Particle> Particles(const ParticleEmitter& e) {
    // The buffer is sized to the live count and then cut to the number actually copied, so its
    // size can be used as a count.
    std::vector<Particle> out(static_cast<std::size_t>(e.ParticleCount()));
    out.resize(static_cast<std::size_t>(e.GetParticles(out)));
    return out;
  }

  World world{7};
};

}  // namespace

TEST_F(Emitters, ParticlesAgeFallAndDieAtTheEndOfTheirLifetime) {
  const float g = ParticleEmitter::kGravity, dt = 0.25f;
  struct Case {
    const char* what;
    float gravity;
    Vec3 after2;  // position after two steps (velocity first, then position)
  };
  // Half gravity over two steps, with g and dt as above: the speed is 0.5 g dt and then 1.0 g dt,
  // so the drop is (0.5 + 1.0) g dt² = 0.5 g dt² * 3. Moving before speeding up would give 0.5 g
  // dt² instead. Along z it is 2 * 0.25 twice, so 1.
  const Case cases[] = {
      {"no gravity", 0, {0, 0, 2 * 2 * dt}},
      {"half gravity", 0.5f, {0, -0.5f * g * dt * dt * 3, 2 * 2 * dt}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ParticleEmitter& e = Make([&](ParticleEmitter& p) {
      Straight(p);
      p.StartLifetime = 0.75f;
      p.GravityModifier = c.gravity;
    });
    // Emit works without a play, which is why IsAlive turns false as soon as the last particle is
    // gone.
    ASSERT_EQ(2, e.Emit(2));
    Run(2);
    std::vector<Particle> ps = Particles(e);
    ASSERT_EQ(2u, ps.size());
    ExpectVec(c.after2, ps[0].position);
    EXPECT_FLOAT_EQ(0.25f, ps[0].remainingLifetime);
    EXPECT_FLOAT_EQ(0.75f, ps[0].startLifetime);
    Run(1);
    EXPECT_EQ(0, e.ParticleCount()) << "dead at exactly no lifetime left";
    EXPECT_FALSE(e.IsAlive());
  }
}

TEST_F(Emitters, WorldParticlesStayWhereTheyWereEmittedAndLocalOnesMoveWithTheNode) {
  for (ParticleSpace space : {ParticleSpace::World, ParticleSpace::Local}) {
    Node& parent = world.CreateNode("Boat");
    parent.SetLocalPosition({10, 0, 0});
    parent.SetLocalRotation(Math::AngleAxis(90, Dir::Up));  // +z turns to +x
    ParticleEmitter& e = Make(
        [&](ParticleEmitter& p) {
          Straight(p);
          p.SimulationSpace = space;
        },
        &parent);
    e.Emit(1);
    const bool inWorld = space == ParticleSpace::World;
    Particle p = Particles(e)[0];
    // World particles take the node's position and heading at the moment they are emitted, so +z
    // at speed 2 becomes (2, 0, 0). Local ones store the node's own frame and know nothing of the
    // 10.
    ExpectVec(inWorld ? Vec3(10, 0, 0) : Vec3(0, 0, 0), p.position);
    ExpectVec(inWorld ? Vec3(2, 0, 0) : Vec3(0, 0, 2), p.velocity);

    // Moving the parent after the emission tells the spaces apart. In 0.5 s at speed 2 a particle
    // flies 1: the world one goes from 10 to 11, the local one to z = 1 in the node's frame.
    parent.SetLocalPosition({0, 0, 0});
    world.Step(0.5f);
    p = Particles(e)[0];
    ExpectVec(inWorld ? Vec3(11, 0, 0) : Vec3(0, 0, 1), p.position);
    const Drawable& d = e.GetDrawable();
    // The drawable's matrix has to match the space of the positions. For local particles it
    // carries the turned node, now at the origin, so (0, 0, 1) is drawn at (1, 0, 0).
    ExpectVec(inWorld ? Vec3(11, 0, 0) : Vec3(1, 0, 0), Math::TransformPoint(d.model, p.position));
    world.Destroy(parent);
    world.Step(0);
  }
}

TEST_F(Emitters, EmitIsCappedByThePoolMadeAtAwake) {
  ParticleEmitter& e = Make([](ParticleEmitter& p) {
    Straight(p);
    p.MaxParticles = 5;
  });
  e.MaxParticles = 50;  // too late: the pool is made
  // The return value is the number really emitted: 3 of 5 places, then the 2 left out of 10 asked
  // for, then none. A negative count emits nothing.
  EXPECT_EQ(3, e.Emit(3));
  EXPECT_EQ(2, e.Emit(10));
  EXPECT_EQ(0, e.Emit(1));
  EXPECT_EQ(0, e.Emit(-4));
  EXPECT_EQ(5, e.ParticleCount());
  // Two frames at this rate ask for 500 particles with no place free.
  e.RateOverTime = 1000;
  e.Play();
  Run(2);
  EXPECT_EQ(5, e.ParticleCount()) << "rate and bursts are capped too";
  e.Clear();
  EXPECT_EQ(0, e.ParticleCount());
  EXPECT_TRUE(e.IsAlive()) << "cleared, but still playing";
}

TEST_F(Emitters, ParticlesCanBeReadAndWrittenBack) {
  ParticleEmitter& e = Make(Straight);
  e.Emit(4);
  std::array<Particle, 2> two;
  EXPECT_EQ(2, e.GetParticles(two)) << "as many as fit";
  std::vector<Particle> ps = Particles(e);
  ASSERT_EQ(4u, ps.size());
  ps[0].position = {5, 6, 7};
  ps[0].color = RGBA{1, 0, 0, 1};
  ps[1].remainingLifetime = 0;
  ps[2].remainingLifetime = -1;
  // Writing back replaces the whole set and leaves out particles with a lifetime of 0 or less, so
  // ps[1] and ps[2] go and two of four remain.
  e.SetParticles(ps, 4);
  std::vector<Particle> back = Particles(e);
  ASSERT_EQ(2u, back.size()) << "no lifetime left: dead";
  // Looked up by position, because dropping the dead may change the order of the rest.
  auto moved = std::ranges::find_if(back, [](const Particle& p) { return p.position == Vec3(5, 6, 7); });
  ASSERT_NE(back.end(), moved);
  EXPECT_EQ((RGBA{1, 0, 0, 1}), moved->color);
  world.Step(0.5f);
  // The index found above still holds because no particle dies in this step. From z = 7 it flies 2
  // * 0.5 further, to 8.
  ExpectVec({5, 6, 8}, Particles(e)[static_cast<std::size_t>(moved - back.begin())].position);  // and keeps flying

  e.SetParticles(ps, 1);
  EXPECT_EQ(1, e.ParticleCount()) << "only the count given";
  e.SetParticles(ps, 0);
  EXPECT_EQ(0, e.ParticleCount());
}

TEST_F(Emitters, RateAndBurstsEmitTheExpectedCountsOverFixedSteps) {
  struct Case {
    const char* what;
    float rate;
    std::vector<Burst> bursts;
    bool looping;
    int frames;  // of 0.25 s, over a 1 s cycle
    int expected;
  };
  // At 3 a second a frame is worth 0.75, so the running sum 0.75, 1.5, 2.25, 3 emits 0, 1, 1, 1. A
  // burst belongs to the frame that starts at its time: at 0.5 s it comes in the third frame, so
  // two frames give 0 and two cycles give 14. The one-shot stops after 1 s although 3 s are run.
  // In the last row the rate gives 4 and the bursts 2 + 3.
  const Case cases[] = {
      {"8 a second for a second", 8, {}, true, 4, 8},
      {"fractions carry over", 3, {}, true, 4, 3},
      {"a looping rate keeps going", 3, {}, true, 8, 6},
      {"a one-shot rate ends at its duration", 4, {}, false, 12, 4},
      {"a burst at the start comes in the first frame", 0, {{0, 7}}, true, 1, 7},
      {"a burst waits for its time", 0, {{0.5f, 7}}, true, 2, 0},
      {"a burst in every cycle", 0, {{0.5f, 7}}, true, 8, 14},
      {"a one-shot bursts once", 0, {{0.5f, 7}}, false, 8, 7},
      {"rate and bursts together", 4, {{0, 2}, {0.75f, 3}}, true, 4, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ParticleEmitter& e = Make([&](ParticleEmitter& p) {
      Straight(p);
      // Has to follow Straight, which turns it off. The play starts at waking, so the first step
      // is the first 0.25 s of the cycle.
      p.PlayOnAwake = true;
      p.Duration = 1;
      p.Looping = c.looping;
      p.RateOverTime = c.rate;
      p.Bursts = c.bursts;
    });
    Run(c.frames);
    EXPECT_EQ(c.expected, e.ParticleCount());
    world.Destroy(e.GetNode());
  }
}

TEST_F(Emitters, TheStopNotificationComesOnceAPlayAndOnlyFromOneShots) {
  for (bool looping : {false, true}) {
    SCOPED_TRACE(looping ? "looping" : "one-shot");
    ParticleEmitter& e = Make([&](ParticleEmitter& p) {
      Straight(p);
      p.PlayOnAwake = true;
      p.Looping = looping;
      p.Duration = 1;
      p.RateOverTime = 4;
      p.StartLifetime = 0.5f;
    });
    // Sits on the same node as the enabled listener, so the difference in their counts comes from
    // being disabled alone.
    auto& disabled = e.GetNode().AddComponent<StopListener>();
    disabled.SetEnabled(false);
    // 1.25 s: emission ended at 1 s, but particles from the last frame live for 0.5 s. The
    // notification waits for them, not for Duration.
    Run(5);
    EXPECT_EQ(0, Listener(e).stops) << "the last particles are still alive";
    Run(20);
    EXPECT_EQ(looping ? 0 : 1, Listener(e).stops);
    EXPECT_EQ(looping, e.IsAlive());
    EXPECT_EQ(0, disabled.stops) << "disabled components are not told";

    e.Emit(2);  // outside a play: no new notification
    Run(4);
    EXPECT_EQ(looping ? 0 : 1, Listener(e).stops);
    e.Stop();
    e.Play();
    Run(20);
    EXPECT_EQ(looping ? 0 : 2, Listener(e).stops) << "once more for the second play";
    e.Play();
    e.Stop();  // ended early: the one-shot's play is over once its particles are gone
    Run(4);
    // The looping emitter has been stopped and has run empty as well by now, and still gives no
    // notification.
    EXPECT_EQ(looping ? 0 : 3, Listener(e).stops);
    world.Destroy(e.GetNode());
  }
}

TEST_F(Emitters, StartSizeBetweenTwoConstantsStaysInRangeAndAConstantUsesMax) {
  ParticleEmitter& e = Make(Straight);
  e.SetStartSize(MinMax::Between(0.2f, 0.6f));
  e.Emit(400);
  // Start values outside the range on the opposite side, so the first particle replaces both.
  float lo = 1, hi = 0;
  for (const Particle& p : Particles(e)) {
    lo = std::min(lo, p.size);
    hi = std::max(hi, p.size);
  }
  EXPECT_GE(lo, 0.2f);
  EXPECT_LE(hi, 0.6f);
  // The limits 0.25 and 0.55 leave an eighth of the range at either end. With 400 evenly spread
  // draws, missing one of them is practically impossible.
  EXPECT_LT(lo, 0.25f) << "spread over the range";
  EXPECT_GT(hi, 0.55f);

  e.Clear();
  // Min is set to a different value on purpose: a constant must read Max and ignore it.
  e.SetStartSize({MinMaxMode::Constant, 0.1f, 0.9f});
  e.Emit(20);
  for (const Particle& p : Particles(e)) EXPECT_EQ(0.9f, p.size);
}

TEST_F(Emitters, EmissionSwitchedOffEmitsNothingAndLiveParticlesFinish) {
  ParticleEmitter& e = Make([](ParticleEmitter& p) {
    Straight(p);
    p.StartLifetime = 0.5f;
    p.RateOverTime = 100;
    p.Bursts = {{0, 10}};
  });
  // Emitted by hand before the switch, so these three are the live particles that have to finish.
  e.Emit(3);
  e.SetEmissionEnabled(false);
  e.Play();
  Run(1);
  EXPECT_EQ(3, e.ParticleCount());
  EXPECT_TRUE(e.IsPlaying());
  Run(1);
  EXPECT_EQ(0, e.ParticleCount());
  EXPECT_FALSE(e.IsEmissionEnabled());
  // Half a second has passed, so the burst at 0 is behind and not made up for, nor is the rate's
  // missed time. One frame at 100 a second gives 25.
  e.SetEmissionEnabled(true);
  Run(1);
  EXPECT_EQ(25, e.ParticleCount()) << "switched on again mid-cycle: the rate only";
}

TEST_F(Emitters, ActivationRestartsAPlayOnAwakeEmitterFromTheStart) {
  auto oneShot = [](bool playOnAwake) {
    // Captures by value because the returned setup outlives this call and its parameter.
    return [=](ParticleEmitter& p) {
      Straight(p);
      p.PlayOnAwake = playOnAwake;
      p.Looping = false;
      p.Duration = 1;
      p.RateOverTime = 4;
    };
  };
  ParticleEmitter& e = Make(oneShot(true));
  ParticleEmitter& manual = Make(oneShot(false));
  Run(6);
  EXPECT_FALSE(e.IsPlaying());
  EXPECT_EQ(4, e.ParticleCount());
  for (ParticleEmitter* x : {&e, &manual}) {
    // Off and on again with no frame between, so the restart must come from the activation itself,
    // not from a step.
    x->GetNode().SetActive(false);
    x->GetNode().SetActive(true);
  }
  EXPECT_TRUE(e.IsPlaying());
  EXPECT_EQ(0, e.ParticleCount()) << "from the start, not where it was";
  EXPECT_EQ(0.0f, e.PlaybackTime());
  EXPECT_FALSE(manual.IsPlaying()) << "without PlayOnAwake, activation does not play";
  Run(2);
  EXPECT_EQ(2, e.ParticleCount());
}

TEST_F(Emitters, TheMeshHoldsACameraFacingQuadPerParticleWithBoundsGrownByTheSize) {
  ParticleEmitter& e = Make([](ParticleEmitter& p) {
    Straight(p);
    p.SimulationSpace = ParticleSpace::World;
  });
  e.GetNode().SetLayer(Layers::Water);
  std::vector<Particle> ps(2);
  ps[0].position = {1, 0, 0};
  ps[0].size = 2;
  ps[0].color = RGBA{1, 0, 0, 0.5f};
  ps[1].position = {-1, 4, 0};
  ps[1].size = 0.5f;
  // SetParticles would leave out particles without lifetime.
  for (Particle& p : ps) p.remainingLifetime = 10;
  e.SetParticles(ps, 2);
  // A step of no time rebuilds the mesh without moving or ageing the particles, so the positions
  // set above can be compared exactly.
  world.Step(0);

  const Mesh& mesh = e.GetMesh();
  ASSERT_EQ(8, mesh.VertexCount());
  EXPECT_EQ(12u, mesh.Triangles().size());
  // All four vertices of a quad sit at the particle's centre, and the corners are kept as offsets
  // in the normals, at half the size: 1 for a size of 2. The mesh can therefore be built without
  // knowing a camera.
  for (int v = 0; v < 4; ++v) EXPECT_EQ(Vec3(1, 0, 0), mesh.Vertices()[static_cast<std::size_t>(v)]) << v;
  // Corners bottom-left, top-left, top-right, bottom-right: clockwise on screen.
  const Vec3 corners[] = {{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}};
  for (int v = 0; v < 4; ++v) EXPECT_EQ(corners[v], mesh.Normals()[static_cast<std::size_t>(v)]) << v;
  EXPECT_EQ(Vec2(1, 1), mesh.UVs()[2]);
  EXPECT_EQ((RGBA{1, 0, 0, 0.5f}), mesh.Colors()[3]);

  const Drawable& d = e.GetDrawable();
  EXPECT_EQ(&mesh, d.mesh);
  EXPECT_TRUE(d.visible);
  EXPECT_EQ(Layers::Water, d.layer);
  EXPECT_EQ(Mat4(1.0f), d.model) << "world space";
  // The centres span x -1 to 1, y 0 to 4 and z 0, and each side grows by the largest size, 2. A
  // corner lies about 1.41 from its centre at that size, so the quad stays inside however it is
  // turned.
  ExpectVec({-3, -2, -2}, d.worldBounds.Min());
  ExpectVec({3, 6, 2}, d.worldBounds.Max());
  EXPECT_EQ(1, std::ranges::count(RenderScene::Of(world).Drawables(), &d));

  e.GetNode().SetActive(false);
  // The drawable is taken off the scene's list as soon as the node goes inactive, without waiting
  // for a step.
  EXPECT_EQ(0, std::ranges::count(RenderScene::Of(world).Drawables(), &d));
  e.GetNode().SetActive(true);
  e.Clear();
  world.Step(0);
  EXPECT_FALSE(d.visible) << "no particles, nothing drawn";
}

TEST_F(Emitters, SizeAndAlphaOverLifetimeShapeWhatIsDrawnNotTheParticles) {
  ParticleEmitter& e = Make([](ParticleEmitter& p) {
    Straight(p);
    p.SimulationSpace = ParticleSpace::World;
    p.SizeOverLifetime = AnimationCurve::Linear(0, 0.5f, 1, 1.5f);  // swells
    p.AlphaOverLifetime = AnimationCurve::Linear(0, 1, 1, 0);       // fades
  });
  struct Case {
    float remaining;  // of a 10 s life
    float halfSize, alpha;
  };
  // Size 2 and alpha 0.8 as emitted.
  const Case cases[] = {{10, 0.5f, 0.8f}, {5, 1, 0.4f}, {2.5f, 1.25f, 0.2f}};
  // The curves are read at the share of life used, 1 - remaining / 10. With 2.5 s left that is
  // 0.75: the size factor is 1.25, so half of 2 * 1.25 is 1.25, and the alpha is 0.8 * 0.25 = 0.2.
  std::vector<Particle> ps(std::size(cases));
  for (std::size_t i = 0; i < ps.size(); ++i) {
    ps[i].position = {0, 0, 0};
    ps[i].size = 2;
    ps[i].color = RGBA{1, 1, 1, 0.8f};
    ps[i].startLifetime = 10;
    ps[i].remainingLifetime = cases[i].remaining;
  }
  e.SetParticles(ps, static_cast<int>(ps.size()));
  world.Step(0);

  const Mesh& mesh = e.GetMesh();
  ASSERT_EQ(12, mesh.VertexCount());
  for (std::size_t i = 0; i < ps.size(); ++i) {
    SCOPED_TRACE(cases[i].remaining);
    EXPECT_NEAR(cases[i].halfSize, mesh.Normals()[i * 4 + 2].x, 1e-5f) << "top-right corner";
    EXPECT_NEAR(cases[i].alpha, mesh.Colors()[i * 4].a, 1e-5f);
    EXPECT_EQ(1.0f, mesh.Colors()[i * 4].r);
  }
  // All three sit at the origin, so the bounds are the largest drawn size, 2 * 1.25 = 2.5, not the
  // emitted 2.
  ExpectVec({2.5f, 2.5f, 2.5f}, e.GetDrawable().worldBounds.Max());  // bounds from the largest drawn size
  EXPECT_EQ(2.0f, Particles(e)[0].size) << "the particle keeps its size as emitted";
}

namespace {
struct EmitterTemplates : TempAssetsTest {
  void Register(ComponentRegistry& r) override { RegisterParticleComponents(r); }
};
}  // namespace

TEST_F(EmitterTemplates, AnEmitterLoadsFromATemplate) {
  // Covers both spellings of StartSize: a plain number is read as a constant, an object with a
  // mode as a range. The second emitter leaves most fields out to show that the defaults stay.
  Write("Spray", R"({"components": [{"type": "ParticleEmitter", "StartSize": 0.5, "SimulationSpace": "World",
      "Shape": "Sphere", "Bursts": [{"Time": 0.2, "Count": 12}], "StartColor": "#FF000080"},
      {"type": "ParticleEmitter", "StartSize": {"Mode": "TwoConstants", "Min": 0.1, "Max": 0.3},
       "AlphaOverLifetime": {"Keys": [{"Time": 0, "Value": 1}, {"Time": 1, "Value": 0}]}}]})");
  const Node& spray = resources->LoadTemplate("Spray");
  // Components keep the order of the file, which the unchecked casts rely on.
  auto& a = static_cast<const ParticleEmitter&>(*spray.ComponentAt(0));
  auto& b = static_cast<const ParticleEmitter&>(*spray.ComponentAt(1));
  EXPECT_EQ(MinMax::Constant(0.5f), a.StartSize);
  EXPECT_EQ(ParticleSpace::World, a.SimulationSpace);
  EXPECT_EQ(EmitterShape::Sphere, a.Shape);
  ASSERT_EQ(1u, a.Bursts.size());
  EXPECT_EQ(12, a.Bursts[0].Count);
  // The last colour byte, 80 in hexadecimal, is 128 / 255 = 0.502, hence the tolerance.
  EXPECT_NEAR(0.5f, a.StartColor.a, 0.01f);
  EXPECT_EQ(MinMax::Between(0.1f, 0.3f), b.StartSize);
  EXPECT_EQ(0.5f, b.AlphaOverLifetime.Evaluate(0.5f));
  EXPECT_EQ(AnimationCurve::Constant(1.0f), a.SizeOverLifetime) << "by default drawn as emitted";
  EXPECT_EQ(5.0f, b.Duration) << "defaults kept";
  EXPECT_TRUE(b.Looping);
}
