/*
 * Checks that worlds built alike hash alike, and that a small change to a node, the tree or the
 * clock gives another hash. Build makes the same four nodes each time, so two worlds differ only
 * by what a test does afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "scene/StateHash.h"
#include "scene/World.h"

using namespace qw;

namespace {

// Two boats under a track, one of them switched off.
void Build(World& world) {
  Node& track = world.CreateNode("Track");
  Node& boat = world.CreateNode("Boat", &track);
  boat.SetLocalPosition({1.0f, 2.0f, 3.0f});
  Node& other = world.CreateNode("Other", &track);
  other.SetActive(false);
  world.CreateNode("Wake", &boat);
}

}  // namespace

TEST(StateHash, TheSameStateGivesTheSameHash) {
  World a(1), b(2);  // the seed is no part of the state hashed
  Build(a);
  Build(b);
  EXPECT_EQ(HashWorldState(a), HashWorldState(b));
  // No node moves in this step; the passing of the frame alone must change the hash.
  a.Step(0.25f);
  EXPECT_NE(HashWorldState(a), HashWorldState(b)) << "a frame later";
  b.Step(0.25f);
  EXPECT_EQ(HashWorldState(a), HashWorldState(b));
}

TEST(StateHash, EveryPartOfANodeCounts) {
  struct Case {
    const char* what;
    std::function<void(World&)> change;
  };
  const Case cases[] = {
      {"a name", [](World& w) { w.Find("Wake")->SetName("Wakf"); }},
      {"names split differently",
       [](World& w) {
         // Joined together, both pairs read "BoatWake", so a hash that ran names together without
         // marking where each ends could miss this change.
         w.Find("Boat")->SetName("BoatW");
         w.Find("Wake")->SetName("ake");
       }},
      {"an active flag", [](World& w) { w.Find("Boat")->SetActive(false); }},
      {"a parent's active flag, seen below it", [](World& w) { w.Find("Track")->SetActive(false); }},
      {"a position by its last bit",
       [](World& w) {
         // nextafter gives the smallest float above 3, about 3.0000002, which a hash of rounded or
         // printed values would not notice.
         w.Find("Boat")->SetLocalPosition({1.0f, 2.0f, std::nextafter(3.0f, 4.0f)});
       }},
      {"a rotation", [](World& w) { w.Find("Wake")->SetLocalRotation(glm::angleAxis(0.001f, Vec3(0, 1, 0))); }},
      {"a scale",
       [](World& w) {
         w.Find("Track")->SetLocalScale({1.0f, 1.0f, 2.0f});
       }},
      {"a node moved to another parent", [](World& w) { w.Find("Wake")->SetParent(w.Find("Track"), true); }},
      {"another node", [](World& w) { w.CreateNode("Coin"); }},
      {"game time", [](World& w) { w.Step(0.0f); }},
  };
  World plain;
  Build(plain);
  const std::uint64_t base = HashWorldState(plain);
  for (const Case& c : cases) {
    // A fresh world for each case, so that the changes do not add up and each is compared with the
    // untouched tree.
    World world;
    Build(world);
    c.change(world);
    EXPECT_NE(base, HashWorldState(world)) << c.what;
  }
}

TEST(StateHash, PrintsSixteenHexDigits) {
  EXPECT_EQ("0000000000000000", FormatStateHash(0));
  // The number has fifteen significant digits; the leading zero must be kept.
  EXPECT_EQ("0123456789abcdef", FormatStateHash(0x0123456789abcdefull));
  EXPECT_EQ("ffffffffffffffff", FormatStateHash(~0ull));
}
