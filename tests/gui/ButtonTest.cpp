// Buttons take presses through the canvas: a click is a press and a release on the same button.

#include <gtest/gtest.h>

#include "gui/Button.h"
#include "gui/GuiSupport.h"

using namespace qw;
using test::GuiScene;
using test::RectPlacement;

namespace {

// Sends mouse and finger events at a button through the input and the canvas, then checks how
// often its operation ran and whether it is still held. The fixture centres Play on the canvas,
// registers counting operations and steps one frame before it works out the press point that the
// tests share. Events wait in the input until ui.Frame handles them, so a test queues some, steps
// a frame and then reads plays, others or IsPressed. The counters run on through a test, so later
// expectations include earlier clicks unless the test resets them.
class Buttons : public ::testing::Test {
 protected:
  void SetUp() override {
    play = &AddButton("Play", {{0.5f, 0.5f}, {0.5f, 0.5f}, {400, 160}}, "Test.Play");
    ui.world.GetOperations().Register("Test.Play", *ui.canvas, [this] { ++plays; });
    ui.world.GetOperations().Register("Test.Other", *ui.canvas, [this] { ++others; });
    ui.Frame();
    // Has to follow the frame above, since the centre is read from the laid out rect.
    centre = ui.ScreenCentre(*play->GetComponent<RectTransform>());
  }

  Button& AddButton(const std::string& name, const RectPlacement& place, const std::string& operation,
                    Node* parent = nullptr) {
    Image& image = ui.AddImage(name, place, parent);
    Button& button = image.GetNode().AddComponent<Button>();
    // Replaces the whole list of operations, so a click on this button runs just this one.
    button.OnClick = {operation};
    return button;
  }

  GuiScene ui;
  Button* play = nullptr;
  Vec2 centre;
  // In pixels. Play covers 170 to 370 across and 440 to 520 up on the 540 x 960 screen, so this
  // corner is well clear of it.
  Vec2 outside{20, 20};
  int plays = 0;
  int others = 0;
};

}  // namespace

TEST_F(Buttons, AClickIsAPressAndAReleaseOnTheButton) {
  struct Step {
    enum { Down, Move, Up } kind;
    bool onButton;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
    int clicks;
  } cases[] = {
      {"press and release on it", {{Step::Down, true}, {Step::Up, true}}, 1},
      {"pressed elsewhere, released on it", {{Step::Down, false}, {Step::Up, true}}, 0},
      {"pressed on it, released elsewhere", {{Step::Down, true}, {Step::Up, false}}, 0},
      {"dragged off and back before the release",
       {{Step::Down, true}, {Step::Move, false}, {Step::Move, true}, {Step::Up, true}},
       0},
      {"moved about on it while held", {{Step::Down, true}, {Step::Move, true}, {Step::Up, true}}, 1},
  };
  for (const Case& c : cases) {
    // The count carries over from the case before, so it starts again here.
    plays = 0;
    for (const Step& step : c.steps) {
      // The offset is still on the button, which reaches 100 pixels to each side of its centre and
      // 40 up and down.
      const Vec2 at = step.onButton ? centre + Vec2(30, 10) : outside;
      if (step.kind == Step::Down) ui.input.MouseDown(at);
      if (step.kind == Step::Move) ui.input.MouseMove(at);
      if (step.kind == Step::Up) ui.input.MouseUp(at);
      // A frame after each event makes the canvas see the steps one at a time, including the
      // moment the pointer is off the button.
      ui.Frame();
    }
    EXPECT_EQ(c.clicks, plays) << c.what;
    EXPECT_FALSE(play->IsPressed()) << c.what;
  }
}

TEST_F(Buttons, ATapBetweenTwoFramesClicksOnceAndTheButtonShowsItsPressedSpriteWhileHeld) {
  // Both events arrive before any frame. Looking only at whether the mouse is down when the frame
  // runs would miss this tap.
  ui.input.MouseDown(centre);
  ui.input.MouseUp(centre);
  ui.Frame();
  EXPECT_EQ(1, plays);

  Sprite normal("Normal", nullptr, Vec4(0, 0, 1, 1)), pressed("Pressed", nullptr, Vec4(0, 0, 1, 1));
  Image& image = *play->TargetImage();
  image.SetSprite(&normal);  // set from code (a toggle's picture): it must come back on release
  play->PressedSprite = AssetRef<Sprite>("pressed", &pressed);
  ui.input.MouseDown(centre);
  ui.Frame();
  EXPECT_TRUE(play->IsPressed());
  // The pressed sprite takes the place of the one set from code without losing it; the release
  // below brings that one back.
  EXPECT_EQ(&pressed, image.ActiveSprite());
  ui.input.MouseUp(centre);
  ui.Frame();
  EXPECT_EQ(&normal, image.ActiveSprite());
  // The tap at the start of the test is the first of the two.
  EXPECT_EQ(2, plays);
}

TEST_F(Buttons, InactiveAndNonInteractableButtonsTakeNothing) {
  play->Interactable = false;
  ui.input.MouseDown(centre);
  ui.Frame();
  EXPECT_FALSE(play->IsPressed());
  ui.input.MouseUp(centre);
  ui.Frame();

  play->Interactable = true;
  play->GetNode().SetActive(false);
  ui.Frame();
  ui.input.MouseDown(centre);
  ui.input.MouseUp(centre);
  ui.Frame();

  // Going away while held gives the press up, even if it comes back before the release.
  play->GetNode().SetActive(true);
  ui.Frame();
  ui.input.MouseDown(centre);
  ui.Frame();
  // Stepping a frame while the node is off lets the button drop its press. The release after it
  // comes back then has no press to complete.
  play->GetNode().SetActive(false);
  ui.Frame();
  play->GetNode().SetActive(true);
  ui.Frame();
  ui.input.MouseUp(centre);
  ui.Frame();
  // Covers all three attempts: not interactable, inactive, and switched off while held.
  EXPECT_EQ(0, plays);
}

TEST_F(Buttons, TheTopmostHitWinsAndBlockersStopPressesUnlessTheyAreNotTargets) {
  // A later sibling over the play button takes the press.
  Button& over = AddButton("Over", {{0.5f, 0.5f}, {0.5f, 0.5f}, {200, 200}}, "Test.Other");
  // The new button needs a frame to be laid out before it can be hit.
  ui.Frame();
  ui.input.MouseDown(centre);
  ui.input.MouseUp(centre);
  ui.Frame();
  EXPECT_EQ(0, plays);
  EXPECT_EQ(1, others);

  // One that cannot be used lets the press through to what lies under it.
  over.Interactable = false;
  ui.input.MouseDown(centre);
  ui.input.MouseUp(centre);
  ui.Frame();
  EXPECT_EQ(1, plays);

  // A plain image on top (a panel's background) blocks; one that is no raycast target does not.
  over.GetNode().SetActive(false);
  // Stretched over the whole canvas and added last, it lies above both buttons.
  Image& curtain = ui.AddImage("Curtain", {{0, 0}, {1, 1}, {0, 0}});
  ui.Frame();
  ui.input.MouseDown(centre);
  ui.input.MouseUp(centre);
  ui.Frame();
  EXPECT_EQ(1, plays);
  // Pressed without a frame in between, so the flag has to be read when the press is handled.
  curtain.RaycastTarget = false;
  ui.input.MouseDown(centre);
  ui.input.MouseUp(centre);
  ui.Frame();
  EXPECT_EQ(2, plays);

  // A child drawn over its button (its label) counts as the button.
  curtain.GetNode().SetActive(false);
  // The label has no Button of its own, so a hit on it has to be passed up to the parent that has
  // one.
  ui.AddImage("Label", {{0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}}, &play->GetNode());
  ui.Frame();
  ui.input.MouseDown(centre);
  ui.input.MouseUp(centre);
  ui.Frame();
  EXPECT_EQ(3, plays);
}

TEST_F(Buttons, AClickCallsEveryOperationInOrder) {
  std::vector<int> calls;
  ui.world.GetOperations().Register("Test.First", *ui.canvas, [&] { calls.push_back(1); });
  ui.world.GetOperations().Register("Test.Second", *ui.canvas, [&] { calls.push_back(2); });
  // Takes the place of Test.Play, so the fixture's counter stays out of this test.
  play->OnClick = {"Test.First", "Test.Second"};
  ui.input.MouseDown(centre);
  ui.input.MouseUp(centre);
  ui.Frame();
  EXPECT_EQ((std::vector<int>{1, 2}), calls);
}

TEST_F(Buttons, APressInTheFrameAClickClosesTheCanvasLeavesNoButtonHeld) {
  struct Case {
    const char* what;
    void (*close)(Canvas&);
    void (*open)(Canvas&);
  } cases[] = {
      {"the canvas disabled", [](Canvas& c) { c.SetEnabled(false); }, [](Canvas& c) { c.SetEnabled(true); }},
      {"the canvas node switched off", [](Canvas& c) { c.GetNode().SetActive(false); },
       [](Canvas& c) { c.GetNode().SetActive(true); }},
  };
  // Captured by reference, so the one registered operation runs whichever way of closing the loop
  // has chosen. It has to be set before the click.
  void (*close)(Canvas&) = nullptr;
  ui.world.GetOperations().Register("Test.Close", *ui.canvas, [&] { close(*ui.canvas); });
  play->OnClick = {"Test.Close"};
  for (const Case& c : cases) {
    close = c.close;
    ui.input.MouseDown(centre);
    ui.Frame();
    ui.input.MouseUp(centre);        // clicks, closing the canvas...
    ui.input.FingerDown(1, centre);  // ...as another finger lands on the button
    ui.Frame();
    EXPECT_FALSE(play->IsPressed()) << c.what;
    c.open(*ui.canvas);
    ui.Frame();
    // Asked again once the canvas is open, as a press kept from before the closing could show up
    // only then.
    EXPECT_FALSE(play->IsPressed()) << c.what;
    // Lifts the finger so that the next case starts with nothing touching the screen.
    ui.input.FingerUp(1, centre);
    ui.Frame();
  }
}
