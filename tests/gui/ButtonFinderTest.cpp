// Finding where a button lies on screen and tapping it there as a finger would.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "gui/Button.h"
#include "gui/ButtonFinder.h"
#include "gui/GuiSupport.h"

using namespace qw;
using test::GuiScene;
using test::RectPlacement;

namespace {

// Checks that buttons can be looked up in a world by node name or by operation, located on screen
// in pixels, and tapped there. The fixture puts Play and Home on one canvas, counts their
// operations in plays and homes, and steps a frame so that the rects are laid out before a test
// asks about them. Tests then change a node, component or screen and ask ButtonFinder again. Real
// taps go through ui.input and take effect when ui.Frame steps the world, so the counters are read
// after that.
class ButtonFinding : public ::testing::Test {
 protected:
  void SetUp() override {
    // 540 x 960 is half the reference screen: a canvas unit is half a pixel.
    play = &AddButton("Play", {{0.5f, 0.5f}, {0.5f, 0.5f}, {400, 160}, {0, 200}}, "Test.Play");
    home = &AddButton("Home", {{0.5f, 0.5f}, {0.5f, 0.5f}, {200, 200}, {0, -400}}, "Test.Home");
    ui.world.GetOperations().Register("Test.Play", *ui.canvas, [this] { ++plays; });
    ui.world.GetOperations().Register("Test.Home", *ui.canvas, [this] { ++homes; });
    ui.Frame();
  }

  Button& AddButton(const std::string& name, const RectPlacement& place, const std::string& operation,
                    Node* parent = nullptr) {
    // The button joins the image's node, so one name finds both and the image's rect is the
    // button's area.
    Image& image = ui.AddImage(name, place, parent);
    Button& button = image.GetNode().AddComponent<Button>();
    button.OnClick = {operation};
    return button;
  }

  GuiScene ui;
  Button* play = nullptr;
  Button* home = nullptr;
  int plays = 0;
  int homes = 0;
};

}  // namespace

TEST_F(ButtonFinding, FindsAnActiveButtonByItsNodeOrItsOperation) {
  EXPECT_EQ(play, ButtonFinder::ByName(ui.world, "Play"));
  EXPECT_EQ(home, ButtonFinder::ByName(ui.world, "Home"));
  EXPECT_EQ(play, ButtonFinder::ByOperation(ui.world, "Test.Play"));
  EXPECT_EQ(home, ButtonFinder::ByOperation(ui.world, "Test.Home"));
  // A lookup that matches nothing answers null, so callers have to test the pointer.
  EXPECT_EQ(nullptr, ButtonFinder::ByName(ui.world, "Shop"));
  EXPECT_EQ(nullptr, ButtonFinder::ByOperation(ui.world, "Test.Shop"));
  EXPECT_EQ(nullptr, ButtonFinder::ByName(ui.world, "Canvas")) << "a node without a button";

  // A panel switched off hides its buttons; a second button of the same name is found once the
  // first is gone.
  Node& panel = ui.Add("Panel", {{0, 0}, {1, 1}, {0, 0}}).GetNode();
  Button& second = AddButton("Play", {}, "Test.Play", &panel);
  // No frame is stepped between these changes and the lookups, so the finder has to read the live
  // state of the nodes.
  play->GetNode().SetActive(false);
  EXPECT_EQ(&second, ButtonFinder::ByName(ui.world, "Play"));
  // The second button's own node is still switched on here; it is the parent being off that hides
  // it.
  panel.SetActive(false);
  EXPECT_EQ(nullptr, ButtonFinder::ByName(ui.world, "Play"));
  EXPECT_EQ(nullptr, ButtonFinder::ByOperation(ui.world, "Test.Play"));
  play->GetNode().SetActive(true);
  // The node is active again and only the component is disabled, which is enough to hide the
  // button. The second Play cannot answer instead, as its panel is still off.
  play->SetEnabled(false);
  EXPECT_EQ(nullptr, ButtonFinder::ByName(ui.world, "Play")) << "a disabled button";
}

TEST_F(ButtonFinding, TheScreenRectIsInPixelsFromTheBottomLeft) {
  // The play button: 400 x 160 units, 200 units above the middle of a 1080 x 1920 unit canvas.
  const std::optional<UiRect> box = ButtonFinder::ScreenRect(*play->GetComponent<RectTransform>());
  ASSERT_TRUE(box);
  // The button's centre is at (540, 960 + 200) units, so its lower left corner is at (540 - 200,
  // 1160 - 80) = (340, 1080). At half a pixel a unit that is (170, 540), and the size 400 x 160
  // becomes 200 x 80.
  EXPECT_NEAR(170, box->x, 1e-3f);
  EXPECT_NEAR(540, box->y, 1e-3f);
  EXPECT_NEAR(200, box->width, 1e-3f);
  EXPECT_NEAR(80, box->height, 1e-3f);

  // Scaled about its pivot, the box grows with it; a wider screen keeps it on its anchor.
  play->GetNode().SetLocalScale(Vec3(2, 2, 1));
  ui.Frame();
  const std::optional<UiRect> scaled = ButtonFinder::ScreenRect(*play->GetComponent<RectTransform>());
  ASSERT_TRUE(scaled);
  EXPECT_NEAR(400, scaled->width, 1e-3f);
  EXPECT_NEAR(160, scaled->height, 1e-3f);
  // The default pivot is the middle of the rect, so doubling the scale leaves the centre at (270,
  // 580) pixels.
  EXPECT_NEAR(box->Center().x, scaled->Center().x, 1e-3f);
  EXPECT_NEAR(box->Center().y, scaled->Center().y, 1e-3f);

  ui.SetScreen(1080, 1920);
  ui.Frame();
  const std::optional<UiRect> big = ButtonFinder::ScreenRect(*home->GetComponent<RectTransform>());
  ASSERT_TRUE(big);
  // At 1080 x 1920 a unit is one pixel. Home hangs 400 units below the middle, so its centre is at
  // (540, 960 - 400), and its 200 units are 200 pixels wide.
  EXPECT_NEAR(Vec2(540, 560).x, big->Center().x, 1e-3f);
  EXPECT_NEAR(Vec2(540, 560).y, big->Center().y, 1e-3f);
  EXPECT_NEAR(200, big->width, 1e-3f);
}

TEST_F(ButtonFinding, ARectNotLaidOutOrInTheWorldHasNoScreenRect) {
  Node& loose = ui.world.CreateNode("Loose");
  EXPECT_FALSE(ButtonFinder::ScreenRect(loose.AddComponent<RectTransform>())) << "never laid out";

  // A label hanging in the 3D scene: laid out by its own canvas, which takes no presses.
  Node& label = ui.world.CreateNode("Label");
  auto canvas = std::make_unique<Canvas>();
  // The mode is set before the canvas joins the live node, because a component added there wakes
  // at once.
  canvas->RenderMode = CanvasRenderMode::WorldSpace;
  label.AddComponent(std::move(canvas));
  Button& hanging = AddButton("Hanging", {}, "Test.Play", &label);
  ui.Frame();
  // Asserted first, so that the missing screen rect below comes from the kind of canvas and not
  // from a rect that was never laid out.
  ASSERT_NE(nullptr, hanging.GetComponent<RectTransform>()->GetCanvas()) << "laid out";
  EXPECT_FALSE(ButtonFinder::ScreenRect(*hanging.GetComponent<RectTransform>()));
  EXPECT_FALSE(ButtonFinder::TapPoint(hanging));
  EXPECT_TRUE(ButtonFinder::ScreenRect(*play->GetComponent<RectTransform>())) << "the screen's own still has one";
}

TEST_F(ButtonFinding, ATapAtTheTapPointClicksTheButton) {
  for (Button* button : {play, home}) {
    const std::optional<Vec2> at = ButtonFinder::TapPoint(*button);
    ASSERT_TRUE(at) << button->GetNode().Name();
    // Asks the opposite question: the point found for a button has to lead back to that same
    // button.
    EXPECT_EQ(button, ButtonFinder::ButtonAt(ui.world, *at));
    // Press and release go in separate frames under the same finger number, which ties them into
    // one tap.
    ui.input.FingerDown(7, *at);
    ui.Frame();
    ui.input.FingerUp(7, *at);
    ui.Frame();
  }
  // One count each also shows that neither tap landed on the other button.
  EXPECT_EQ(1, plays);
  EXPECT_EQ(1, homes);
  EXPECT_EQ(nullptr, ButtonFinder::ButtonAt(ui.world, Vec2(10, 10))) << "bare canvas";
}

TEST_F(ButtonFinding, AButtonThatAPressWouldNotReachHasNoTapPoint) {
  struct Case {
    const char* what;
    std::function<void()> change, undo;
  };
  // Filled in by a case's change and used by its undo, so the lambdas capture these pointers by
  // reference; both are still null when the table is built.
  Image* cover = nullptr;
  CanvasGroup* group = nullptr;
  const Case cases[] = {
      {"not interactable", [&] { play->Interactable = false; }, [&] { play->Interactable = true; }},
      {"switched off", [&] { play->SetEnabled(false); }, [&] { play->SetEnabled(true); }},
      {"its node inactive", [&] { play->GetNode().SetActive(false); }, [&] { play->GetNode().SetActive(true); }},
      {"covered by a picture drawn over it",
       [&] {
         // Anchored to all four corners with no extra size, it spans the whole canvas, and as the
         // later sibling it is drawn over the button.
         cover = &ui.AddImage("Cover", {{0, 0}, {1, 1}, {0, 0}});
       },
       [&] { cover->GetNode().Destroy(); }},
      {"faded out", [&] { (group = &play->GetNode().AddComponent<CanvasGroup>())->Alpha = 0; },
       [&] { group->Alpha = 1; }},
  };
  for (const Case& c : cases) {
    c.change();
    ui.Frame();
    EXPECT_FALSE(ButtonFinder::TapPoint(*play)) << c.what;
    c.undo();
    ui.Frame();
    // Shows that the undo worked, so the next case starts from a button that can be pressed and
    // fails only for its own reason.
    EXPECT_TRUE(ButtonFinder::TapPoint(*play)) << "after " << c.what;
  }
}
