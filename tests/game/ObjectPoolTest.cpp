/*
 * Checks a pool that makes numbered copies of a template node below a parent, hands them out one
 * by one and takes them back. AllocateObject lists a copy in ActiveObjects but leaves waking and
 * placing it to the caller; FreeObject takes it off the list, switches it off and returns it to
 * the parent. A new pool hands out from copy 0 upwards, and after that the copy returned last goes
 * first. Reset gives back all that is out, Restock also restores the copies to the template's
 * state, and Destroy ends the pool together with its parent node.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Log.h"
#include "flow/ObjectPool.h"
#include "scene/World.h"
#include "support/ExpectMath.h"

using namespace qw;
using qw::test::ExpectVec;

namespace {

// A duck template with a model child, and a placed parent for the pool's free copies.
struct Pool : ::testing::Test {
  // Declared before shelf and track, which are created in it: members are initialised in the order
  // they are declared.
  World world;
  Node& shelf = world.CreateNode("Ducks");
  Node& track = world.CreateNode("Track");
  // Owned by the fixture and not by the world. The pools are locals of the tests, so the template
  // outlives them.
  std::unique_ptr<Node> duck = Node::NewTemplate("Duck");

  // The placements all differ, so a mix-up of local and world positions, or of the two parents,
  // shows in the numbers.
  void SetUp() override {
    duck->AddChild(Node::NewTemplate("Model"));
    duck->SetLocalPosition({1, 2, 3});
    shelf.SetLocalPosition({10, 0, 0});
    track.SetLocalPosition({0, 0, 50});
  }

  // A Ref tests false once its node is destroyed; such an entry reads "<gone>" instead of being
  // dereferenced.
  static std::vector<std::string> NamesOf(const std::vector<Ref<Node>>& nodes) {
    std::vector<std::string> names;
    for (const Ref<Node>& n : nodes) names.push_back(n ? n->Name() : "<gone>");
    return names;
  }
  // Shows the hand-out order of the free copies by using them up: afterwards they are all in
  // ActiveObjects and the pool has none left.
  static std::vector<std::string> Drain(ObjectPool& pool) {
    std::vector<std::string> names;
    while (Node* n = pool.AllocateObject()) names.push_back(n->Name());
    return names;
  }
};

using Names = std::vector<std::string>;

}  // namespace

TEST_F(Pool, MakesInactiveNumberedCopiesBelowTheParentAtTheTemplatesLocalPlacement) {
  ObjectPool pool("DuckPool", *duck, shelf, 3);
  EXPECT_FALSE(duck->ActiveSelf());
  EXPECT_EQ("Duck", duck->Name());
  ASSERT_EQ(3u, shelf.ChildCount());
  for (std::size_t i = 0; i < 3; ++i) {
    const Node& copy = *shelf.Child(i);
    SCOPED_TRACE(copy.Name());
    EXPECT_EQ("Duck" + std::to_string(i), copy.Name());
    EXPECT_TRUE(copy.IsLive());
    EXPECT_FALSE(copy.ActiveSelf());
    ASSERT_EQ(1u, copy.ChildCount());
    EXPECT_EQ("Model", copy.Child(0)->Name());
    ExpectVec({1, 2, 3}, copy.LocalPosition());
    // The parent stands at x 10 and the template's local x is 1, so the copy ends up at 11 in the
    // world.
    ExpectVec({11, 2, 3}, copy.Position());
  }
  EXPECT_TRUE(pool.ActiveObjects.empty());
}

TEST_F(Pool, EmptyPoolsYieldNothing) {
  // A negative count has to act like zero, not wrap round to a huge unsigned size.
  for (int count : {0, -2}) {
    SCOPED_TRACE(count);
    ObjectPool pool("DuckPool", *duck, shelf, count);
    EXPECT_EQ(0u, shelf.ChildCount());
    EXPECT_EQ(nullptr, pool.AllocateObject());
    EXPECT_TRUE(pool.ActiveObjects.empty());
    EXPECT_FALSE(duck->ActiveSelf());
  }
}

TEST_F(Pool, HandsOutEachCopyOnceInOrderWithoutActivatingIt) {
  ObjectPool pool("DuckPool", *duck, shelf, 3);
  Node* a = pool.AllocateObject();
  Node* b = pool.AllocateObject();
  Node* c = pool.AllocateObject();
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(nullptr, pool.AllocateObject());
  EXPECT_EQ((Names{"Duck0", "Duck1", "Duck2"}), NamesOf(pool.ActiveObjects));
  EXPECT_EQ(shelf.Child(0), a);
  EXPECT_EQ(shelf.Child(2), c);
  EXPECT_FALSE(a->ActiveSelf());
  // Handing out does not move the copy either: it stays below the pool's parent until the caller
  // places it.
  EXPECT_EQ(&shelf, b->Parent());
}

TEST_F(Pool, TheCopyGivenBackLastIsHandedOutFirst) {
  ObjectPool pool("DuckPool", *duck, shelf, 3);
  Node* duck0 = pool.AllocateObject();
  pool.AllocateObject();
  Node* duck2 = pool.AllocateObject();

  // The caller moves a copy onto the track and wakes it up.
  duck2->SetParent(&track, false);
  // Local to the track, which stands at z 50, so the copy is at (4, 0, 50) in the world.
  duck2->SetLocalPosition({4, 0, 0});
  duck2->SetActive(true);

  pool.FreeObject(*duck0);
  pool.FreeObject(*duck2);
  EXPECT_EQ((Names{"Duck1"}), NamesOf(pool.ActiveObjects));
  EXPECT_EQ(&shelf, duck2->Parent());
  EXPECT_FALSE(duck2->ActiveSelf());
  // Below the shelf at x 10 this is a local position of (-6, 0, 50): the return keeps the world
  // position and recomputes the local one.
  ExpectVec({4, 0, 50}, duck2->Position());  // given back where it stood

  // Duck2 came back after Duck0 and so leaves first. Duck1 was out all the time and keeps its
  // place at the head of the active list.
  EXPECT_EQ(duck2, pool.AllocateObject());
  EXPECT_EQ(duck0, pool.AllocateObject());
  EXPECT_EQ(nullptr, pool.AllocateObject());
  EXPECT_EQ((Names{"Duck1", "Duck2", "Duck0"}), NamesOf(pool.ActiveObjects));
}

TEST_F(Pool, ResetGivesEverythingBackInHandOutOrder) {
  ObjectPool pool("DuckPool", *duck, shelf, 3);
  {
    // Resetting a pool with nothing out must not disturb its order, so this one still starts with
    // Duck0.
    ObjectPool untouched("DuckPool", *duck, world.CreateNode("Spare"), 3);
    untouched.Reset();
    EXPECT_EQ((Names{"Duck0", "Duck1", "Duck2"}), Drain(untouched));
  }

  // Hand-out order Duck1, Duck2, Duck0 differs from the copies' numbering.
  pool.AllocateObject();
  pool.AllocateObject();
  pool.AllocateObject();
  // Copies that are out still hang below the shelf, so child 0 is Duck0. Returning it and
  // allocating again moves it from the front of the active list to the end.
  pool.FreeObject(*shelf.Child(0));
  pool.AllocateObject();
  ASSERT_EQ((Names{"Duck1", "Duck2", "Duck0"}), NamesOf(pool.ActiveObjects));
  for (const Ref<Node>& copy : pool.ActiveObjects) {
    copy->SetParent(&track);
    copy->SetActive(true);
  }

  // Gives back Duck1, Duck2, Duck0 in that order. The last one returned goes out first, so the
  // drain below reads Duck0, Duck2, Duck1.
  pool.Reset();
  EXPECT_TRUE(pool.ActiveObjects.empty());
  ASSERT_EQ(3u, shelf.ChildCount());
  for (std::size_t i = 0; i < 3; ++i) EXPECT_FALSE(shelf.Child(i)->ActiveSelf());
  EXPECT_EQ(0u, track.ChildCount());
  EXPECT_EQ((Names{"Duck0", "Duck2", "Duck1"}), Drain(pool));
}

TEST_F(Pool, GivingBackWhatThePoolDoesNotHoldIsLoggedAndIgnored) {
  ObjectPool pool("DuckPool", *duck, shelf, 3);
  Node& otherShelf = world.CreateNode("OtherDucks");
  ObjectPool other("OtherPool", *duck, otherShelf, 2);
  other.AllocateObject();
  Node* lookalike = other.AllocateObject();  // named Duck1, like the copy this pool has out
  Node& stranger = world.CreateNode("Stranger", &track);
  Node* duck0 = pool.AllocateObject();
  pool.AllocateObject();
  // From here on Duck0 is free and only Duck1 is out, so handing Duck0 back again in the last case
  // is a second return.
  pool.FreeObject(*duck0);

  struct Case {
    Node* node;
    Node* parent;
  };
  // Three kinds of wrong node: one from no pool, one from another pool with a matching name, and
  // one already returned. The second shows that a name is not enough to be accepted.
  for (const Case& c : {Case{&stranger, &track}, Case{lookalike, &otherShelf}, Case{duck0, &shelf}}) {
    SCOPED_TRACE(c.node->Path());
    // A new capture for each case, so the count of one line below belongs to this call alone.
    LogCapture log;
    const bool wasActive = c.node->ActiveSelf();
    pool.FreeObject(*c.node);
    ASSERT_EQ(1u, log.Lines().size());
    EXPECT_EQ(LogLevel::Error, log.Lines()[0].level);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "DuckPool"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.node->Name()));
    EXPECT_EQ(c.parent, c.node->Parent());
    EXPECT_EQ(wasActive, c.node->ActiveSelf());
    EXPECT_EQ((Names{"Duck1"}), NamesOf(pool.ActiveObjects));
  }
  // Duck0 was given back once only, so it is handed out once only.
  EXPECT_EQ((Names{"Duck0", "Duck2"}), Drain(pool));
  EXPECT_EQ((Names{"Duck0", "Duck1"}), NamesOf(other.ActiveObjects));
}

TEST_F(Pool, HandingOutAndTakingBackKeepTheActiveListInPlace) {
  ObjectPool pool("DuckPool", *duck, shelf, 4);
  // If the vector had to grow it would move to new storage, and pointers or iterators into the
  // list would break. An unchanged address after a full round shows that it did not.
  const Ref<Node>* storage = pool.ActiveObjects.data();
  ASSERT_GE(pool.ActiveObjects.capacity(), 4u);
  Drain(pool);
  pool.Reset();
  Drain(pool);
  EXPECT_EQ(storage, pool.ActiveObjects.data());
}

TEST_F(Pool, DestroyRemovesTheParentAndEveryCopy) {
  auto pool = std::make_unique<ObjectPool>("DuckPool", *duck, shelf, 2);
  // These refs watch the nodes without keeping them alive, which is how the test can tell that
  // they are gone.
  Ref<Node> shelfRef = shelf;
  Ref<Node> out = pool->AllocateObject();
  Ref<Node> in = shelf.Child(1);
  // Moved away from the shelf, this copy would survive if only the shelf and its children were
  // destroyed; the pool has to remove it itself.
  out->SetParent(&track);

  pool->Destroy();
  EXPECT_EQ(nullptr, pool->AllocateObject());
  // The nodes are checked after a step of the world, even one of zero length, while the pool must
  // already refuse to hand out before it.
  world.Step(0.0f);
  EXPECT_FALSE(shelfRef);
  EXPECT_FALSE(out);
  EXPECT_FALSE(in);
  EXPECT_EQ(0u, track.ChildCount());
  EXPECT_EQ("Duck", duck->Name());  // the template belongs to the assets, not the pool
}

TEST_F(Pool, AParentOutsideTheSceneGetsNoCopies) {
  // A template node that no world has adopted, so copies below it would not be part of a scene.
  auto loose = Node::NewTemplate("Loose");
  LogCapture log;
  ObjectPool pool("DuckPool", *duck, *loose, 2);
  EXPECT_EQ(nullptr, pool.AllocateObject());
  EXPECT_EQ(0u, loose->ChildCount());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "DuckPool"));
}

TEST_F(Pool, RestockPutsEveryCopyBackAsANewPoolHasIt) {
  ObjectPool pool("DuckPool", *duck, shelf, 3);
  EXPECT_EQ(3u, pool.Size());
  EXPECT_EQ(duck.get(), pool.Template());
  EXPECT_EQ(&shelf, pool.Parent());
  // Two handed out, moved, scaled, turned, their models hidden; one of them given back early.
  for (int i = 0; i < 2; ++i) {
    Node& copy = *pool.AllocateObject();
    copy.SetActive(true);
    copy.SetLocalPlacement({7, 8, 9}, Math::Euler(0, 90, 0));
    copy.SetLocalScale({2, 2, 2});
    copy.Child(0)->SetActive(false);
    copy.Child(0)->SetLocalPosition({0, 5, 0});
  }
  // Leaves the copies in three states: Duck0 free but still moved and scaled, Duck1 out, Duck2
  // never touched. Restock has to bring them all to the same one.
  pool.FreeObject(*shelf.Child(0));
  ASSERT_TRUE(pool.Restock());
  EXPECT_TRUE(pool.ActiveObjects.empty());
  ASSERT_EQ(3u, shelf.ChildCount());
  for (std::size_t i = 0; i < 3; ++i) {
    const Node& copy = *shelf.Child(i);
    SCOPED_TRACE(copy.Name());
    EXPECT_EQ("Duck" + std::to_string(i), copy.Name());
    EXPECT_FALSE(copy.ActiveSelf());
    ExpectVec({1, 2, 3}, copy.LocalPosition());
    ExpectVec({1, 1, 1}, copy.LocalScale());
    // For a unit quaternion w = 1 means no rotation; the quarter turn given above has a w of about
    // 0.71.
    EXPECT_FLOAT_EQ(1.0f, copy.LocalRotation().w);
    EXPECT_TRUE(copy.Child(0)->ActiveSelf());
    ExpectVec({0, 0, 0}, copy.Child(0)->LocalPosition());
  }
  // Restock also restores the order of a new pool, where Reset would leave the order in which the
  // copies came back.
  EXPECT_EQ((Names{"Duck0", "Duck1", "Duck2"}), Drain(pool));
}

TEST_F(Pool, RestockAfterACopyWasDeletedBehindThePoolsBackSaysSo) {
  ObjectPool pool("DuckPool", *duck, shelf, 2);
  Node* out = pool.AllocateObject();
  shelf.Child(1)->Destroy();
  world.Step(0.0f);
  // The missing copy makes the result false, yet the call still empties the active list.
  EXPECT_FALSE(pool.Restock());
  EXPECT_TRUE(pool.ActiveObjects.empty());
  EXPECT_FALSE(out->ActiveSelf());
}
