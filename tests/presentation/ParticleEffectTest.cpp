// The smoke puff: its particles take the authored start sizes times the set-up's scale, its stars
// show only when asked, and it reports once it has played out, every time it is shown, also when
// it comes from a pool and goes back to it.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "flow/ObjectPool.h"
#include "particles/ParticleEmitter.h"
#include "presentation/Extensions.h"
#include "presentation/ParticleEffect.h"
#include "scene/World.h"
#include "support/ExpectMath.h"

using namespace qw;
using namespace qw::test;

namespace {

// At this step 20 frames make one second, so the frame counts below turn into times: 7 frames are
// 0.35 s, 12 are 0.6 s.
constexpr float kFrame = 0.05f;

// A puff in the shape of the shipped one: a one-shot burst of smoke and a burst of stars below it.
// Everything has died 0.5 s after it starts.
std::unique_ptr<Node> PuffTemplate(const MinMax& startSize) {
  auto root = Node::NewTemplate("SmokePuff");
  auto& smoke = root->AddComponent<ParticleEmitter>();
  smoke.Looping = false;
  smoke.Duration = 0.1f;
  // The six particles come out at time 0 and live 0.4 s. Duration plus lifetime, 0.1 + 0.4 = 0.5
  // s, is the most the smoke can last.
  smoke.StartLifetime = 0.4f;
  smoke.StartSize = startSize;
  // With no steady emission the burst is the only source, so the tests can expect exact counts: 6
  // smoke particles here, 4 stars below.
  smoke.RateOverTime = 0;
  smoke.Bursts = {{0, 6}};
  smoke.MaxParticles = 16;
  root->AddComponent<ParticleEffect>();
  Node& stars = root->AddChild(Node::NewTemplate("Stars"));
  auto& sparks = stars.AddComponent<ParticleEmitter>();
  sparks.Looping = false;
  sparks.Duration = 0.1f;
  // Shorter than the smoke's, so the stars are gone by 0.1 + 0.3 = 0.4 s and the smoke decides
  // when the whole puff is over.
  sparks.StartLifetime = 0.3f;
  sparks.RateOverTime = 0;
  sparks.Bursts = {{0, 4}};
  sparks.MaxParticles = 8;
  return root;
}

struct Puffs : ::testing::Test {
  World world{11};
  std::unique_ptr<Node> puffTemplate = PuffTemplate(MinMax::Between(0.5f, 1));

  // A copy as a pool makes it: woken, inactive.
  ParticleEffect& MakePuff() {
    // The copy takes over the inactive flag, so nothing plays until Setup shows the puff.
    puffTemplate->SetActive(false);
    return *world.Instantiate(*puffTemplate).GetComponent<ParticleEffect>();
  }
  static ParticleEmitter& Smoke(ParticleEffect& puff) { return *puff.GetComponent<ParticleEmitter>(); }
  // Setup without stars leaves this node inactive, so the lookup has to reach inactive nodes as
  // well, or the result would be null and the dereference invalid.
  static Node& Stars(ParticleEffect& puff) { return *Extensions::FindIncludingInactive(&puff.GetNode(), "Stars"); }
  static std::vector<float> Sizes(const ParticleEmitter& emitter) {
    std::vector<Particle> particles(static_cast<std::size_t>(emitter.ParticleCount()));
    // The buffer is sized to the live count first, then cut to the number actually filled in, so
    // no default particle ends up among the sizes.
    particles.resize(static_cast<std::size_t>(emitter.GetParticles(particles)));
    std::vector<float> sizes;
    for (const Particle& p : particles) sizes.push_back(p.size);
    return sizes;
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) world.Step(kFrame);
  }
};

}  // namespace

TEST_F(Puffs, ParticlesTakeTheAuthoredSizesTimesTheScale) {
  struct Case {
    MinMax authored;
    float scale;
    Vec2 range;  // the puff's start sizes
  };
  const Case cases[] = {
      {MinMax::Between(0.5f, 1), 2, {1, 2}},
      {MinMax::Between(0.5f, 1), 0.5f, {0.25f, 0.5f}},
      {MinMax::Constant(1.5f), 2, {3, 3}},  // one value: the puff's size is exactly it, scaled
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    // A new template for each case, because the effect reads its authored sizes when the copy is
    // created. Changing the emitter of an existing puff would not test that.
    puffTemplate = PuffTemplate(c.authored);
    ParticleEffect& puff = MakePuff();
    // A constant is read from Max and stands for both ends of the range: Constant(1.5f) is
    // expected as (1.5, 1.5).
    const Vec2 authored = c.authored.Mode == MinMaxMode::TwoConstants ? Vec2(c.authored.Min, c.authored.Max)
                                                                      : Vec2(c.authored.Max, c.authored.Max);
    EXPECT_EQ(authored, puff.StartSize()) << "read from the emitter at creation";
    std::vector<float> picked;
    // One random pick proves little, so the puff is shown twelve times and the picks are compared
    // afterwards. Each showing starts one frame after the last, while the old particles are still
    // alive.
    for (int shown = 0; shown < 12; ++shown) {
      puff.Setup(Vec3(1, 2, 3), c.scale, false, {});
      Frames(1);
      const std::vector<float> sizes = Sizes(Smoke(puff));
      // Exactly six: leftovers from the showing before would raise the count, and one frame (0.05
      // s) is too short for any of the new ones to die.
      ASSERT_EQ(6u, sizes.size()) << "the burst came out";
      for (float size : sizes) {
        EXPECT_GE(size, c.range.x);
        EXPECT_LE(size, c.range.y);
        EXPECT_EQ(sizes[0], size) << "one size for the whole puff";
      }
      picked.push_back(sizes[0]);
      // Guards against scaling in place. If Setup stored its result as the new authored range, 0.5
      // to 1 at scale 2 would become 1 to 2, then 2 to 4, growing with each showing.
      EXPECT_EQ(authored, puff.StartSize()) << "later puffs still scale the authored sizes";
    }
    // A constant size has nothing to vary, so only real ranges must give differing picks.
    if (c.range.x < c.range.y) {
      EXPECT_LT(*std::ranges::min_element(picked), *std::ranges::max_element(picked)) << "a fresh pick each puff";
    }
    world.Destroy(puff.GetNode());
    // Destruction waits for the end of a frame; a step of zero length carries it out without
    // moving time on, and the next case starts without the old puff.
    world.Step(0);
  }
}

TEST_F(Puffs, SetupPlacesAndShowsThePuffAndItsStarsOnlyWhenAsked) {
  ParticleEffect& puff = MakePuff();
  ASSERT_FALSE(puff.GetNode().ActiveSelf());
  const ParticleEmitter& sparks = *Stars(puff).GetComponent<ParticleEmitter>();
  // The order covers each change between two showings: shown to shown, shown to hidden, hidden to
  // hidden and hidden to shown.
  for (bool showStars : {true, true, false, false, true}) {
    SCOPED_TRACE(showStars);
    puff.Setup(Vec3(4, 0.5f, -2), 1, showStars, {});
    EXPECT_TRUE(puff.GetNode().ActiveInHierarchy());
    ExpectVec(Vec3(4, 0.5f, -2), puff.GetNode().Position());
    EXPECT_EQ(showStars, Stars(puff).ActiveSelf());
    Frames(1);
    if (showStars) {
      // The stars live 0.3 s and the last showing was only 0.05 s ago, so a burst that was not
      // cleared would make this 8, which MaxParticles still allows.
      EXPECT_EQ(4, sparks.ParticleCount()) << "a fresh burst of stars";
    } else {
      EXPECT_FALSE(sparks.IsActiveAndEnabled()) << "hidden stars are neither drawn nor played";
    }
  }
}

TEST_F(Puffs, TheCallbackComesOnceWithTheNodeAfterThePuffHasPlayedOut) {
  ParticleEffect& puff = MakePuff();
  std::vector<Node*> calls;
  puff.Setup(Vec3(0, 0, 0), 1, true, [&calls](Node& node) { calls.push_back(&node); });
  Frames(7);  // 0.35 s: the smoke still flies
  EXPECT_TRUE(calls.empty());
  EXPECT_GT(Smoke(puff).ParticleCount(), 0);
  Frames(5);  // 0.6 s
  ASSERT_EQ(1u, calls.size());
  EXPECT_EQ(&puff.GetNode(), calls[0]);
  EXPECT_EQ(0, Smoke(puff).ParticleCount());
  // Another full second, in which a finished effect that is still active must not report again.
  Frames(20);
  EXPECT_EQ(1u, calls.size()) << "once";
}

TEST_F(Puffs, APooledPuffShownTwicePlaysAndReportsTwice) {
  puffTemplate->SetActive(true);
  Node& folder = world.CreateNode("SmokePuffs");
  // The pool holds a single puff, so the second round has to get the very one that the first round
  // handed back.
  ObjectPool pool("SmokePuffs", *puffTemplate, folder, 1);
  int reports = 0;
  for (int shown = 1; shown <= 2; ++shown) {
    SCOPED_TRACE(shown);
    Node* node = pool.AllocateObject();
    ASSERT_NE(nullptr, node) << "the one puff is back in the pool";
    auto& puff = *node->GetComponent<ParticleEffect>();
    // The callback frees the node while the effect is still reporting, so the puff goes inactive
    // in the middle of its own call.
    puff.Setup(Vec3(0, 1, static_cast<float>(shown)), 1, false, [&](Node& done) {
      ++reports;
      pool.FreeObject(done);
    });
    Frames(1);
    EXPECT_EQ(6, Smoke(puff).ParticleCount()) << "played from the start";
    Frames(20);
    // The count runs over both rounds: 1 after the first, 2 after the second. A missed or doubled
    // report shows up in the round where it happens.
    EXPECT_EQ(shown, reports);
    EXPECT_FALSE(node->ActiveSelf()) << "back in the pool";
    EXPECT_TRUE(pool.ActiveObjects.empty());
  }
}

TEST_F(Puffs, SetUpAgainWhilePlayingItStartsOverAndReportsOnce) {
  ParticleEffect& puff = MakePuff();
  int first = 0, second = 0;
  puff.Setup(Vec3(0, 0, 0), 1, false, [&](Node&) { ++first; });
  Frames(4);  // 0.2 s into the first puff
  puff.Setup(Vec3(0, 0, 5), 1, false, [&](Node&) { ++second; });
  Frames(1);
  // Both bursts together would be 12, which fits under MaxParticles (16), so the limit cannot hide
  // particles left from the first.
  EXPECT_EQ(6, Smoke(puff).ParticleCount()) << "a fresh burst, the old one cleared";
  Frames(7);  // 0.4 s after the first, 0.35 s into the second
  // Counters cannot go negative, so a sum of zero means that neither callback has run.
  EXPECT_EQ(0, first + second);
  Frames(10);
  EXPECT_EQ(0, first) << "the first callback was replaced";
  EXPECT_EQ(1, second);
}
