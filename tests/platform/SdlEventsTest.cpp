// Events pushed into SDL come back through the real window's event loop (every video driver
// delivers them), so the translation to input and app notifications runs for real.

#include <SDL.h>

#include <gtest/gtest.h>

#include "input/Input.h"
#include "platform/RenderSupport.h"

using namespace qw;

namespace {

void Push(SDL_Event e) { ASSERT_EQ(1, SDL_PushEvent(&e)) << SDL_GetError(); }

SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

SDL_Event WindowEvent(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}

}  // namespace

TEST(SdlEvents, FingersAndTheSpaceBarHoldTheScreenWithPositionsFromTheBottomLeft) {
  std::unique_ptr<Platform> platform = test::OpenTestWindow();
  ASSERT_NE(nullptr, platform);
  World world;
  Input input;
  world.AddSystem(input);
  PlatformEvents events;
  auto frame = [&] {
    platform->Poll(input, events);
    world.Step(0.016f);
  };

  Push(Finger(SDL_FINGERDOWN, 3, 0.25f, 0.25f));
  frame();
  EXPECT_TRUE(input.IsScreenHeld());
  EXPECT_TRUE(input.WasPressedThisFrame());
  // A quarter across and a quarter down from the top is three quarters up from the bottom.
  EXPECT_FLOAT_EQ(0.25f * static_cast<float>(platform->Width()), input.PressPosition().x);
  EXPECT_FLOAT_EQ(0.75f * static_cast<float>(platform->Height()), input.PressPosition().y);

  Push(Finger(SDL_FINGERUP, 3, 0.25f, 0.25f));
  frame();
  EXPECT_FALSE(input.IsScreenHeld());
  EXPECT_TRUE(input.WasReleasedThisFrame());

  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_SPACE;
  Push(key);
  frame();
  EXPECT_TRUE(input.IsScreenHeld()) << "space holds on desktop";
  key.type = SDL_KEYUP;
  Push(key);
  frame();
  EXPECT_FALSE(input.IsScreenHeld());
}

TEST(SdlEvents, FocusLossPausesAndReleasesTheFingerAndCloseAsksToQuit) {
  std::unique_ptr<Platform> platform = test::OpenTestWindow();
  ASSERT_NE(nullptr, platform);
  World world;
  Input input;
  world.AddSystem(input);

  Push(Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f));
  PlatformEvents first;
  platform->Poll(input, first);
  EXPECT_FALSE(first.pauseChanged);

  Push(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
  Push(WindowEvent(SDL_WINDOWEVENT_MINIMIZED));  // a second "away" changes nothing more
  PlatformEvents away;
  platform->Poll(input, away);
  world.Step(0.016f);
  EXPECT_TRUE(away.pauseChanged);
  EXPECT_TRUE(away.paused);
  EXPECT_FALSE(input.IsScreenHeld()) << "a finger lifted while away must not stay held";

  Push(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
  PlatformEvents back;
  platform->Poll(input, back);
  EXPECT_TRUE(back.pauseChanged);
  EXPECT_FALSE(back.paused);

  // Away and back again before the next frame: nothing to tell the game.
  Push(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
  Push(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
  PlatformEvents blink;
  platform->Poll(input, blink);
  EXPECT_FALSE(blink.pauseChanged);

  Push(WindowEvent(SDL_WINDOWEVENT_CLOSE));
  PlatformEvents closing;
  platform->Poll(input, closing);
  EXPECT_TRUE(closing.quit);
}
