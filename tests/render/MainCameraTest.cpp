// The main camera as components see it: found from the creation hooks of the scene that holds it
// (cameras are listed only once enabled, and a copy's Awake hooks all run before any OnEnable),
// and during play only while enabled on an active node. A camera marked not main (the UI's) is
// never the main camera.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "render/Camera.h"
#include "render/RenderScene.h"
#include "scene/World.h"

using namespace qw;

namespace {

// Asks for the main camera from its creation hook and its enable hook, as the game's start-up does.
class CameraSeeker : public Component {
  QW_COMPONENT(CameraSeeker)

 public:
  Camera* AtAwake = nullptr;
  Camera* AtEnable = nullptr;
  // No world here has 99 cameras, so a later 0 proves that Awake ran and found the list empty, not
  // that the field was left untouched.
  std::size_t ListedAtAwake = 99;

  void Awake() override {
    RenderScene& scene = RenderScene::Of(GetWorld());
    AtAwake = scene.MainCamera();
    ListedAtAwake = scene.Cameras().size();
  }
  // Asks again at a later stage of waking: the seeker sits on the root, and the cameras below it
  // are still not enabled at this point.
  void OnEnable() override { AtEnable = RenderScene::Of(GetWorld()).MainCamera(); }
};

// Turns a missing camera into "none", so a table can expect "no camera" in the same way as a name
// and a failure prints readable text.
std::string NameOf(const Camera* camera) { return camera ? camera->GetNode().Name() : "none"; }

Camera& AddCamera(Node& parent, const char* name, bool isMain = true) {
  Node& node = parent.AddChild(Node::NewTemplate(name));
  auto& camera = node.AddComponent<Camera>();
  // Set while the node is still part of a template, so the copy already carries the flag when its
  // hooks run.
  camera.IsMain = isMain;
  return camera;
}

}  // namespace

TEST(MainCamera, ComponentsOfTheSceneFindItFromTheirCreationHooks) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the builders capture nothing; they work only on
    // the root they are given.
    void (*build)(Node& root);
    const char* expected;
  };
  const Case cases[] = {
      {"after the UI camera",
       [](Node& root) {
         // The UI camera comes first, so a search that took the first camera it met would return
         // the wrong one.
         AddCamera(root, "UICamera", false);
         AddCamera(root, "Main Camera");
       },
       "Main Camera"},
      {"deep below, after an inactive and a disabled one",
       [](Node& root) {
         // Both decoys are marked main and precede the real one. One fails through its node, the
         // other through the component's own switch, so the search has to check both.
         AddCamera(root, "Old Camera").GetNode().SetActive(false);
         AddCamera(root, "Spare Camera").SetEnabled(false);
         Node& rig = root.AddChild(Node::NewTemplate("Rig"));
         AddCamera(rig.AddChild(Node::NewTemplate("Arm")), "Main Camera");
       },
       "Main Camera"},
      {"only below an inactive parent",
       [](Node& root) {
         // The camera and its own node are both active here; only the parent is not. Looking at
         // the node's own flag alone would wrongly find it.
         Node& stored = root.AddChild(Node::NewTemplate("Stored"));
         stored.SetActive(false);
         AddCamera(stored, "Main Camera");
       },
       "none"},
      {"only the UI camera", [](Node& root) { AddCamera(root, "UICamera", false); }, "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    World world;
    auto scene = Node::NewTemplate("Main");
    // Added to the root ahead of the cameras, so its hooks run before theirs and the answer cannot
    // come from the list of enabled cameras.
    scene->AddComponent<CameraSeeker>();
    c.build(*scene);
    Node& copy = world.Instantiate(*scene);
    const auto& seeker = *copy.GetComponent<CameraSeeker>();
    EXPECT_EQ(0u, seeker.ListedAtAwake) << "asked before any camera was enabled";
    EXPECT_EQ(c.expected, NameOf(seeker.AtAwake));
    EXPECT_EQ(c.expected, NameOf(seeker.AtEnable)) << "the seeker is enabled before the camera below it";
    EXPECT_EQ(c.expected, NameOf(RenderScene::Of(world).MainCamera())) << "and during play";
    // Compares the pointers as well, since equal names alone would not prove that waking and play
    // agree on one and the same camera.
    EXPECT_EQ(seeker.AtAwake, RenderScene::Of(world).MainCamera());
  }
}

TEST(MainCamera, AnEnabledMainCameraWinsOverOneStillWaking) {
  World world;
  // Created directly in the world, so it is already enabled and listed before the level is
  // instantiated. Both cameras are marked main, which leaves only that difference to decide.
  Camera& existing = world.CreateNode("Existing").AddComponent<Camera>();
  auto scene = Node::NewTemplate("Level");
  scene->AddComponent<CameraSeeker>();
  AddCamera(*scene, "Level Camera");
  Node& copy = world.Instantiate(*scene);
  EXPECT_EQ(&existing, copy.GetComponent<CameraSeeker>()->AtAwake);
  // Still true once the level's camera is enabled too: the newcomer does not take over from the
  // one that was there first.
  EXPECT_EQ(&existing, RenderScene::Of(world).MainCamera());
}

TEST(MainCamera, DuringPlayADisabledOrInactiveCameraIsNotMain) {
  struct Case {
    const char* what;
    void (*hide)(Camera& camera, Node& rig);
    void (*show)(Camera& camera, Node& rig);
  };
  const Case cases[] = {
      {"disabled", [](Camera& camera, Node&) { camera.SetEnabled(false); },
       [](Camera& camera, Node&) { camera.SetEnabled(true); }},
      {"its node inactive", [](Camera& camera, Node&) { camera.GetNode().SetActive(false); },
       [](Camera& camera, Node&) { camera.GetNode().SetActive(true); }},
      {"its parent inactive", [](Camera&, Node& rig) { rig.SetActive(false); },
       [](Camera&, Node& rig) { rig.SetActive(true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    World world;
    RenderScene& scene = RenderScene::Of(world);
    // This camera stays enabled throughout, so the list is not empty when the main one is hidden.
    // The null expected below therefore depends on IsMain being respected.
    world.CreateNode("UICamera").AddComponent<Camera>().IsMain = false;
    Node& rig = world.CreateNode("Rig");
    Camera& camera = world.CreateNode("Main Camera", &rig).AddComponent<Camera>();
    world.Step(0.02f);
    ASSERT_EQ(&camera, scene.MainCamera());

    c.hide(camera, rig);
    world.Step(0.02f);
    EXPECT_EQ(nullptr, scene.MainCamera()) << "neither the hidden camera nor the UI camera";
    // Outside waking, the search that accepts cameras not yet enabled must not apply; otherwise a
    // hidden one could be found again.
    EXPECT_FALSE(world.IsWaking());
    c.show(camera, rig);
    // No step in between: showing the camera again counts at once, not from the next frame.
    EXPECT_EQ(&camera, scene.MainCamera());
  }
}

TEST(MainCamera, ADestroyedCameraIsNotMain) {
  World world;
  RenderScene& scene = RenderScene::Of(world);
  Camera& camera = world.CreateNode("Main Camera").AddComponent<Camera>();
  world.Destroy(camera.GetNode());
  EXPECT_EQ(&camera, scene.MainCamera()) << "destruction waits for the end of the frame";
  world.Step(0.02f);
  EXPECT_EQ(nullptr, scene.MainCamera());
}
