#include <gtest/gtest.h>

#include <functional>

#include "PhysicsSupport.h"
#include "physics/PhysicsLayers.h"

using namespace qw;
using namespace qw::test;

namespace {

// A racer (Body on the root, the hull collider one level down) and a gate trigger, apart.
struct Gate : ::testing::Test {
  World world;
  Node* racer = nullptr;
  BoxCollider* hull = nullptr;
  BoxCollider* gate = nullptr;
  ContactLog* racerLog = nullptr;
  ContactLog* hullLog = nullptr;
  ContactLog* gateLog = nullptr;

  void SetUp() override {
    gate = &AddBox(world, "Gate", {0, 0, 0}, {4, 4, 0.5f});
    gate->IsTrigger = true;
    gateLog = &gate->GetNode().AddComponent<ContactLog>();
    racer = &world.CreateNode("Racer");
    racer->SetLocalPosition({0, 0, -10});
    racer->AddComponent<Body>();
    racerLog = &racer->AddComponent<ContactLog>();
    Node& model = world.CreateNode("Model", racer);
    hull = &AddBox(world, "Hull", {0, 0.25f, 0}, {1, 0.5f, 2}, Layers::Player, &model);
    hullLog = &hull->GetNode().AddComponent<ContactLog>();
  }
  void Clear() {
    racerLog->heard.clear();
    hullLog->heard.clear();
    gateLog->heard.clear();
  }
  // Each side heard the touch once: the hull, the racer's Body node above it, and the gate.
  void ExpectOneTouch(const char* when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(Strings{"Hull>Gate"}, hullLog->heard);
    EXPECT_EQ(Strings{"Hull>Gate"}, racerLog->heard);
    EXPECT_EQ(Strings{"Gate>Hull"}, gateLog->heard);
    Clear();
  }
  void ExpectSilence(const char* when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(Strings{}, hullLog->heard);
    EXPECT_EQ(Strings{}, racerLog->heard);
    EXPECT_EQ(Strings{}, gateLog->heard);
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) world.Step(kFrame);
  }
};

}  // namespace

TEST_F(Gate, ReportsOncePerOverlapOnBothSides) {
  Frames(3);
  ExpectSilence("apart");

  racer->SetLocalPosition({0, 0, -0.5f});
  Frames(1);
  ExpectOneTouch("first overlap");
  for (float z : {-0.4f, 0.0f, 0.3f}) {
    racer->SetLocalPosition({0, 0, z});
    Frames(1);
  }
  ExpectSilence("while overlapping");

  racer->SetLocalPosition({0, 0, 5});
  Frames(2);
  ExpectSilence("after leaving");
  racer->SetLocalPosition({0, 0, 0});
  Frames(2);
  ExpectOneTouch("second overlap");

  racer->SetActive(false);
  Frames(1);
  racer->SetActive(true);
  Frames(2);
  ExpectOneTouch("reactivated while overlapping");

  gate->SetEnabled(false);
  Frames(1);
  gate->SetEnabled(true);
  Frames(1);
  ExpectOneTouch("the gate re-enabled");
}

TEST_F(Gate, TakenOutCollidersNeitherReportNorGetHit) {
  struct Way {
    const char* name;
    bool gateSide;  // else the racer's side is taken out
    std::function<void(bool in)> set;
  };
  Node& gateHolder = world.CreateNode("GateHolder");
  gate->GetNode().SetParent(&gateHolder);
  gate->GetNode().SetLayer(Layers::Prop);
  gate->IsTrigger = false;  // rays see solid colliders only
  gate->MarkChanged();
  const Way ways[] = {
      {"collider disabled", true, [&](bool in) { gate->SetEnabled(in); }},
      {"node deactivated", true, [&](bool in) { gate->GetNode().SetActive(in); }},
      {"parent deactivated", true, [&](bool in) { gateHolder.SetActive(in); }},
      {"hull disabled", false, [&](bool in) { hull->SetEnabled(in); }},
      {"racer deactivated", false, [&](bool in) { racer->SetActive(in); }},
  };
  PhysicsWorld& physics = PhysicsWorld::Of(world);
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    racer->SetLocalPosition({0, 0, -10});
    Frames(1);
    Clear();
    way.set(false);
    racer->SetLocalPosition({0, 0, 0});
    Frames(2);
    ExpectSilence("taken out");
    RaycastHit hit;
    EXPECT_EQ(!way.gateSide, physics.Raycast({0, 10, 0}, {0, -1, 0}, 20, Layers::Prop, hit));
    EXPECT_EQ(way.gateSide, physics.Raycast({0, 10, 0}, {0, -1, 0}, 20, Layers::Player, hit));
    way.set(true);
    Frames(1);
    ExpectOneTouch("back");
  }
}

TEST(Contacts, StaticCollidersAndPartsOfOneBodyNeverReportToEachOther) {
  World world;
  BoxCollider& floor = AddBox(world, "Floor", {0, 0, 0}, {10, 1, 10});
  BoxCollider& zone = AddBox(world, "Zone", {0, 0.5f, 0}, {2, 2, 2});
  zone.IsTrigger = true;
  Node& boat = world.CreateNode("Boat");
  boat.SetLocalPosition({20, 0, 0});
  boat.AddComponent<Body>();
  BoxCollider& bow = AddBox(world, "Bow", {0, 0, 0.5f}, {1, 1, 2}, Layers::Player, &boat);
  BoxCollider& stern = AddBox(world, "Stern", {0, 0, -0.5f}, {1, 1, 2}, Layers::Player, &boat);
  std::vector<ContactLog*> logs;
  for (Collider* c : std::initializer_list<Collider*>{&floor, &zone, &bow, &stern})
    logs.push_back(&c->GetNode().AddComponent<ContactLog>());
  logs.push_back(&boat.AddComponent<ContactLog>());

  for (int i = 0; i < 3; ++i) {
    zone.GetNode().SetLocalPosition({0.1f * static_cast<float>(i), 0.5f, 0});  // a moving static
    world.Step(kFrame);
  }
  for (ContactLog* log : logs) EXPECT_EQ(Strings{}, log->heard) << log->GetNode().Name();

  // A Body that arrives later turns the static zone into a moving collider, which does report.
  zone.GetNode().AddComponent<Body>();
  world.Step(kFrame);
  EXPECT_EQ(Strings{"Zone>Floor"}, logs[1]->heard);
  EXPECT_EQ(Strings{"Floor>Zone"}, logs[0]->heard);
}

TEST(Contacts, AHandlerThatTakesOutTheOtherSideEndsThatPairsDelivery) {
  World world;
  // The coin enters the scene first, so its side of the pair is delivered first.
  BoxCollider& coin = AddBox(world, "Coin", {0, 0, 0}, {1, 1, 1}, Layers::Pickup);
  coin.IsTrigger = true;
  ContactLog& pickup = coin.GetNode().AddComponent<ContactLog>();
  ContactLog& later = coin.GetNode().AddComponent<ContactLog>();
  Node& racer = world.CreateNode("Racer");
  racer.AddComponent<Body>();
  BoxCollider& hull = AddBox(world, "Hull", {0, 0, 0}, {1, 1, 1}, Layers::Player, &racer);
  ContactLog& racerLog = racer.AddComponent<ContactLog>();
  // A second coin touching the same racer in the same frame is unaffected by the first pair.
  BoxCollider& other = AddBox(world, "Other", {0.8f, 0, 0}, {1, 1, 1}, Layers::Pickup);
  other.IsTrigger = true;
  ContactLog& otherLog = other.GetNode().AddComponent<ContactLog>();

  pickup.onContact = [&](const Contact& c) { c.otherNode->SetActive(false); };
  world.Step(kFrame);
  EXPECT_EQ(Strings{"Coin>Hull"}, pickup.heard);
  EXPECT_EQ(Strings{}, later.heard);
  EXPECT_EQ(Strings{}, racerLog.heard);
  EXPECT_EQ(Strings{}, otherLog.heard) << "the hull was gone before that pair's turn";

  pickup.onContact = nullptr;
  pickup.heard.clear();
  hull.GetNode().SetActive(true);
  world.Step(kFrame);
  EXPECT_EQ(Strings{"Coin>Hull"}, pickup.heard);
  EXPECT_EQ(Strings{"Coin>Hull"}, later.heard);
  EXPECT_EQ(Strings{"Other>Hull"}, otherLog.heard);
  EXPECT_EQ((Strings{"Hull>Coin", "Hull>Other"}), racerLog.heard);
}

// A collider belongs to the body above it now: a hull taken out from under its racer is static (and
// safe once the racer is gone), a crate put under a racer moves with it and reports.
TEST(Contacts, AColliderMovedToAnotherParentTakesThatParentsBody) {
  World world;
  AddBox(world, "Floor", {0, -0.5f, 0}, {10, 1, 10});
  Node& racer = world.CreateNode("Racer");
  racer.SetLocalPosition({0, 5, 0});
  Body& body = racer.AddComponent<Body>();
  BoxCollider& hull = AddBox(world, "Hull", {0, 0, 0}, {1, 1, 1}, Layers::Player, &racer);
  BoxCollider& crate = AddBox(world, "Crate", {3, 5, 0}, {1, 1, 1});
  ContactLog& crateLog = crate.GetNode().AddComponent<ContactLog>();
  world.Step(kFrame);

  hull.GetNode().SetParent(nullptr);
  EXPECT_EQ(nullptr, hull.AttachedBody());
  crate.GetNode().SetParent(&racer);
  EXPECT_EQ(&body, crate.AttachedBody());

  racer.SetLocalPosition({0, 0, 0});  // the crate comes down onto the floor with the racer
  world.Step(kFrame);
  EXPECT_EQ(Strings{"Crate>Floor"}, crateLog.heard);

  crate.GetNode().SetParent(nullptr);
  racer.Destroy();
  world.Step(kFrame);
  hull.GetNode().SetLocalPosition({0, 0, 0});  // a static hull on a static floor: nothing to report
  world.Step(kFrame);
}

// The layer matrix: layers told not to meet are not checked and report nothing (a pair already
// touching is dropped at once); told to meet again, a touching pair reports as a new touch. Rays
// see every layer whatever the matrix says.
TEST_F(Gate, LayersThatDoNotMeetReportNothingUntilTheyMeetAgain) {
  PhysicsWorld& physics = PhysicsWorld::Of(world);
  racer->SetLocalPosition({0, 0, 0});
  Frames(1);
  ExpectOneTouch("meeting");

  physics.SetLayersMeet(Layers::Default, Layers::Player, false);
  EXPECT_FALSE(physics.LayersMeet(Layers::Default, Layers::Player));
  EXPECT_FALSE(physics.LayersMeet(Layers::Player, Layers::Default)) << "both ways";
  EXPECT_TRUE(physics.LayersMeet(Layers::Default, Layers::Default));
  EXPECT_TRUE(physics.LayersMeet(Layers::Player, Layers::Pickup));
  for (float z : {0.0f, -10.0f, 0.0f}) {
    racer->SetLocalPosition({0, 0, z});
    Frames(2);
  }
  ExpectSilence("not meeting, in and out and in again");
  RaycastHit hit;
  EXPECT_TRUE(physics.Raycast({0, 5, 0}, {0, -1, 0}, 10, Layers::Player, hit)) << "rays see the hull";
  EXPECT_EQ(hull, hit.collider);

  physics.SetLayersMeet(Layers::Player, Layers::Default, true);
  Frames(1);
  ExpectOneTouch("meeting again while touching");

  // Layers that are not layers change nothing and meet everything.
  physics.SetLayersMeet(-1, PhysicsWorld::kMaxLayers, false);
  EXPECT_TRUE(physics.LayersMeet(-1, Layers::Player));
  EXPECT_TRUE(physics.LayersMeet(Layers::Player, PhysicsWorld::kMaxLayers));
}

TEST(PhysicsLayers, TheMatrixAsWrittenIsTheWorldsAndANameThatIsNoLayerIsNamed) {
  World world;
  auto node = Node::NewTemplate("Physics");
  PhysicsLayers& layers = node->AddComponent<PhysicsLayers>();
  layers.IgnoreContacts = {{"Pickup", "Water"}, {"Enemy", "Enemy"}};
  EXPECT_NO_THROW(layers.CheckFields());
  world.Adopt(std::move(node));
  const PhysicsWorld& physics = PhysicsWorld::Of(world);
  EXPECT_FALSE(physics.LayersMeet(Layers::Pickup, Layers::Water));
  EXPECT_FALSE(physics.LayersMeet(Layers::Water, Layers::Pickup));
  EXPECT_FALSE(physics.LayersMeet(Layers::Enemy, Layers::Enemy));
  EXPECT_TRUE(physics.LayersMeet(Layers::Pickup, Layers::Player));
  EXPECT_TRUE(physics.LayersMeet(Layers::Enemy, Layers::Player));

  PhysicsLayers bad;
  bad.IgnoreContacts = {{"Pickup", "Water"}, {"Player", "Flume"}};
  try {
    bad.CheckFields();
    ADD_FAILURE() << "a name that is not a layer";
  } catch (const FieldError& e) {
    EXPECT_EQ("IgnoreContacts[1].B", e.Path());
    EXPECT_STREQ("\"Flume\" is not a layer", e.what());
  }
}
