/*
 * Checks how a world's RenderScene keeps its lists of cameras and renderers and its main light in
 * step with components being enabled, disabled, reparented and destroyed. Further tests cover the
 * choice of main camera, removal from the middle of the renderer list, and the world bounds of a
 * renderer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "render/Camera.h"
#include "render/Light.h"
#include "render/MeshFilter.h"
#include "render/MeshRenderer.h"
#include "render/Primitives.h"
#include "render/RenderScene.h"
#include "scene/World.h"
#include "support/ExpectMath.h"

using namespace qw;
using namespace qw::test;

namespace {

// Counts entries instead of only looking for one, so a component listed twice shows up as well as
// one that is absent.
template <class T>
int Listed(const std::vector<T*>& list, const T* item) {
  return static_cast<int>(std::ranges::count(list, item));
}

}  // namespace

TEST(RenderScene, ComponentsAreListedWhileEnabled) {
  World world;
  RenderScene& scene = RenderScene::Of(world);
  EXPECT_EQ(&scene, &RenderScene::Of(world)) << "one per world";
  Node& node = world.CreateNode("Lamp");
  auto& camera = node.AddComponent<Camera>();
  auto& light = node.AddComponent<Light>();
  auto& renderer = node.AddComponent<MeshRenderer>();
  // Takes 1 or 0 for listed or not. The world has a single light, so the main light is either that
  // one or null.
  auto all = [&](int times) {
    EXPECT_EQ(times, Listed(scene.Cameras(), &camera));
    EXPECT_EQ(times, Listed(scene.Renderers(), &renderer));
    EXPECT_EQ(times ? &light : nullptr, scene.MainLight());
  };
  all(1);

  node.SetActive(false);
  all(0);
  node.SetActive(true);
  all(1);

  camera.SetEnabled(false);
  renderer.SetEnabled(false);
  light.SetEnabled(false);
  all(0);
  camera.SetEnabled(true);
  renderer.SetEnabled(true);
  light.SetEnabled(true);
  all(1);

  // Under a parent that goes inactive.
  Node& parent = world.CreateNode("Post");
  // The node itself stays active from here on, so only the state of its parent can take the
  // components off the lists.
  node.SetParent(&parent);
  parent.SetActive(false);
  all(0);
  parent.SetActive(true);
  all(1);

  world.Destroy(node);
  all(1);  // destruction waits for the end of the frame
  world.Step(0.016f);
  // The components are gone after the step and the references to them dangle, so the lists are
  // checked directly and not through the helper above.
  EXPECT_TRUE(scene.Cameras().empty());
  EXPECT_TRUE(scene.Renderers().empty());
  EXPECT_EQ(nullptr, scene.MainLight());
}

TEST(RenderScene, MainCameraPrefersOneMarkedMain) {
  World world;
  RenderScene& scene = RenderScene::Of(world);
  EXPECT_EQ(nullptr, scene.MainCamera());

  auto& ui = world.CreateNode("UICamera").AddComponent<Camera>();
  // A new camera counts as main, as the next two rely on, so this one has to be unmarked.
  ui.IsMain = false;
  EXPECT_EQ(nullptr, scene.MainCamera()) << "a camera marked not main never stands in";
  auto& game = world.CreateNode("GameCamera").AddComponent<Camera>();
  EXPECT_EQ(&game, scene.MainCamera()) << "a main camera wins over an earlier one that is not";

  // Two main cameras now exist, so switching one off leaves the other to take over.
  auto& spare = world.CreateNode("Spare").AddComponent<Camera>();
  game.SetEnabled(false);
  EXPECT_EQ(&spare, scene.MainCamera()) << "only enabled cameras count";
  spare.GetNode().SetActive(false);
  EXPECT_EQ(nullptr, scene.MainCamera()) << "the UI camera is left, and it is not main";
  game.SetEnabled(true);
  EXPECT_EQ(&game, scene.MainCamera());
}

TEST(RenderScene, RemovingARendererKeepsTheOthers) {
  // Which one leaves matters for the slot swap: the first, the middle, the last.
  for (int leaving = 0; leaving < 3; ++leaving) {
    SCOPED_TRACE(testing::Message() << "renderer " << leaving << " leaves");
    World world;
    RenderScene& scene = RenderScene::Of(world);
    std::vector<MeshRenderer*> renderers;
    for (int i = 0; i < 3; ++i) renderers.push_back(&world.CreateNode("Prop").AddComponent<MeshRenderer>());

    renderers[leaving]->SetEnabled(false);
    // A second removal through an old slot would throw out whichever renderer had been moved
    // there, and the count below would drop to 1.
    renderers[leaving]->SetEnabled(false);  // twice is harmless
    ASSERT_EQ(2u, scene.Renderers().size());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(i == leaving ? 0 : 1, Listed(scene.Renderers(), renderers[i])) << i;

    // The survivors' slots are right after the swap: each can leave and come back in turn.
    for (int i = 0; i < 3; ++i) {
      if (i == leaving) continue;
      renderers[i]->SetEnabled(false);
      EXPECT_EQ(0, Listed(scene.Renderers(), renderers[i])) << i;
      renderers[i]->SetEnabled(true);
    }
    renderers[leaving]->SetEnabled(true);
    // Swapping changes the order of the list, so each renderer is counted and no position is
    // expected.
    ASSERT_EQ(3u, scene.Renderers().size());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(1, Listed(scene.Renderers(), renderers[i])) << i;
  }
}

TEST(RenderScene, RendererBoundsFollowTheNode) {
  auto box = std::make_shared<Mesh>("Box");
  Primitives::Box(*box);

  struct Case {
    const char* what;
    Vec3 parentPosition;
    Quat rotation;
    Vec3 scale, center, extents;
  };
  // The box has half sizes of 0.5, so scale (2, 3, 4) gives (1, 1.5, 2). A quarter turn about y
  // swaps x and z. At an eighth both sides add up: 0.5 cos 45 + 0.5 sin 45 = 0.7071.
  const Case cases[] = {
      {"scaled and moved", {10, 0, -5}, kIdentity, {2, 3, 4}, {10, 0, -5}, {1, 1.5f, 2}},
      {"turned a quarter", {0, 1, 0}, Math::AngleAxis(90, Dir::Up), {2, 3, 4}, {0, 1, 0}, {2, 1.5f, 1}},
      {"turned an eighth",
       {0, 0, 0},
       Math::AngleAxis(45, Dir::Up),
       {1, 1, 1},
       {0, 0, 0},
       {0.70710678f, 0.5f, 0.70710678f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    World world;
    Node& parent = world.CreateNode("Dock");
    // The position sits on the parent and the turn and scale on the child, so the bounds are right
    // only if the whole chain of nodes is applied.
    parent.SetLocalPosition(c.parentPosition);
    Node& node = world.CreateNode("Crate", &parent);
    node.SetLocalRotation(c.rotation);
    node.SetLocalScale(c.scale);
    auto& renderer = node.AddComponent<MeshRenderer>();
    EXPECT_EQ((Bounds{c.parentPosition, Vec3(0)}), renderer.WorldBounds()) << "no mesh: the node's centre";
    // The mesh arrives after the renderer was added and already asked for its bounds, so the
    // earlier answer must not stick.
    node.AddComponent<MeshFilter>().SetMesh(box);
    Bounds bounds = renderer.WorldBounds();
    ExpectVec(c.center, bounds.center);
    ExpectVec(c.extents, bounds.extents);
  }
}
