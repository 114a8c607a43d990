// Animator states, triggers and timed transitions posing a popup panel.

#include <algorithm>

#include <gtest/gtest.h>

#include "gui/Animator.h"
#include "gui/GuiSupport.h"
#include "support/ExpectMath.h"

using namespace qw;
using test::GuiScene;

namespace {

AnimatorPose Pose(const std::string& path, float scale, float alpha, bool active) {
  AnimatorPose pose;
  pose.Path = path;
  pose.Scale = {scale, scale, 1};
  pose.Alpha = alpha;
  pose.Active = active;
  pose.HasScale = pose.HasAlpha = pose.HasActive = true;
  return pose;
}

// Plays a state on an animator when its node is switched on.
class PlayOnEnable : public Component {
  QW_COMPONENT(PlayOnEnable)

 public:
  Animator* animator = nullptr;
  std::string state;
  void OnEnable() override {
    if (animator) animator->Play(state);
  }
};

class Animators : public ::testing::Test {
 protected:
  // Popup (the animator) with a Panel below it that has an image and a group.
  void Make(AnimatorUpdateMode mode = AnimatorUpdateMode::UnscaledTime) {
    auto popup = Node::NewTemplate("Popup");
    popup->AddComponent<RectTransform>();
    Node& panel = popup->AddChild(Node::NewTemplate("Panel"));
    panel.AddComponent<RectTransform>();
    panel.AddComponent<Image>();
    panel.AddComponent<CanvasGroup>();
    auto& a = popup->AddComponent<Animator>();
    a.DefaultState = "Hidden";
    a.UpdateMode = mode;
    a.States = {{"Hidden", {Pose("Panel", 0, 0, false)}, {}, true}, {"Shown", {Pose("Panel", 1, 1, true)}, {}, true}};
    a.Transitions = {{"Hidden", "Shown", "Show", 0.2f, 0}, {"Shown", "Hidden", "Hide", 0.2f, 0}};
    Node& live = ui.world.Adopt(std::move(popup), &ui.canvas->GetNode());
    animator = live.GetComponent<Animator>();
    panelNode = live.Child(0);
    group = panelNode->GetComponent<CanvasGroup>();
  }
  void Frames(int count, float seconds = 0.05f) {
    for (int i = 0; i < count; ++i) ui.Frame(seconds);
  }

  GuiScene ui;
  Animator* animator = nullptr;
  Node* panelNode = nullptr;
  CanvasGroup* group = nullptr;
};

}  // namespace

TEST_F(Animators, StartsInItsDefaultStateAndATriggerBlendsToTheNextOverItsDuration) {
  Make();
  EXPECT_EQ("Hidden", animator->CurrentStateName());
  EXPECT_FALSE(animator->IsInTransition());
  EXPECT_FALSE(panelNode->ActiveSelf());
  test::ExpectVec({0, 0, 1}, panelNode->LocalScale());

  animator->SetTrigger("Show");
  Frames(1);  // the transition begins: shown at once, from where it was
  EXPECT_TRUE(panelNode->ActiveSelf());
  Frames(2);  // 0.1 s of 0.2
  EXPECT_EQ("", animator->CurrentStateName());
  EXPECT_TRUE(animator->IsInTransition());
  EXPECT_EQ("Shown", animator->TargetStateName());
  test::ExpectVec({0.5f, 0.5f, 1}, panelNode->LocalScale(), 1e-4f);
  EXPECT_NEAR(0.5f, group->Alpha, 1e-4f);
  Frames(2);
  EXPECT_EQ("Shown", animator->CurrentStateName());
  EXPECT_FALSE(animator->IsInTransition());
  test::ExpectVec({1, 1, 1}, panelNode->LocalScale());
  EXPECT_FLOAT_EQ(1, group->Alpha);

  // Hiding keeps the panel on while it shrinks and fades, and turns it off at the end.
  animator->SetTrigger("Hide");
  Frames(3);
  EXPECT_TRUE(panelNode->ActiveSelf());
  EXPECT_NEAR(0.5f, group->Alpha, 1e-4f);
  Frames(2);
  EXPECT_EQ("Hidden", animator->CurrentStateName());
  EXPECT_FALSE(panelNode->ActiveSelf());
}

TEST(AnimatorEase, EachEaseRunsFromNoBlendToAFullOneAndOnlyBackOutOvershoots) {
  struct Case {
    AnimatorEase ease;
    float t, blend;
  } cases[] = {
      {AnimatorEase::Linear, 0, 0},
      {AnimatorEase::Linear, 0.5f, 0.5f},
      {AnimatorEase::Linear, 1, 1},
      {AnimatorEase::EaseOut, 0, 0},
      {AnimatorEase::EaseOut, 0.5f, 0.875f},
      {AnimatorEase::EaseOut, 1, 1},
      {AnimatorEase::BackOut, 0, 0},
      {AnimatorEase::BackOut, 1, 1},
      {AnimatorEase::BackOut, 0.5f, 1.0f - 0.25f * (2.70158f * 0.5f - 1.70158f)},
      {AnimatorEase::EaseOut, -1, 0},
      {AnimatorEase::BackOut, 2, 1},  // outside 0..1: held at the ends
  };
  for (const Case& c : cases)
    EXPECT_NEAR(c.blend, Animator::Eased(c.ease, c.t), 1e-5f)
        << EnumTraits<AnimatorEase>::Names[static_cast<std::size_t>(c.ease)] << " at " << c.t;
  // The eases that settle are never behind an even blend, and only BackOut passes the target.
  float most = 0;
  for (int i = 0; i <= 100; ++i) {
    const float t = static_cast<float>(i) / 100.0f;
    EXPECT_GE(Animator::Eased(AnimatorEase::EaseOut, t) + 1e-6f, t);
    EXPECT_LE(Animator::Eased(AnimatorEase::EaseOut, t), 1.0f);
    most = std::max(most, Animator::Eased(AnimatorEase::BackOut, t));
  }
  EXPECT_NEAR(1.1f, most, 0.01f) << "about a tenth past the target";
}

TEST_F(Animators, AnOvershootingEaseScalesPastThePoseButNeverFadesPastItOrEndsEarly) {
  Make();
  for (AnimatorTransition& t : animator->Transitions) t.Ease = AnimatorEase::BackOut;
  animator->SetTrigger("Show");
  float most = 0;
  for (int i = 0; i < 19; ++i) {  // 0.19 s of 0.2 in steps of 0.01
    ui.Frame(0.01f);
    ASSERT_TRUE(animator->IsInTransition()) << i;
    most = std::max(most, panelNode->LocalScale().x);
    EXPECT_LE(group->Alpha, 1.0f) << i;
    EXPECT_GE(group->Alpha, 0.0f) << i;
  }
  EXPECT_GT(most, 1.05f) << "the panel pops past its size on the way in";
  ui.Frame(0.02f);
  EXPECT_EQ("Shown", animator->CurrentStateName());
  test::ExpectVec({1, 1, 1}, panelNode->LocalScale());
  EXPECT_FLOAT_EQ(1, group->Alpha);

  // Going away, the overshoot passes zero scale and alpha, yet the panel stays on until the end.
  animator->SetTrigger("Hide");
  for (int i = 0; i < 19; ++i) {
    ui.Frame(0.01f);
    EXPECT_TRUE(panelNode->ActiveSelf()) << i;
    EXPECT_GE(group->Alpha, 0.0f) << i;
  }
  ui.Frame(0.02f);
  EXPECT_EQ("Hidden", animator->CurrentStateName());
  EXPECT_FALSE(panelNode->ActiveSelf());
}

TEST_F(Animators, TriggersNoTransitionTakesAreDropped) {
  Make();
  animator->SetTrigger("Hide");  // named by a transition, but not from Hidden
  animator->SetTrigger("Jump");  // named by none
  Frames(3);
  EXPECT_EQ("Hidden", animator->CurrentStateName());
  EXPECT_FALSE(animator->IsTriggerSet("Hide"));

  animator->SetTrigger("Show");
  Frames(5);
  // The early "Hide" is not waiting to send the panel straight back.
  EXPECT_EQ("Shown", animator->CurrentStateName());

  // Set and reset before the animator steps: nothing happens.
  animator->SetTrigger("Hide");
  animator->ResetTrigger("Hide");
  Frames(2);
  EXPECT_EQ("Shown", animator->CurrentStateName());
}

TEST_F(Animators, UnscaledAnimatorsRunWhileTheGameIsPausedAndNormalOnesWait) {
  Make(AnimatorUpdateMode::Normal);
  Animator* normal = animator;
  Make(AnimatorUpdateMode::UnscaledTime);
  ui.world.GetTime().SetTimeScale(0);
  normal->SetTrigger("Show");
  animator->SetTrigger("Show");
  Frames(6);
  EXPECT_EQ("Shown", animator->CurrentStateName());
  EXPECT_TRUE(normal->IsInTransition());
  ui.world.GetTime().SetTimeScale(1);
  Frames(5);
  EXPECT_EQ("Shown", normal->CurrentStateName());
}

TEST_F(Animators, AStatesTrackLoopsWhileItIsCurrent) {
  auto hand = Node::NewTemplate("Hand");
  hand->AddComponent<RectTransform>();
  auto& a = hand->AddComponent<Animator>();
  AnimatorTrack pulse;
  pulse.Property = AnimatedProperty::Scale;
  pulse.Curve.Keys = {{0, 1, 0, 0}, {0.5f, 1.2f, 0, 0}, {1, 1, 0, 0}};  // already in time order
  a.States = {{"Tap", {}, {pulse}, true}};
  Node& live = ui.world.Adopt(std::move(hand), &ui.canvas->GetNode());
  Frames(6, 0.25f);  // 1.5 s: half-way through the second loop, at the curve's top
  test::ExpectVec({1.2f, 1.2f, 1}, live.LocalScale(), 1e-4f);
  Frames(2, 0.25f);
  test::ExpectVec({1, 1, 1}, live.LocalScale(), 1e-4f);
}

TEST_F(Animators, AnAnimatorMadeInCodeTakesTheStatesAndTransitionsItIsGivenAfterWaking) {
  // AddComponent on a live node wakes and enables the animator at once, before it has states.
  Node& played = ui.Add("Played").GetNode();
  Animator& a = played.AddComponent<Animator>();
  a.States = {{"Small", {Pose("", 0.5f, 1, true)}, {}, true}, {"Big", {Pose("", 2, 1, true)}, {}, true}};
  a.Play("Big");
  test::ExpectVec({2, 2, 1}, played.LocalScale());
  a.Transitions = {{"Big", "Small", "Shrink", 0.1f, 0}};
  a.SetTrigger("Shrink");
  Frames(3);
  EXPECT_EQ("Small", a.CurrentStateName());
  test::ExpectVec({0.5f, 0.5f, 1}, played.LocalScale());

  // Given states and left alone, it enters its default state at its next step.
  Node& idle = ui.Add("Idle").GetNode();
  Animator& b = idle.AddComponent<Animator>();
  b.States = a.States;
  b.DefaultState = "Big";
  Frames(1);
  EXPECT_EQ("Big", b.CurrentStateName());
  test::ExpectVec({2, 2, 1}, idle.LocalScale());
}

TEST_F(Animators, AStatePlayedByWhatATransitionSwitchesOnStands) {
  Make();
  animator->States.push_back({"Big", {Pose("Panel", 2, 1, true)}, {}, true});
  animator->Transitions[0].Duration = 0;                           // Hidden to Shown at once
  PlayOnEnable& player = panelNode->AddComponent<PlayOnEnable>();  // the panel is off: not enabled yet
  player.animator = animator;
  player.state = "Big";
  animator->SetTrigger("Show");
  Frames(1);
  EXPECT_EQ("Big", animator->CurrentStateName());
  EXPECT_FALSE(animator->IsInTransition());
  test::ExpectVec({2, 2, 1}, panelNode->LocalScale());
  Frames(2);
  EXPECT_EQ("Big", animator->CurrentStateName());
}

TEST(AnimatorFields, APoseSetsOnlyTheValuesItsTemplateWritesAndBadNamesAreCaught) {
  AnimatorPose pose;
  FieldReadContext context;
  FieldTraits<AnimatorPose>::Read(pose, Json::parse(R"({"Path": "Panel", "Alpha": 0, "Active": false})"), context);
  EXPECT_TRUE(pose.HasAlpha && pose.HasActive);
  EXPECT_FALSE(pose.HasScale || pose.HasPosition || pose.HasColor);
  EXPECT_EQ(Json::parse(R"({"Path": "Panel", "Alpha": 0.0, "Active": false})"), FieldTraits<AnimatorPose>::Write(pose));

  Animator animator;
  animator.States = {{"Idle", {}, {}, true}};
  animator.Transitions = {{"Idle", "Gone", "Go", 0.2f, 0}};
  try {
    animator.CheckFields();
    ADD_FAILURE() << "a transition to a missing state must be refused";
  } catch (const FieldError& e) {
    EXPECT_EQ("Transitions[0].To", e.Path());
  }
}
