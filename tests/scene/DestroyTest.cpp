/*
 * Checks that destroying nodes and components is only a request until the world's step ends, and
 * what hooks may do while it is carried out. The fixture puts a duck below a level, each with a
 * recorder that writes its tag and the hook's name to a shared journal. A test asks for
 * destruction, steps the world, then looks at refs, the tree and the journal. Tests that compare
 * hook order clear the journal first, so that entries from set-up do not count. The shutdown tests
 * let a world go out of scope instead of stepping it.
 */
#include <gtest/gtest.h>

#include "Recorder.h"
#include "core/Log.h"

using namespace qw;
using namespace qw::test;

namespace {

struct Destruction : ::testing::Test {
  // Declared before the world and so destroyed after it: hooks that run while the world is torn
  // down still have a journal to write to.
  JournalScope scope;
  Journal& journal = scope.journal;
  World world;
  // Members are built in the order written: the level must exist before the duck can be created
  // below it.
  Node& level = world.CreateNode("Level");
  Node& duck = world.CreateNode("Duck", &level);
  Recorder& levelRecorder = AddRecorder(level, "L");
  Recorder& duckRecorder = AddRecorder(duck, "D");
};

}  // namespace

TEST_F(Destruction, TakesEffectAtTheEndOfTheFrameAndRefsThenReadNone) {
  Ref<Node> levelRef = level;
  Ref<Node> duckRef = duck;
  Ref<Recorder> recorderRef = duckRecorder;
  // One plain frame first, so that start-up hooks are over and the journal then shows the
  // destruction alone.
  world.Step(0.1f);
  journal.clear();

  duckRecorder.onUpdate = [&](Recorder&) { world.Destroy(level); };
  levelRecorder.onUpdate = [&](Recorder& self) {
    // Later in the same frame the doomed node still answers queries.
    EXPECT_EQ("Duck", self.GetNode().Child(0)->Name());
  };
  world.Step(0.1f);
  EXPECT_FALSE(levelRef);
  EXPECT_FALSE(duckRef) << "children go with their parent";
  EXPECT_FALSE(recorderRef);
  EXPECT_EQ(nullptr, world.Find("Level"));
  // Every component is disabled before any is told it is destroyed.
  EXPECT_EQ((Journal{"L.OnDisable", "D.OnDisable", "L.OnDestroy", "D.OnDestroy"}), journal);
}

TEST_F(Destruction, RefsStayValidUntilTheFrameEnds) {
  Ref<Node> duckRef = duck;
  duck.Destroy();
  EXPECT_TRUE(duckRef);
  EXPECT_TRUE(duck.IsBeingDestroyed());
  // The request disables nothing yet; the component keeps running for the rest of the frame.
  EXPECT_TRUE(duckRecorder.IsActiveAndEnabled());
  // A step of no time still ends a frame, and that is enough to carry out the request.
  world.Step(0.0f);
  EXPECT_FALSE(duckRef);
  EXPECT_EQ(0u, level.ChildCount());
}

TEST_F(Destruction, DestroyingTwiceOrParentAndChildTogetherIsSafe) {
  Ref<Node> levelRef = level;
  world.Destroy(duck);
  world.Destroy(level);
  // The duck is now due three times over: by two requests of its own and as a child of the level.
  // It must still be told only once.
  world.Destroy(duck);
  world.Step(0.0f);
  EXPECT_FALSE(levelRef);
  EXPECT_EQ(0u, world.Root().ChildCount());
  EXPECT_EQ(1, std::count(journal.begin(), journal.end(), "D.OnDestroy"));
}

TEST_F(Destruction, DestroyingAComponentLeavesItsNode) {
  Ref<Recorder> ref = duckRecorder;
  duckRecorder.Destroy();
  world.Step(0.0f);
  EXPECT_FALSE(ref);
  EXPECT_EQ(0u, duck.ComponentCount());
  EXPECT_EQ(nullptr, duck.GetComponent<Recorder>());
  // The one left is the level's recorder.
  EXPECT_EQ(1u, world.ActiveComponentCount());
}

TEST_F(Destruction, HooksMayDestroyMoreWhileDestroying) {
  Node& extra = world.CreateNode("Extra");
  Ref<Node> extraRef = extra;
  // Asks for another node's destruction from inside its own, when the frame's destruction is
  // already under way.
  struct Chain : Recorder {
    Node* next = nullptr;
    void OnDestroy() override {
      if (next) next->Destroy();
    }
  };
  auto chain = std::make_unique<Chain>();
  // The extra node is not below the level, so only this hook can take it away, and it must do so
  // within the single step below.
  chain->next = &extra;
  duck.AddComponent(std::move(chain));
  level.Destroy();
  world.Step(0.0f);
  EXPECT_FALSE(extraRef);
}

TEST_F(Destruction, HooksCannotMoveNodesAcrossATreeBeingDestroyed) {
  LogCapture log;
  // The duck tries to leave the dying level from its OnDisable; a bystander tries to be pulled in.
  Node& bystander = world.CreateNode("Bystander");
  Recorder& bystanderRecorder = AddRecorder(bystander, "B");
  // An operation that belongs to the bystander: if it were wrongly drawn into the destruction,
  // invoking it afterwards would fail.
  world.GetOperations().Register("Bystander.Wave", bystanderRecorder, [] {});
  struct Mover : Recorder {
    Node* leaving = nullptr;
    Node* joining = nullptr;
    // A null parent means the top of the scene, which would take the duck out of the dying tree.
    void OnDisable() override { leaving->SetParent(nullptr); }
    void OnDestroy() override {
      // Three ways to bring something into the dying tree: move a live node in, add a component,
      // create a child.
      joining->SetParent(&GetNode());
      GetNode().AddComponent<Recorder>().Tag = "Late";
      GetWorld().CreateNode("Debris", &GetNode());
    }
  };
  auto mover = std::make_unique<Mover>();
  mover->Tag = "Mover";
  mover->leaving = &duck;
  mover->joining = &bystander;
  level.AddComponent(std::move(mover));
  Ref<Node> duckRef = duck;
  journal.clear();

  level.Destroy();
  world.Step(0.0f);
  EXPECT_FALSE(duckRef) << "the duck went with its level";
  EXPECT_EQ(1, std::count(journal.begin(), journal.end(), "D.OnDestroy"));
  EXPECT_EQ(0, std::count(journal.begin(), journal.end(), "Late.Awake")) << "nothing new comes to life there";
  // Parent() gives null for a node at the top, so the bystander is still where it was created.
  EXPECT_EQ(nullptr, bystander.Parent());
  EXPECT_TRUE(bystanderRecorder.IsActiveAndEnabled());
  EXPECT_TRUE(world.GetOperations().Invoke("Bystander.Wave"));
  EXPECT_EQ(nullptr, world.Find("Debris"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "cannot move out of a tree that is being destroyed"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "cannot move into a tree that is being destroyed"));
}

TEST(WorldShutdown, DeletesEveryNodeThroughItsHooks) {
  JournalScope scope;
  {
    World world;
    Node& a = world.CreateNode("A");
    AddRecorder(a, "A");
    Node& hidden = world.CreateNode("H", &a);
    // Inactive before its recorder is added, so that recorder is never enabled. It therefore gets
    // OnDestroy at the end but no OnDisable.
    hidden.SetActive(false);
    AddRecorder(hidden, "H");
    scope.journal.clear();
  }
  EXPECT_EQ((Journal{"A.OnDisable", "A.OnDestroy", "H.OnDestroy"}), scope.journal);
}

TEST(WorldShutdown, EndsEvenWhenHooksKeepMakingNodes) {
  JournalScope scope;
  struct Respawner : Recorder {
    void OnDestroy() override {
      // The base hook writes the journal entry; without this call "First.OnDestroy" would be
      // absent.
      Recorder::OnDestroy();
      AddRecorder(GetWorld().CreateNode("Wave"), "Next");
    }
  };
  {
    World world;
    auto spawner = std::make_unique<Respawner>();
    spawner->Tag = "First";
    world.CreateNode("Wave").AddComponent(std::move(spawner));
    scope.journal.clear();
  }
  // No "Next" entry: the recorder made during shutdown gets neither its start-up hooks nor its
  // closing ones.
  EXPECT_EQ((Journal{"First.OnDisable", "First.OnDestroy"}), scope.journal);
}
