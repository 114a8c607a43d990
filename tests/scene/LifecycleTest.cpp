/*
 * Checks the order and timing of component hooks while a World instantiates, steps, activates and
 * deactivates nodes. Recorders append "tag.hook" entries to the journal that the fixture's scope
 * installs, and most tests make one change and then compare the whole journal. Updates are not
 * journalled, so they are read from counters instead. Instantiating already fills the journal,
 * which is why tests about later events clear it after their setup. The last tests leave the
 * journal aside and look at frame time, at systems that join or leave during a step, and at the
 * world's waking flag.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Recorder.h"

using namespace qw;
using namespace qw::test;

namespace {

// Template "Racer" (tag R) with an active child "Model" (tag M) and an inactive child "Bubbles" (tag B).
std::unique_ptr<Node> MakeRacerTemplate() {
  auto root = Node::NewTemplate("Racer");
  AddRecorder(*root, "R");
  // The order of adding matters: tests reach Model as Child(0) and Bubbles as Child(1), and the
  // expected journals list M before B.
  AddRecorder(root->AddChild(Node::NewTemplate("Model")), "M");
  Node& bubbles = root->AddChild(Node::NewTemplate("Bubbles"));
  bubbles.SetActive(false);
  AddRecorder(bubbles, "B");
  return root;
}

struct Lifecycle : ::testing::Test {
  // Declared first so that it is destroyed last: a hook that runs while the world or the template
  // is torn down still finds a living journal.
  JournalScope scope;
  Journal& journal = scope.journal;
  World world;
  std::unique_ptr<Node> racer = MakeRacerTemplate();
};

}  // namespace

// All the Awakes come before the first OnEnable, across the whole copied tree and not node by
// node. B wakes although its node is inactive, but gets no OnEnable.
TEST_F(Lifecycle, CopiesAwakeEveryComponentThenEnableTheActiveOnes) {
  EXPECT_TRUE(journal.empty()) << "templates never run hooks";
  world.Instantiate(*racer);
  EXPECT_EQ((Journal{"R.Awake", "M.Awake", "B.Awake", "R.OnEnable", "M.OnEnable"}), journal);
}

TEST_F(Lifecycle, StartRunsOnceJustBeforeTheFirstUpdate) {
  Node& copy = world.Instantiate(*racer);
  auto* r = copy.GetComponent<Recorder>();
  journal.clear();
  world.Step(0.1f);
  world.Step(0.1f);
  // Two steps leave a single Start for each active component. B has none, because its node has not
  // been active yet.
  EXPECT_EQ((Journal{"R.Start", "M.Start"}), journal);
  EXPECT_EQ(2, r->updates);
  EXPECT_EQ(2, r->lateUpdates);
  EXPECT_EQ(0, copy.Child(1)->GetComponent<Recorder>()->updates) << "inactive nodes get no steps";
}

TEST_F(Lifecycle, DisabledComponentsAndInactiveNodesGetNoSteps) {
  Node& copy = world.Instantiate(*racer);
  auto* r = copy.GetComponent<Recorder>();
  auto* m = copy.Child(0)->GetComponent<Recorder>();
  // This step gets Start out of the way, so that after the clear the journal holds only what the
  // two switches below cause.
  world.Step(0.1f);
  journal.clear();
  // Two ways to drop out of the steps: the component's own flag for R, the node's flag for M. Both
  // run OnDisable inside the call, as the journal is compared before the next step.
  r->SetEnabled(false);
  copy.Child(0)->SetActive(false);
  EXPECT_EQ((Journal{"R.OnDisable", "M.OnDisable"}), journal);
  EXPECT_FALSE(r->IsActiveAndEnabled());
  world.Step(0.1f);
  EXPECT_EQ(1, r->updates);
  EXPECT_EQ(1, m->updates);
}

TEST_F(Lifecycle, ReactivationRunsEnableAgainButNotStart) {
  Node& copy = world.Instantiate(*racer);
  world.Step(0.1f);
  journal.clear();
  // Off and on again between two steps still runs both pairs of hooks, because SetActive calls
  // them at once instead of comparing states at the next step.
  copy.SetActive(false);
  copy.SetActive(true);
  world.Step(0.1f);
  EXPECT_EQ((Journal{"R.OnDisable", "M.OnDisable", "R.OnEnable", "M.OnEnable"}), journal);
  EXPECT_EQ(2, copy.GetComponent<Recorder>()->updates);
}

TEST_F(Lifecycle, DeactivatedTemplateGivesInactiveCopiesThatEnableOnActivation) {
  // The copy takes over the active flag of the template's root, so this has to be set before
  // Instantiate.
  racer->SetActive(false);
  Node& copy = world.Instantiate(*racer);
  EXPECT_EQ((Journal{"R.Awake", "M.Awake", "B.Awake"}), journal);
  EXPECT_FALSE(copy.ActiveSelf());
  // Model's own flag is still on; it counts as inactive only because its parent is off.
  EXPECT_FALSE(copy.Child(0)->ActiveInHierarchy());
  journal.clear();
  copy.SetActive(true);
  // The child that is inactive itself stays out.
  EXPECT_EQ((Journal{"R.OnEnable", "M.OnEnable"}), journal);
  EXPECT_TRUE(copy.Child(0)->ActiveInHierarchy());
  EXPECT_FALSE(copy.Child(1)->ActiveInHierarchy());
}

TEST_F(Lifecycle, ComponentsActivatedDuringAFrameStartOnTheNextOne) {
  Node& copy = world.Instantiate(*racer);
  Node& bubbles = *copy.Child(1);
  auto* b = bubbles.GetComponent<Recorder>();
  // Runs in both steps, but the second call finds the node already active and so adds no further
  // entry. The lambda holds references to locals, which outlive the two steps.
  copy.GetComponent<Recorder>()->onUpdate = [&](Recorder&) { bubbles.SetActive(true); };
  world.Step(0.1f);
  // Bubbles became active in the middle of this frame, yet its component gets no Update until the
  // following step.
  EXPECT_EQ(0, b->updates);
  world.Step(0.1f);
  EXPECT_EQ(1, b->updates);
  EXPECT_EQ("B.Start", journal[journal.size() - 1]);
}

TEST_F(Lifecycle, ComponentAddedToALiveNodeAwakesAtOnce) {
  Node& node = world.CreateNode("Late");
  AddRecorder(node, "L");
  EXPECT_EQ((Journal{"L.Awake", "L.OnEnable"}), journal);
  Node& hidden = world.CreateNode("Hidden");
  hidden.SetActive(false);
  AddRecorder(hidden, "H");
  // The last entry is Awake, not OnEnable: waking does not depend on the node being active,
  // enabling does.
  EXPECT_EQ("H.Awake", journal.back());
}

TEST_F(Lifecycle, HooksThatChangeTheTreeWhileItIsBeingActivated) {
  // A component that deactivates a sibling from its OnEnable (as a level hides its ground).
  Node& root = world.CreateNode("Level");
  // Switched off before the recorders are added, so that they only wake now and the whole tree is
  // enabled in one go by the SetActive(true) further down.
  root.SetActive(false);
  Node& a = world.CreateNode("A", &root);
  Node& b = world.CreateNode("B", &root);
  auto& ra = AddRecorder(a, "A");
  auto& rb = AddRecorder(b, "B");
  struct Hider : Recorder {
    Node* target = nullptr;
    void OnEnable() override {
      // Keeps the journal entry of the base class, which the expected order below relies on.
      Recorder::OnEnable();
      if (target) target->SetActive(false);
    }
  };
  auto hider = std::make_unique<Hider>();
  hider->Tag = "H";
  hider->target = &b;
  // Added after the recorder on the same node, so its OnEnable runs second on A and still before
  // the walk reaches B.
  a.AddComponent(std::move(hider));
  journal.clear();
  root.SetActive(true);
  EXPECT_EQ((Journal{"A.OnEnable", "H.OnEnable"}), journal) << "B was hidden before its turn came";
  // B gets neither OnEnable nor OnDisable: it was never enabled, so there is nothing to undo.
  EXPECT_FALSE(rb.IsActiveAndEnabled());
  world.Step(0.1f);
  EXPECT_EQ(0, rb.updates);
  EXPECT_EQ(1, ra.updates);
}

TEST_F(Lifecycle, TimeScaleScalesFrameTimeButNotRealTime) {
  world.GetTime().SetTimeScale(0.5f);
  world.Step(0.1f);
  EXPECT_FLOAT_EQ(0.05f, world.GetTime().DeltaTime());
  EXPECT_FLOAT_EQ(0.1f, world.GetTime().UnscaledDeltaTime());
  world.GetTime().SetTimeScale(0.0f);
  world.Step(0.1f);
  EXPECT_EQ(0.0f, world.GetTime().DeltaTime());
  // Game time is 0.1 * 0.5 + 0.1 * 0 = 0.05, while real time is 0.1 + 0.1 = 0.2. The frame at
  // scale zero still counts as a frame.
  EXPECT_NEAR(0.05, world.GetTime().GameTime(), 1e-6);
  EXPECT_NEAR(0.2, world.GetTime().RealTime(), 1e-6);
  EXPECT_EQ(2, world.GetTime().FrameCount());
}

TEST_F(Lifecycle, SystemsAddedOrRemovedDuringAFrame) {
  struct Counter : WorldSystem {
    int pre = 0, post = 0;
    WorldSystem* add = nullptr;
    WorldSystem* remove = nullptr;
    void PreUpdate(World& w) override {
      ++pre;
      // The exchange clears the pointer as it is used, so each change is made once, in the first
      // frame, while the world is going through its systems.
      if (add) w.AddSystem(*std::exchange(add, nullptr));
      if (remove) w.RemoveSystem(*std::exchange(remove, nullptr));
    }
    void PostFrame(World&) override { ++post; }
  };
  Counter first, second, third;
  first.add = &third;      // joins from the next frame
  first.remove = &second;  // stops at once
  world.AddSystem(first);
  world.AddSystem(second);
  world.Step(0.1f);
  world.Step(0.1f);
  // In frame one only first runs: second is removed before its turn, and third also misses that
  // frame's PostFrame although it was added before it. Frame two runs first and third, which gives
  // 2, 0 and 1.
  EXPECT_EQ(2, first.pre);
  EXPECT_EQ(0, second.pre);
  EXPECT_EQ(1, third.pre);
  EXPECT_EQ(1, third.post);
  world.RemoveSystem(first);
  world.Step(0.1f);
  EXPECT_EQ(2, first.pre);
  EXPECT_EQ(2, third.pre);
}

namespace {
// Notes whether the world said it was waking in each hook.
class WakeWatcher : public Component {
  QW_COMPONENT(WakeWatcher)

 public:
  // One entry for each call, so the length tells how often a hook ran and the values what the
  // world answered at that moment.
  std::vector<bool> atAwake, atEnable, atDisable, atUpdate;
  void Awake() override { atAwake.push_back(GetWorld().IsWaking()); }
  void OnEnable() override { atEnable.push_back(GetWorld().IsWaking()); }
  void OnDisable() override { atDisable.push_back(GetWorld().IsWaking()); }
  void Update() override { atUpdate.push_back(GetWorld().IsWaking()); }
};
}  // namespace

TEST(Waking, TheWorldSaysSoWhileATreeWakesOrIsSwitchedOnOrOffAndNotDuringPlay) {
  World world;
  auto tree = Node::NewTemplate("Boat");
  tree->AddComponent<WakeWatcher>();
  Node& boat = world.Instantiate(*tree);
  auto& watcher = *boat.GetComponent<WakeWatcher>();
  EXPECT_FALSE(world.IsWaking()) << "once the copy is made";
  world.Step(0.1f);
  boat.SetActive(false);
  boat.SetActive(true);
  world.Step(0.1f);
  EXPECT_EQ(std::vector<bool>{true}, watcher.atAwake);
  // Two entries: one from Instantiate, one from switching the boat on again.
  EXPECT_EQ((std::vector<bool>{true, true}), watcher.atEnable);
  EXPECT_EQ(std::vector<bool>{true}, watcher.atDisable);
  EXPECT_EQ((std::vector<bool>{false, false}), watcher.atUpdate);
  EXPECT_FALSE(world.IsWaking());
}
