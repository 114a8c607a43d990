/*
 * Checks the node tree: how placements combine down the parent chain, what moving a node to
 * another parent keeps, how lookups walk the tree, and that moves into reserved room allocate
 * nothing. The tests share a chain of level, track and boat whose top is moved, turned and scaled,
 * so a mistake in the order of combining shows up in the numbers. Tests that need components add
 * recorders themselves.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Recorder.h"
#include "core/Log.h"
#include "support/AllocationCounter.h"
#include "support/ExpectMath.h"

using namespace qw;
using namespace qw::test;

namespace {

struct Hierarchy : ::testing::Test {
  World world;
  Node& level = world.CreateNode("Level");
  Node& track = world.CreateNode("Track", &level);
  Node& boat = world.CreateNode("Boat", &track);

  // Only the level is turned and scaled; track and boat have plain offsets, so any turn or scale
  // they show in the world comes from above.
  void SetUp() override {
    level.SetLocalPosition({10, 0, 0});
    level.SetLocalRotation(Math::AngleAxis(90, Dir::Up));
    level.SetLocalScale({2, 2, 2});
    track.SetLocalPosition({0, 0, 5});
    boat.SetLocalPosition({1, 0, 0});
  }
};

}  // namespace

TEST_F(Hierarchy, WorldPlacementIsTheParentChainComposed) {
  // Track: 5 along the level's forward (world +x after the turn), scaled by 2.
  ExpectVec({20, 0, 0}, track.Position());
  // The level's turn takes local +x to world -z and its scale doubles it, so the boat's offset of
  // 1 becomes -2 in z from the track's (20, 0, 0).
  ExpectVec({20, 0, -2}, boat.Position());
  ExpectVec(Dir::Right, boat.Forward());
  ExpectVec({2, 2, 2}, boat.LossyScale());
  ExpectVec({1, 0, 0}, boat.InverseTransformPoint(boat.TransformPoint({1, 0, 0})));
  // Moving an ancestor moves the cached placement of every descendant.
  level.SetLocalPosition({0, 0, 0});
  // The level moved back by 10 in x, and 20 became 10. The boat's position was read above, so a
  // stale cached value would show here.
  ExpectVec({10, 0, -2}, boat.Position());
}

TEST_F(Hierarchy, ParentingKeepsOrDropsWorldPlacement) {
  Node& other = world.CreateNode("Other");
  other.SetLocalPosition({0, 3, 0});
  const Vec3 before = boat.Position();
  // Keeping the world placement means new local values. The boat stays at (20, 0, -2), which below
  // a parent at (0, 3, 0) is a local (20, -3, -2), and it takes on the turn and scale the level
  // used to supply.
  boat.SetParent(&other, true);
  ExpectVec(before, boat.Position());
  EXPECT_TRUE(Math::Approximately(Math::AngleAxis(90, Dir::Up), boat.Rotation()));
  ExpectVec({2, 2, 2}, boat.LossyScale());

  Node& copyTarget = world.CreateNode("Target");
  copyTarget.SetLocalPosition({0, 0, 100});
  // Here the local values stay and the world ones change: local z 5 below a parent at z 100 gives
  // 105, without the level's turn or scale.
  track.SetParent(&copyTarget, false);
  ExpectVec({0, 0, 5}, track.LocalPosition());
  ExpectVec({0, 0, 105}, track.Position());
  EXPECT_EQ(&copyTarget, track.Parent());
  EXPECT_EQ(0u, level.ChildCount());
}

TEST_F(Hierarchy, ParentingBelowItselfIsRefusedAndLogged) {
  LogCapture log;
  // The boat is the level's grandchild, so this would close a loop. Both links are checked to be
  // unchanged afterwards.
  level.SetParent(&boat);
  EXPECT_EQ(nullptr, level.Parent());
  EXPECT_EQ(&level, track.Parent());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "cannot be parented below itself"));
}

TEST_F(Hierarchy, ParentingUnderAnInactiveNodeDisablesAndBack) {
  JournalScope scope;
  auto& r = AddRecorder(boat, "B");
  Node& shelf = world.CreateNode("Shelf");
  shelf.SetActive(false);
  // The boat's own active flag stays true; it is inactive only through the shelf. Moving it back
  // therefore enables it without SetActive, and Awake does not run again.
  boat.SetParent(&shelf);
  EXPECT_FALSE(boat.ActiveInHierarchy());
  EXPECT_TRUE(boat.ActiveSelf());
  boat.SetParent(&track);
  EXPECT_TRUE(r.IsActiveAndEnabled());
  EXPECT_EQ((Journal{"B.Awake", "B.OnEnable", "B.OnDisable", "B.OnEnable"}), scope.journal);
}

TEST_F(Hierarchy, LookupsByNameAndType) {
  // Hidden sits below Track, which comes before Shown among the level's children. A depth-first
  // search that includes inactive nodes meets H first; the default one skips it and finds S.
  Node& hidden = world.CreateNode("Hidden", &track);
  hidden.SetActive(false);
  AddRecorder(hidden, "H");
  Node& shown = world.CreateNode("Shown", &level);
  AddRecorder(shown, "S");

  EXPECT_EQ(&boat, world.Find("Boat"));
  EXPECT_EQ(nullptr, world.Find("Hidden")) << "scene-wide search sees active nodes only";
  EXPECT_EQ("S", level.GetComponentInChildren<Recorder>()->Tag);
  EXPECT_EQ("H", level.GetComponentInChildren<Recorder>(true)->Tag) << "depth-first, pre-order";
  std::vector<Recorder*> all;
  level.GetComponentsInChildren(all, true);
  ASSERT_EQ(2u, all.size());
  EXPECT_EQ(&boat, track.Child(0));
  EXPECT_EQ(1, hidden.SiblingIndex());
  EXPECT_EQ("Level/Track/Hidden", hidden.Path());
  // The upward search begins at the node itself: Shown has the only recorder on its way to the
  // top.
  EXPECT_EQ("S", shown.GetComponentInParent<Recorder>()->Tag);
  EXPECT_EQ(nullptr, boat.GetComponentInParent<Recorder>());
  EXPECT_EQ("S", world.FindComponent<Recorder>()->Tag);
  shown.GetComponent<Recorder>()->SetEnabled(false);
  EXPECT_EQ(nullptr, world.FindComponent<Recorder>()) << "disabled and inactive ones are not found";
}

// Room for children made at set-up: effects hung on a racer and given back, over and over, allocate
// nothing, however many the racer had before.
TEST_F(Hierarchy, NodesMovedBelowANodeWithRoomForThemAllocateNothing) {
  Node& pool = world.CreateNode("Pool");
  std::vector<Node*> effects;
  // Nodes, names and this list are all made before counting starts, so only the moves are
  // measured.
  for (int i = 0; i < 6; ++i) effects.push_back(&world.CreateNode("Effect" + std::to_string(i), &pool));
  // The room asked for is a total, not an addition, hence the children already there are counted
  // in. The pool needs no such call: it has held all six before.
  boat.ReserveChildren(boat.ChildCount() + effects.size());
  const std::int64_t before = AllocationCount();
  // Repeated rounds would expose a list that gives up its room when emptied and must allocate
  // again.
  for (int round = 0; round < 3; ++round) {
    for (Node* effect : effects) effect->SetParent(&boat, false);
    EXPECT_EQ(effects.size(), boat.ChildCount());
    for (Node* effect : effects) effect->SetParent(&pool, false);
  }
  EXPECT_EQ(0, AllocationCount() - before);
  EXPECT_EQ(effects.size(), pool.ChildCount());
}
