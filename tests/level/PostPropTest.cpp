#include <cmath>

#include <gtest/gtest.h>

#include "PropsSupport.h"
#include "level/PostProp.h"
#include "particles/ParticleEmitter.h"
#include "presentation/Extensions.h"
#include "render/MeshRenderer.h"
#include "support/ExpectMath.h"

using namespace qw;

namespace {

struct Posts : test::ShippedProps {
  static constexpr float kGround = -3;

  PostProp* Place(float dist, bool left, float ground = kGround) {
    return dynamic_cast<PostProp*>(Create(PropType::Post, PostPropInitialiser(track, ground, dist, left)));
  }

  // A distance on a widened curve, where the right-hand edge lies further out than the left.
  float WidenedDistance() const {
    for (float d = 0; d < track->TrackLength; d += 0.25f) {
      bool extended = false;
      const Vec2 limits = track->GetLateralLimits(d, extended);
      if (extended && limits.y > -limits.x + 0.3f) return d;
    }
    return -1;
  }

  // Where a post stands relative to the centreline at dist: lateral offset (positive to the right
  // of travel) and along-track offset.
  Vec2 OffsetOf(const PostProp& post, float dist) const {
    Vec3 direction, up;
    const Vec3 p = track->GetPosWithDirAndUp(dist, direction, up);
    const Vec3 right = -Math::Cross(direction, up);
    const Vec3 d = post.GetNode().Position() - p;
    // Horizontal distances only: the post's foot is on the ground, far below the flume.
    const Vec3 flatRight = Math::Normalized(Vec3(right.x, 0, right.z));
    const Vec3 flatForward = Math::Normalized(Vec3(direction.x, 0, direction.z));
    return Vec2(Math::Dot(Vec3(d.x, 0, d.z), flatRight), Math::Dot(Vec3(d.x, 0, d.z), flatForward));
  }
};

}  // namespace

TEST_F(Posts, PostsStandAtOneAndAQuarterTimesTheLimitOnEachSide) {
  const float widened = WidenedDistance();
  ASSERT_GT(widened, 0) << "the shipped track has a widened curve";
  for (float dist : {40.0f, widened}) {
    SCOPED_TRACE(dist);
    const Vec2 limits = track->GetLateralLimits(dist);
    PostProp* right = Place(dist, false);
    PostProp* left = Place(dist, true);
    ASSERT_NE(nullptr, right);
    ASSERT_NE(nullptr, left);
    const Vec2 r = OffsetOf(*right, dist);
    const Vec2 l = OffsetOf(*left, dist);
    // The horizontal offset matches the limit times 1.25 up to the flume's slope (under 3 %).
    EXPECT_NEAR(1.25f * limits.y, r.x, 0.03f * std::abs(limits.y));
    EXPECT_NEAR(1.25f * limits.x, l.x, 0.03f * std::abs(limits.x));
    EXPECT_NEAR(0, r.y, 0.05f);
    EXPECT_NEAR(0, l.y, 0.05f);
    // Opposite sides, each outside its own edge of the flume.
    EXPECT_GT(r.x, limits.y);
    EXPECT_LT(l.x, limits.x);
    EXPECT_FLOAT_EQ(kGround, right->GetNode().Position().y);
    EXPECT_FLOAT_EQ(kGround, left->GetNode().Position().y);
  }
}

TEST_F(Posts, TheAnchorReachesOneAboveTheFlumeAndTheRingSitsHalfBelowItsTop) {
  const float dist = 40;
  Vec3 direction, up;
  const Vec3 p = track->GetPosWithDirAndUp(dist, direction, up);
  const Vec2 limits = track->GetLateralLimits(dist);
  const Vec3 q = p - Math::Cross(direction, up) * (limits.y * 1.25f);
  PostProp* post = Place(dist, false);
  ASSERT_NE(nullptr, post);
  Node* anchor = Extensions::FindIncludingInactive(&post->GetNode(), "Anchor");
  Node* ring = Extensions::FindIncludingInactive(&post->GetNode(), "Ring");
  ASSERT_NE(nullptr, anchor);
  ASSERT_NE(nullptr, ring);
  test::ExpectVec(Vec3(1, q.y - kGround + 1, 1), anchor->LocalScale(), 1e-4f);
  EXPECT_NEAR(q.y - kGround + 0.5f, ring->LocalPosition().y, 1e-3f);
  EXPECT_NEAR(0, ring->LocalPosition().x, 1e-6f);
  // The post faces back up the track.
  test::ExpectVec(-direction, post->GetNode().Forward(), 1e-4f);
}

TEST_F(Posts, APostTakenAgainFromThePoolGetsTheSameRingWhereverItStoodBefore) {
  PostProp* post = Place(40, false, -8);
  ASSERT_NE(nullptr, post);
  Node* ring = Extensions::FindIncludingInactive(&post->GetNode(), "Ring");
  post->Container()->Free();
  PostProp* again = Place(40, false);
  ASSERT_EQ(post, again);
  PostProp* fresh = Place(40, true);
  ASSERT_NE(nullptr, fresh);
  Node* freshRing = Extensions::FindIncludingInactive(&fresh->GetNode(), "Ring");
  // Same distance and ground, the other side of a straight flume: the same ring height.
  EXPECT_NEAR(freshRing->LocalPosition().y, ring->LocalPosition().y, 1e-3f);
  EXPECT_NEAR(freshRing->Position().y, ring->Position().y, 1e-3f);
}

TEST_F(Posts, ConfettiIsOffAfterSetUpAndRestartsWhenShown) {
  PostProp* post = Place(track->TrackLength - 0.0001f, true);
  ASSERT_NE(nullptr, post);
  Node* confetti = post->Confetti();
  ASSERT_NE(nullptr, confetti);
  EXPECT_EQ(Extensions::FindIncludingInactive(&post->GetNode(), "Confetti"), confetti);
  EXPECT_FALSE(confetti->ActiveSelf());
  auto* emitter = confetti->GetComponent<ParticleEmitter>();
  ASSERT_NE(nullptr, emitter);

  post->ShowConfetti(true);
  EXPECT_TRUE(confetti->ActiveInHierarchy());
  EXPECT_TRUE(emitter->IsEmissionEnabled());
  Run(0.5f);
  const int flying = emitter->ParticleCount();
  EXPECT_GT(flying, 0);

  post->ShowConfetti(false);
  EXPECT_FALSE(emitter->IsEmissionEnabled());
  // What is in the air finishes; nothing new comes out.
  Run(emitter->StartLifetime + 0.1f);
  EXPECT_EQ(0, emitter->ParticleCount());

  // Shown again, the effect starts over from its beginning.
  post->ShowConfetti(true);
  EXPECT_TRUE(emitter->IsEmissionEnabled());
  EXPECT_NEAR(0, emitter->PlaybackTime(), 1e-6f);
  Run(0.2f);
  EXPECT_GT(emitter->ParticleCount(), 0);
}

TEST_F(Posts, ConfettiAskedForBeforeSetUpDoesNothing) {
  Node* node = pool->AllocateObject();
  ASSERT_NE(nullptr, node);
  auto* post = Extensions::FindIncludingInactive(node, "Post")->GetComponent<PostProp>();
  ASSERT_NE(nullptr, post);
  EXPECT_EQ(nullptr, post->Confetti());
  post->ShowConfetti(true);
  EXPECT_FALSE(Extensions::FindIncludingInactive(node, "Confetti")->ActiveSelf());
}
