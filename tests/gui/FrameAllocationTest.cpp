// A frame of UI (layout, drawing refresh, a press, animators, images changing) allocates nothing once
// its storage has grown.

#include <gtest/gtest.h>

#include "gui/Animator.h"
#include "gui/Button.h"
#include "gui/GuiSupport.h"
#include "support/AllocationCounter.h"

using namespace qw;
using test::GuiScene;

// Runs whole UI frames and compares the allocation count from before and after them, expecting no
// difference. One test warms a busy scene up with forty frames and counts over forty more; the
// other counts over the very frame in which hidden images are first drawn. Building nodes, sprites
// and names allocates, so all of that has to be finished before the count is first read. Each test
// also checks that its frames did real work, since an idle frame would pass too.
TEST(GuiFrames, SteadyFramesAllocateNothing) {
  GuiScene ui;
  Texture atlas(64, 64);
  Sprite rounded("Rounded", &atlas, Vec4(0, 0, 64, 64), Vec4(16, 16, 16, 16));
  RectTransform& panel = ui.Add("Panel", {{0, 0}, {1, 1}, {0, 0}});
  panel.UseSafeArea = true;
  panel.GetNode().AddComponent<CanvasGroup>();
  Image& bar = ui.AddImage("Bar", {{0.5f, 1}, {0.5f, 1}, {600, 60}, {0, -100}}, &panel.GetNode());
  bar.SetSprite(&rounded);
  bar.Type = ImageType::Filled;
  Image& back = ui.AddImage("Button", {{0.5f, 0}, {0.5f, 0}, {500, 150}, {0, 200}}, &panel.GetNode());
  back.SetSprite(&rounded);
  back.Type = ImageType::Sliced;
  Button& button = back.GetNode().AddComponent<Button>();
  button.OnClick = {"Test.Play"};
  int plays = 0;
  ui.world.GetOperations().Register("Test.Play", *ui.canvas, [&] { ++plays; });
  RectTransform& label = ui.Add("Label", {{0, 0}, {0, 0}, {80, 40}}, &panel.GetNode());
  label.GetNode().AddComponent<Image>();
  for (int i = 0; i < 20; ++i)
    ui.AddImage("Dot" + std::to_string(i), {{0.5f, 0.5f}, {0.5f, 0.5f}, {10, 10}}, &panel.GetNode());

  auto pulse = Node::NewTemplate("Hand");
  pulse->AddComponent<RectTransform>();
  pulse->AddComponent<Image>();
  auto& animator = pulse->AddComponent<Animator>();
  AnimatorTrack track;
  track.Curve.Keys = {{0, 1, 0, 0}, {0.5f, 1.2f, 0, 0}, {1, 1, 0, 0}};  // already in time order
  AnimatorPose faded;
  faded.Alpha = 0.2f;
  faded.HasAlpha = true;
  animator.States = {{"Pulse", {}, {track}, true}, {"Faded", {faded}, {}, true}};
  animator.Transitions = {{"Pulse", "Faded", "Fade", 0.1f, 0}, {"Faded", "Pulse", "", 0.1f, 0.2f}};
  Animator& live = *ui.world.Adopt(std::move(pulse), &panel.GetNode()).GetComponent<Animator>();

  ui.Frame();
  // Worked out once, after a first frame has laid the button out; the button does not move later.
  const Vec2 press = ui.ScreenCentre(*back.GetRectTransform());
  auto frame = [&](int i) {
    // A different fill every frame, from 0 to 0.9 and round again, so the bar's mesh has to be
    // rebuilt each time.
    bar.FillAmount = static_cast<float>(i % 10) / 10.0f;
    label.SetWorldPosition(ui.canvas->ScreenToWorldPoint({100.0f + static_cast<float>(i), 300.0f}));
    // Down on frames 0, 4, 8 and up on 2, 6, 10: one click in every four frames.
    if (i % 4 == 0) ui.input.MouseDown(press);
    if (i % 4 == 2) ui.input.MouseUp(press);
    if (i % 10 == 0) live.SetTrigger("Fade");
    ui.Frame();
  };
  // Lets the storage grow to what these frames need. The counted loop repeats the same values of
  // i, and the last press is released at frame 38, so both loops start with the button up.
  for (int i = 0; i < 40; ++i) frame(i);
  const int playsBefore = plays;
  const std::int64_t before = AllocationCount();
  for (int i = 0; i < 40; ++i) frame(i);
  EXPECT_EQ(0, AllocationCount() - before);
  // Forty frames at one click in four make ten.
  EXPECT_EQ(playsBefore + 10, plays) << "the frames did press the button";
}

// A panel opening for the first time (its images never drawn before, a sliced one the largest an
// image gets) allocates nothing: a graphic makes room for its mesh as it wakes.
TEST(GuiFrames, AnImageDrawnForTheFirstTimeAllocatesNothing) {
  GuiScene ui;
  Texture atlas(64, 64);
  Sprite rounded("Rounded", &atlas, Vec4(0, 0, 64, 64), Vec4(16, 16, 16, 16));
  RectTransform& panel = ui.Add("Panel", {{0, 0}, {1, 1}, {0, 0}});
  const ImageType types[] = {ImageType::Simple, ImageType::Sliced, ImageType::Filled};
  for (ImageType type : types) {
    Image& image = ui.AddImage("Image", {{0.5f, 0.5f}, {0.5f, 0.5f}, {300, 120}}, &panel.GetNode());
    image.SetSprite(&rounded);
    image.Type = type;
    image.FillAmount = 0.6f;
  }
  // Switched off before any frame is stepped, so the images have woken but have no drawn mesh yet.
  panel.GetNode().SetActive(false);
  ui.Frame();  // the canvas's own lists, made once

  const std::int64_t before = AllocationCount();
  // Inside the counted stretch on purpose: switching the panel on must not allocate either.
  panel.GetNode().SetActive(true);
  ui.Frame();
  EXPECT_EQ(0, AllocationCount() - before);
  // Without this the test would also pass if the panel had stayed hidden.
  for (std::size_t i = 0; i < panel.GetNode().ChildCount(); ++i) {
    const Image* image = panel.GetNode().Child(i)->GetComponent<Image>();
    EXPECT_GT(image->GetMesh().VertexCount(), 0) << "drawn";
  }
}
