/*
 * Drives the interstitial card through a live World, one Step per frame, and judges it by what the
 * render scene then holds: drawables on the UI layer and a camera directly under the card's node.
 * Taps are queued on Input and reach the components' Update at the next Step, so a test taps first
 * and steps afterwards. The cases cover opening, closing by time or by tap, removal along with the
 * node, and frames that must not touch the heap.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "core/Files.h"
#include "input/Input.h"
#include "render/Camera.h"
#include "render/RenderScene.h"
#include "scene/Layers.h"
#include "scene/World.h"
#include "services/InterstitialAd.h"
#include "services/RecordingServices.h"
#include "support/AllocationCounter.h"

using namespace qw;

namespace {

// Opens the card on a press, as a "continue" button would.
class OpenOnPress : public Component {
  QW_COMPONENT(OpenOnPress)
 public:
  // Null until Rig fills it in; Update dereferences it on a press, so it has to be set before the
  // first Step that carries one.
  InterstitialAd* ad = nullptr;
  void Update() override {
    if (Input::Of(GetWorld()).WasPressedThisFrame()) ad->ShowInterstitial();
  }
};

// A world with input and a 540 x 960 screen; the card's node below a moved, turned parent so
// placement is not trivially at the origin. With an opener, a press opens the card.
struct Rig {
  // Declared before the world, so it is destroyed after it: the world holds a pointer to it both
  // as a system and as a service.
  Input input;
  World world;
  InterstitialAd* ad = nullptr;
  explicit Rig(bool withOpener = false) {
    input.SetScreenSize(540, 960);
    world.AddSystem(input);
    world.SetService(&input);
    // Made first, so its Update sees a press before the card's does.
    OpenOnPress* opener = withOpener ? &world.CreateNode("Button").AddComponent<OpenOnPress>() : nullptr;
    Node& parent = world.CreateNode("Game");
    parent.SetLocalPlacement({4, 2, -7}, Math::AngleAxis(30.0f, Dir::Up));
    ad = &world.CreateNode("Interstitial", &parent).AddComponent<InterstitialAd>();
    if (opener) opener->ad = ad;
  }
  // Press and release both land before the next Step, which must still report the press.
  void Tap() {
    input.MouseDown({10, 10});
    input.MouseUp({10, 10});
  }
  int VisibleUiDrawables() {
    int count = 0;
    for (const Drawable* d : RenderScene::Of(world).Drawables()) count += d->visible && d->layer == Layers::UI;
    return count;
  }
  // Recognises the card's camera by its parent being the ad's node; null means the card has no
  // camera in the scene.
  Camera* CardCamera() {
    for (Camera* camera : RenderScene::Of(world).Cameras())
      if (camera->GetNode().Parent() == &ad->GetNode()) return camera;
    return nullptr;
  }
};

TEST(InterstitialAdTest, ShowingRequestsAnAdAndCoversTheScreen) {
  const auto folder = std::filesystem::temp_directory_path() / ("qw-interstitial-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  Rig rig;
  RecordingServices services(folder);
  rig.world.SetService<Services>(&services);
  rig.world.Step(0.1f);
  EXPECT_EQ(rig.CardCamera(), nullptr);
  EXPECT_EQ(rig.VisibleUiDrawables(), 0);

  rig.ad->ShowInterstitial();
  rig.ad->ShowInterstitial();  // already up: neither a second request nor a second count
  EXPECT_TRUE(rig.ad->IsShowing());
  EXPECT_EQ(rig.ad->ShownCount(), 1);
  const std::string events = Files::ReadText(folder / "events.jsonl").value_or("");
  // First and last match at the same place means at most one request. Two failed searches would
  // also compare equal, so the next check rules that out.
  EXPECT_EQ(events.find("RequestInterstitial"), events.rfind("RequestInterstitial"));
  EXPECT_NE(events.find("RequestInterstitial"), std::string::npos);
  std::filesystem::remove_all(folder);

  rig.world.Step(0.1f);
  Camera* camera = rig.CardCamera();
  ASSERT_NE(camera, nullptr);
  EXPECT_TRUE(camera->Orthographic);
  EXPECT_EQ(camera->Clear, ClearMode::DepthOnly);
  EXPECT_FALSE(camera->IsMain);
  EXPECT_TRUE(camera->DrawsLayer(Layers::UI));
  EXPECT_FALSE(camera->DrawsLayer(Layers::Default));
  EXPECT_EQ(rig.VisibleUiDrawables(), 2);

  // The card's corners land on the screen's corners.
  const Drawable* card = RenderScene::Of(rig.world).Drawables()[0];
  // The card is a unit quad about its own centre: (-0.5, -0.5) must reach pixel (0, 0) and (0.5,
  // 0.5) pixel (540, 960), whatever the parent's offset and turn.
  for (Vec2 corner : {Vec2(-0.5f, -0.5f), Vec2(0.5f, 0.5f)}) {
    Vec3 screen = camera->WorldToScreenPoint(Math::TransformPoint(card->model, Vec3(corner, 0.0f)));
    EXPECT_NEAR(screen.x, (corner.x + 0.5f) * 540.0f, 0.05f);
    EXPECT_NEAR(screen.y, (corner.y + 0.5f) * 960.0f, 0.05f);
    EXPECT_GT(screen.z, camera->NearClip);
    EXPECT_LT(screen.z, camera->FarClip);
  }
}

// Opened after one half-second step, the card counts down from 3: five more steps leave 0.5, the
// sixth closes it. That makes seven steps, 3.5 real seconds, so at scale 0.25 the game clock must
// read 0.875.
TEST(InterstitialAdTest, ItClosesAfterShowSecondsOfRealTimeWhateverTheTimeScale) {
  for (float scale : {1.0f, 0.0f, 0.25f}) {
    SCOPED_TRACE(scale);
    Rig rig;
    rig.world.GetTime().SetTimeScale(scale);
    rig.world.Step(0.5f);
    rig.ad->ShowInterstitial();
    for (int frame = 1; frame <= 5; ++frame) {
      rig.world.Step(0.5f);
      EXPECT_TRUE(rig.ad->IsShowing()) << frame;
      EXPECT_FLOAT_EQ(rig.ad->RemainingSeconds(), 3.0f - 0.5f * static_cast<float>(frame));
    }
    rig.world.Step(0.5f);
    EXPECT_FALSE(rig.ad->IsShowing());
    EXPECT_EQ(rig.VisibleUiDrawables(), 0);
    EXPECT_EQ(rig.CardCamera(), nullptr);
    // The game ran on underneath: its clock kept the scale it was given.
    EXPECT_FLOAT_EQ(rig.world.GetTime().TimeScale(), scale);
    EXPECT_DOUBLE_EQ(rig.world.GetTime().GameTime(), 3.5 * scale);
  }
}

TEST(InterstitialAdTest, ATapAfterTheOpeningOneClosesIt) {
  Rig rig(true);

  rig.Tap();
  rig.world.Step(0.1f);
  EXPECT_TRUE(rig.ad->IsShowing());  // the opening tap does not close it
  rig.world.Step(0.1f);
  EXPECT_TRUE(rig.ad->IsShowing());

  // The button's Update runs first and asks for the card again while it is up, which must change
  // nothing; the card's own Update then sees the same press and closes. Hence the count stays at
  // 1.
  rig.Tap();
  rig.world.Step(0.1f);
  EXPECT_FALSE(rig.ad->IsShowing());
  EXPECT_EQ(rig.VisibleUiDrawables(), 0);
  EXPECT_EQ(rig.ad->ShownCount(), 1);
  EXPECT_EQ(rig.CardCamera(), nullptr);

  rig.Tap();  // opens a second card
  rig.world.Step(0.1f);
  EXPECT_TRUE(rig.ad->IsShowing());
  EXPECT_EQ(rig.ad->ShownCount(), 2);
}

TEST(InterstitialAdTest, DisablingOrDestroyingItTakesTheCardDown) {
  for (bool destroy : {false, true}) {
    SCOPED_TRACE(destroy);
    Rig rig;
    rig.world.Step(0.1f);
    rig.ad->ShowInterstitial();
    // After Destroy the ad pointer is no longer used; only the scene is asked. Nothing else in
    // this rig draws, so empty lists also rule out hidden leftovers that VisibleUiDrawables would
    // not count.
    if (destroy) {
      rig.world.Destroy(rig.ad->GetNode());
    } else {
      rig.ad->GetNode().SetActive(false);
      EXPECT_FALSE(rig.ad->IsShowing());
    }
    rig.world.Step(0.1f);
    EXPECT_TRUE(RenderScene::Of(rig.world).Drawables().empty());
    EXPECT_TRUE(RenderScene::Of(rig.world).Cameras().empty());
  }
}

TEST(InterstitialAdTest, FramesWithTheCardUpAllocateNothing) {
  Rig rig;
  rig.world.Step(0.1f);
  rig.ad->ShowInterstitial();
  // The first frame after opening stays outside the measured stretch. The ten that follow bring
  // the card to about 1.1 seconds, well short of closing, so it is up in each of them.
  rig.world.Step(0.1f);
  const std::int64_t before = AllocationCount();
  for (int i = 0; i < 10; ++i) rig.world.Step(0.1f);
  EXPECT_TRUE(rig.ad->IsShowing());
  EXPECT_EQ(AllocationCount(), before);
}

}  // namespace
