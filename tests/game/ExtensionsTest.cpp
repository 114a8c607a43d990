#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "presentation/Extensions.h"
#include "scene/Component.h"
#include "scene/World.h"

using namespace qw;

namespace {

class Buoy : public Component {
  QW_COMPONENT(Buoy)
};
class Flag : public Component {
  QW_COMPONENT(Flag)
};

// A level-like tree where the same names recur at different depths:
//   Root
//     Hud (inactive)
//       Currency      <- the first Currency in pre-order
//         Panel
//           Text
//     Shop
//       Currency
//         Text
//     Lobby
//       Currency      <- no Text below it
//         Icon
//       Currency
//         Text
struct Lookup : ::testing::Test {
  World world;
  Node& root = world.CreateNode("Root");
  Node& hud = world.CreateNode("Hud", &root);
  Node& hudCurrency = world.CreateNode("Currency", &hud);
  Node& hudPanel = world.CreateNode("Panel", &hudCurrency);
  Node& hudText = world.CreateNode("Text", &hudPanel);
  Node& shop = world.CreateNode("Shop", &root);
  Node& shopCurrency = world.CreateNode("Currency", &shop);
  Node& shopText = world.CreateNode("Text", &shopCurrency);
  Node& lobby = world.CreateNode("Lobby", &root);
  Node& lobbyCurrency = world.CreateNode("Currency", &lobby);
  Node& lobbyIcon = world.CreateNode("Icon", &lobbyCurrency);
  Node& lobbyCurrency2 = world.CreateNode("Currency", &lobby);
  Node& lobbyText2 = world.CreateNode("Text", &lobbyCurrency2);

  void SetUp() override { hud.SetActive(false); }
};

}  // namespace

TEST(FindIncludingInactive, AChildWinsOverItsOwnDescendantAndOverLaterSiblings) {
  World world;
  Node& boat = world.CreateNode("Boat");
  Node& first = world.CreateNode("Model", &boat);
  world.CreateNode("Model", &first);
  world.CreateNode("Model", &boat);
  EXPECT_EQ(&first, Extensions::FindIncludingInactive(&boat, "Model"));

  // The first child's subtree is searched completely before the second child is looked at.
  Node& racer = world.CreateNode("Racer");
  Node& hull = world.CreateNode("Hull", &racer);
  Node& deep = world.CreateNode("Model", &world.CreateNode("Mount", &hull));
  world.CreateNode("Model", &racer);
  EXPECT_EQ(&deep, Extensions::FindIncludingInactive(&racer, "Model"));
  EXPECT_EQ(&deep, Extensions::FindIncludingInactive_Internal(&racer, "Model"));
}

TEST(FindIncludingInactive, NeverMatchesTheParentItselfAndIsExact) {
  World world;
  Node& model = world.CreateNode("Model");
  world.CreateNode("Hull", &model);
  EXPECT_EQ(nullptr, Extensions::FindIncludingInactive(&model, "Model"));
  EXPECT_EQ(nullptr, Extensions::FindIncludingInactive(&model, "hull"));
  EXPECT_EQ(nullptr, Extensions::FindIncludingInactive(&model, "Hul"));
  EXPECT_EQ(nullptr, Extensions::FindIncludingInactive(nullptr, "Hull"));
  EXPECT_EQ(nullptr, Extensions::FindIncludingInactive(nullptr, "/"));
  EXPECT_EQ(nullptr, Extensions::FindIncludingInactive_Internal(nullptr, "Hull"));
}

TEST_F(Lookup, NamesAndPathsBindThroughInactiveNodesAtAnyDepth) {
  struct Case {
    Node* parent;
    std::string name;
    Node* expected;
  };
  const std::vector<Case> cases = {
      {&root, "Text", &hudText},  // pre-order reaches the inactive Hud first
      {&root, "Panel", &hudPanel},
      {&shop, "Text", &shopText},
      {&hud, "Text", &hudText},            // searching from an inactive node
      {&root, "Currency/Text", &hudText},  // a piece may lie deeper than a direct child
      {&root, "Hud/Currency/Text", &hudText},
      {&root, "Shop/Currency/Text", &shopText},
      {&root, "Shop/Text", &shopText},
      // Only the first Currency below Lobby is searched, though the second one has a Text.
      {&lobby, "Currency/Text", nullptr},
      {&lobby, "Currency/Icon", &lobbyIcon},
      {&root, "Lobby/Currency", &lobbyCurrency},
      {&root, "/Shop//Currency/", &shopCurrency},  // empty pieces are dropped
      {&root, "/", &root},
      {&root, "//", &root},
      {&root, "Shop/Missing", nullptr},
      {&root, "Missing/Text", nullptr},
      {&root, "Root/Hud", nullptr},  // the parent is not its own first piece
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parent->Name() + " : " + c.name);
    EXPECT_EQ(c.expected, Extensions::FindIncludingInactive(c.parent, c.name));
  }
  EXPECT_EQ(&lobbyText2, Extensions::FindIncludingInactive(&lobbyCurrency2, "Text"));
}

TEST(FindIncludingInactive, SearchesTemplateTrees) {
  auto duck = Node::NewTemplate("Duck");
  Node& body = duck->AddChild(Node::NewTemplate("Body"));
  Node& model = body.AddChild(Node::NewTemplate("Model"));
  body.SetActive(false);
  EXPECT_EQ(&model, Extensions::FindIncludingInactive(duck.get(), "Body/Model"));
}

TEST(GetComponentInParents, PrefersTheNodeItselfThenTheNearestAncestor) {
  World world;
  Node& ramp = world.CreateNode("Ramp");
  Node& deck = world.CreateNode("Deck", &ramp);
  Node& collider = world.CreateNode("Collider", &deck);
  Buoy& rampBuoy = ramp.AddComponent<Buoy>();
  Buoy& deckBuoy = deck.AddComponent<Buoy>();
  collider.AddComponent<Flag>();

  EXPECT_EQ(&deckBuoy, Extensions::GetComponentInParents<Buoy>(&deck));
  EXPECT_EQ(&deckBuoy, Extensions::GetComponentInParents<Buoy>(&collider));
  EXPECT_EQ(&rampBuoy, Extensions::GetComponentInParents<Buoy>(&ramp));
  EXPECT_EQ(nullptr, Extensions::GetComponentInParents<Flag>(&deck));  // never looks downwards
  EXPECT_EQ(nullptr, Extensions::GetComponentInParents<Buoy>(nullptr));

  deck.SetActive(false);  // inactive nodes still count
  EXPECT_EQ(&deckBuoy, Extensions::GetComponentInParents<Buoy>(&collider));
}

TEST(ToColor32, TruncatesEachChannelTowardZero) {
  struct Case {
    RGBA color;
    RGBA32 expected;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<Case> cases = {
      {{1.0f, 1.0f, 1.0f, 1.0f}, {255, 255, 255, 255}},
      {{0.999f, 0.5f, 0.0f, 0.999f}, {254, 127, 0, 254}},  // 0.5 x 255 = 127.5 is not rounded up
      {{0.1f, 0.2f, 0.6f, 0.0f}, {25, 51, 153, 0}},
      // Out-of-range channels are pinned, not wrapped round the byte.
      {{-0.5f, 1.5f, nan, 1.002f}, {0, 255, 0, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.color.r << " " << c.color.g << " " << c.color.b << " " << c.color.a);
    const RGBA32 out = Extensions::ToColor32(c.color);
    EXPECT_EQ(c.expected.r, out.r);
    EXPECT_EQ(c.expected.g, out.g);
    EXPECT_EQ(c.expected.b, out.b);
    EXPECT_EQ(c.expected.a, out.a);
  }
}

TEST(ColorMoveTowards, StepsAlongTheStraightLineAndLandsExactlyOnTheTarget) {
  // Distance 2 over all four channels, alpha included: a step of 1 goes halfway.
  const RGBA half = Extensions::MoveTowards({0, 0, 0, 0}, {1, 1, 1, 1}, 1.0f);
  EXPECT_NEAR(0.5f, half.r, 1e-6f);
  EXPECT_NEAR(0.5f, half.g, 1e-6f);
  EXPECT_NEAR(0.5f, half.b, 1e-6f);
  EXPECT_NEAR(0.5f, half.a, 1e-6f);

  const RGBA target{0.3f, 0.1f, 0.25f, 0.5f};
  EXPECT_EQ(target, Extensions::MoveTowards({0.2f, 0.2f, 0.2f, 1.0f}, target, 10.0f));
  EXPECT_EQ(target, Extensions::MoveTowards(target, target, 0.0f));
  const RGBA from{0.25f, 0.5f, 0.75f, 1.0f};
  EXPECT_EQ(from, Extensions::MoveTowards(from, target, 0.0f));
}
