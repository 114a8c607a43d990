#pragma once
// The shipped main scene run headless at 64 frames a second (a frame time exact in binary, so a jump
// of a whole number of seconds ends on a frame), with a real run counted down to the race: the
// user's racer and the computer racers on the first level, standing at their start places.

#include <gtest/gtest.h>

#include <vector>

#include "flow/Game.h"
#include "flow/GameSettings.h"
#include "game/RaceSceneSupport.h"
#include "level/Level.h"
#include "level/RampProp.h"
#include "players/AIPlayer.h"
#include "players/HumanPlayer.h"
#include "scene/World.h"

namespace qw::test {

class RacerScene : public RaceScene {
 protected:
  static constexpr float kStep = 1.0f / 64;
  static constexpr int kPerSecond = 64;

  RacerScene() { frameTime = kStep; }

  void SetUp() override {
    UiScene::SetUp();
    if (HasFatalFailure()) return;
    main->PlayerData().SetShownHoldFlip(true);  // the first flip's hint would stop time
    Race(0);
    if (HasFatalFailure()) return;
    ASSERT_NE(nullptr, dynamic_cast<HumanPlayer*>(TheGame().Player()));
    TheGame().Level()->PickupPool()->Reset();  // no coins on the water: only what a test asks for pays
  }

  AIPlayer* Computer() {
    const std::vector<AIPlayer*> racers = Computers();
    return racers.empty() ? nullptr : racers.front();
  }

  // The ramps of a kind on the current level's props (a prop holds every kind and shows one).
  template <class T>
  std::vector<T*> Ramps() {
    std::vector<T*> found;
    for (const Ref<Node>& prop : TheGame().Level()->PropPool()->ActiveObjects)
      if (T* ramp = prop ? prop->GetComponentInChildren<T>() : nullptr) found.push_back(ramp);
    return found;
  }
  // A ramp's height as a fraction between lowered (0) and raised (1).
  static void SetHeight(RampProp& ramp, float fraction) {
    ramp.SetRampScale(ramp.HeightScaleRange.x + (ramp.HeightScaleRange.y - ramp.HeightScaleRange.x) * fraction);
  }
};

}  // namespace qw::test
