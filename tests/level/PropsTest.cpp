/*
 * Checks the pooled container that can turn into any placed kind of prop, using the shipped
 * template and track from the shared fixture. A container is taken from the pool and Setup
 * switches on the child named after the kind, hands it a parameter record and returns its Prop;
 * Free switches the container off and returns it to its pool. When no child matches, or the record
 * is of the wrong type, Setup returns null, logs one error and gives the container back itself.
 * The last tests cover a container without a pool and rays cast against a placed ramp.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PropsSupport.h"
#include "level/JumpRampProp.h"
#include "level/LevelJumpRampProp.h"
#include "level/PostProp.h"
#include "particles/ParticleEmitter.h"
#include "physics/Collider.h"
#include "physics/PhysicsWorld.h"
#include "presentation/Extensions.h"
#include "render/MeshRenderer.h"
#include "scene/Layers.h"

using namespace qw;

namespace {

using Props_ = test::ShippedProps;

// The initialiser the level makes for each kind it places.
std::unique_ptr<PropInitialiser> InitialiserFor(PropType type, Track* track, float dist) {
  // The record's type has to suit the kind, since a prop rejects one it cannot use. StaticJumpRamp
  // shares the jump ramp's record and differs only in the last flag. Kinds without a record of
  // their own get the plain base one.
  switch (type) {
    case PropType::JumpRamp:
    case PropType::HighJumpRamp: return std::make_unique<JumpRampPropInitialiser>(track, dist, true);
    case PropType::StaticJumpRamp: return std::make_unique<JumpRampPropInitialiser>(track, dist, false);
    case PropType::LevelJumpRamp: return std::make_unique<LevelJumpRampPropInitialiser>(track, dist);
    case PropType::Post: return std::make_unique<PostPropInitialiser>(track, -2.0f, dist, false);
    default: return std::make_unique<PropInitialiser>(track);
  }
}

}  // namespace

TEST_F(Props_, TheTemplateHoldsOneChildPerPlacedKindWithItsComponentAndParts) {
  Node& shipped = resources->LoadTemplate("props/Props");
  ASSERT_NE(nullptr, shipped.GetComponent<Props>());
  // The order counts, as children are compared by index. StaticJumpRamp is missing because it uses
  // the JumpRamp child.
  const std::vector<std::string> names = {"JumpRamp", "HighJumpRamp", "LevelJumpRamp", "Post"};
  // Has to stop the test on a mismatch, because the loop below indexes children by the length of
  // this list.
  ASSERT_EQ(names.size(), shipped.ChildCount());
  for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(names[i], shipped.Child(i)->Name());

  Node& copy = *pool->AllocateObject();
  EXPECT_NE(nullptr, Extensions::FindIncludingInactive(&copy, "JumpRamp")->GetComponent<JumpRampProp>());
  EXPECT_NE(nullptr, Extensions::FindIncludingInactive(&copy, "HighJumpRamp")->GetComponent<JumpRampProp>());
  EXPECT_NE(nullptr, Extensions::FindIncludingInactive(&copy, "LevelJumpRamp")->GetComponent<LevelJumpRampProp>());
  EXPECT_NE(nullptr, Extensions::FindIncludingInactive(&copy, "Post")->GetComponent<PostProp>());

  // Every ramp's colliders lie below its "Model" on the layer "Prop", and lead back to the ramp.
  for (const char* ramp : {"JumpRamp", "HighJumpRamp", "LevelJumpRamp"}) {
    SCOPED_TRACE(ramp);
    Node* model = Extensions::FindIncludingInactive(&copy, std::string(ramp) + "/Model");
    ASSERT_NE(nullptr, model);
    std::vector<Collider*> colliders;
    // The true includes inactive nodes, which is needed because the container has not been set up
    // as any kind yet.
    model->GetComponentsInChildren(colliders, true);
    ASSERT_FALSE(colliders.empty());
    for (Collider* c : colliders) {
      EXPECT_EQ(Layers::Prop, c->GetNode().Layer());
      // Code that hits a collider finds the ramp by walking up its parents, so that walk must end
      // at this ramp. Looking for the base type RampProp covers all three ramps.
      EXPECT_EQ(Extensions::FindIncludingInactive(&copy, ramp)->GetComponent<RampProp>(),
                Extensions::GetComponentInParents<RampProp>(&c->GetNode()));
    }
  }
  Node* anchor = Extensions::FindIncludingInactive(&copy, "Post/Anchor");
  ASSERT_NE(nullptr, anchor);
  EXPECT_NE(nullptr, anchor->GetComponentInChildren<MeshRenderer>(true));
  EXPECT_NE(nullptr, Extensions::FindIncludingInactive(&copy, "Post/Ring"));
  Node* confetti = Extensions::FindIncludingInactive(&copy, "Post/Confetti");
  ASSERT_NE(nullptr, confetti);
  EXPECT_NE(nullptr, confetti->GetComponent<ParticleEmitter>());
}

TEST_F(Props_, SetupSwitchesOnTheChildNamedAfterTheKindAndOffTheOthers) {
  struct Case {
    PropType type;
    const char* child;
  };
  // The last row is the one whose kind and child names differ: the JumpRamp child is shown, while
  // the prop still reports StaticJumpRamp as its type.
  const Case cases[] = {{PropType::JumpRamp, "JumpRamp"},
                        {PropType::HighJumpRamp, "HighJumpRamp"},
                        {PropType::LevelJumpRamp, "LevelJumpRamp"},
                        {PropType::Post, "Post"},
                        {PropType::StaticJumpRamp, "JumpRamp"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(EnumName(c.type));
    LogCapture log;
    Node* node = pool->AllocateObject();
    ASSERT_NE(nullptr, node);
    Props* props = node->GetComponent<Props>();
    // The temporary record lives until the end of this statement, so it is valid for the whole of
    // Setup but not after it.
    Prop* prop = props->Setup(c.type, *InitialiserFor(c.type, track, 40), &*pool);
    ASSERT_NE(nullptr, prop);
    EXPECT_EQ(0, log.Count(LogLevel::Error));
    EXPECT_TRUE(node->ActiveInHierarchy());
    EXPECT_EQ(c.child, prop->GetNode().Name());
    EXPECT_EQ(node, prop->GetNode().Parent());
    EXPECT_EQ(c.type, prop->Type());
    EXPECT_EQ(props, prop->Container());
    EXPECT_EQ(track, prop->Track());
    EXPECT_EQ(&*pool, props->Pool());
    // Name match and active state must be equal for each child, which checks in one line that the
    // wanted child is on and the other three are off.
    for (std::size_t i = 0; i < node->ChildCount(); ++i)
      EXPECT_EQ(node->Child(i)->Name() == c.child, node->Child(i)->ActiveSelf()) << node->Child(i)->Name();
    // Freeing in each pass returns the container, which is what lets the count after the loop be
    // zero.
    props->Free();
    EXPECT_FALSE(node->ActiveSelf());
  }
  EXPECT_EQ(0, PropsOut());
}

TEST_F(Props_, AContainerTakenAgainSwitchesTheLastKindOff) {
  Prop* post = Create(PropType::Post, *InitialiserFor(PropType::Post, track, 30));
  ASSERT_NE(nullptr, post);
  Props* props = post->Container();
  // Freed while still set up as a post, so the next Setup has an old child to switch off.
  props->Free();
  // The pool hands the same container out again; now it is a ramp and the post is off.
  Prop* ramp = Create(PropType::HighJumpRamp, *InitialiserFor(PropType::HighJumpRamp, track, 30));
  ASSERT_NE(nullptr, ramp);
  // Confirms that the container really was reused; with a different one, the check on the old post
  // below would prove nothing.
  EXPECT_EQ(props, ramp->Container());
  EXPECT_FALSE(post->GetNode().ActiveSelf());
  EXPECT_TRUE(ramp->GetNode().ActiveInHierarchy());
}

TEST_F(Props_, AKindWithNoChildGivesNothingAndTheContainerGoesBack) {
  // The value 17 is cast in to show that a kind from outside the placed ones is handled like None
  // and Count, by an error and not by a crash.
  for (PropType type : {PropType::None, PropType::Count, static_cast<PropType>(17)}) {
    SCOPED_TRACE(EnumName(type));
    LogCapture log;
    Node* node = pool->AllocateObject();
    ASSERT_NE(nullptr, node);
    // Setup is called directly instead of through Create, so the test keeps the node and can look
    // at it after the failure.
    EXPECT_EQ(nullptr, node->GetComponent<Props>()->Setup(type, PropInitialiser(track), &*pool));
    EXPECT_EQ(1, log.Count(LogLevel::Error));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "for " + EnumName(type)));
    for (std::size_t i = 0; i < node->ChildCount(); ++i) EXPECT_FALSE(node->Child(i)->ActiveSelf());
    EXPECT_FALSE(node->ActiveSelf());
    // Nobody calls Free here: the failed Setup has already put the container back, so a caller
    // that gets null has nothing to release.
    EXPECT_EQ(0, PropsOut());
  }
}

TEST_F(Props_, APropGivenTheRecordOfAnotherKindIsLeftOutAndNamed) {
  struct Case {
    PropType type;
    std::unique_ptr<PropInitialiser> initialiser;
    const char* wanted;
  };
  // A plain array because the cases own their records through unique_ptr; a vector's initialiser
  // list would need to copy them.
  Case cases[] = {
      {PropType::Post, std::make_unique<JumpRampPropInitialiser>(track, 10, true), "PostPropInitialiser"},
      {PropType::JumpRamp, std::make_unique<LevelJumpRampPropInitialiser>(track, 10), "JumpRampPropInitialiser"},
      {PropType::LevelJumpRamp, std::make_unique<PostPropInitialiser>(track, 0, 10, true), "RampPropInitialiser"},
      {PropType::HighJumpRamp, std::make_unique<PropInitialiser>(track), "JumpRampPropInitialiser"}};
  for (Case& c : cases) {
    SCOPED_TRACE(EnumName(c.type));
    LogCapture log;
    EXPECT_EQ(nullptr, Create(c.type, *c.initialiser));
    EXPECT_EQ(1, log.Count(LogLevel::Error));
    // The words before the type name make the match strict. Without them,
    // "JumpRampPropInitialiser" would also be found inside "LevelJumpRampPropInitialiser".
    EXPECT_TRUE(log.Contains(LogLevel::Error, std::string("needs a ") + c.wanted));
    EXPECT_EQ(0, PropsOut());
  }
}

// Uses a hand-built template with plain Prop components, which accept the base record, so neither
// assets nor a track are needed.
TEST(PropsContainer, SeveralChildrenOfTheNameAreEachSetUpAndTheLastIsReturned) {
  World world;
  std::unique_ptr<Node> shape = Node::NewTemplate("Twins");
  shape->AddComponent<Props>();
  for (const char* name : {"Post", "JumpRamp", "Post"}) {
    Node& child = shape->AddChild(Node::NewTemplate(name));
    child.AddComponent<Prop>();
  }
  Node& node = world.Instantiate(*shape);
  node.SetActive(false);
  // Null is passed for both the track and the pool; Setup still works, and the missing pool is
  // what Free has to cope with below.
  Prop* prop = node.GetComponent<Props>()->Setup(PropType::Post, PropInitialiser(nullptr), nullptr);
  ASSERT_NE(nullptr, prop);
  // Children 0 and 2 are both posts and both get set up; the returned one is the later of the two.
  EXPECT_EQ(node.Child(2), &prop->GetNode());
  EXPECT_EQ(PropType::Post, node.Child(0)->GetComponent<Prop>()->Type());
  EXPECT_TRUE(node.Child(0)->ActiveSelf());
  EXPECT_FALSE(node.Child(1)->ActiveSelf());
  EXPECT_TRUE(node.ActiveSelf());
  // Not from a pool: freeing only switches it off.
  node.GetComponent<Props>()->Free();
  EXPECT_FALSE(node.ActiveSelf());
}

TEST_F(Props_, ARayDownOntoAPlacedRampHitsItsModelOnTheLayerProp) {
  // Create returns the base Prop, so the cast is needed to reach the ramp's scale; a null from
  // either step is caught by the next line.
  auto* ramp = dynamic_cast<RampProp*>(Create(PropType::StaticJumpRamp, JumpRampPropInitialiser(track, 50, false)));
  ASSERT_NE(nullptr, ramp);
  Vec3 direction;
  const Vec3 onRamp = track->GetPosWithDir(50.8f, direction);
  RaycastHit hit;
  // The ray starts 3 above the track at 50.8, just past the ramp's distance of 50, and reaches 7
  // below it. The layer limits it to props, so the track itself cannot be the hit.
  ASSERT_TRUE(PhysicsWorld::Of(world).Raycast(onRamp + Vec3(0, 3, 0), Dir::Down, 10, Layers::Prop, hit));
  EXPECT_EQ(ramp, Extensions::GetComponentInParents<RampProp>(&hit.collider->GetNode()));
  EXPECT_GT(hit.point.y, onRamp.y);
  // Lowered the same ramp stands lower under the same ray.
  const float raised = hit.point.y;
  // The x of the range is its low end. No frame is stepped before the next ray, so the new scale
  // must reach the collider at once.
  ramp->SetRampScale(ramp->HeightScaleRange.x);
  ASSERT_TRUE(PhysicsWorld::Of(world).Raycast(onRamp + Vec3(0, 3, 0), Dir::Down, 10, Layers::Prop, hit));
  EXPECT_LT(hit.point.y, raised - 0.1f);
}
