// Foam on the water behind the boats of a real race: laid from the track's pool while they drive,
// behind each of them, and gone once they stop.

#include <gtest/gtest.h>

#include <cmath>

#include "RaceSceneSupport.h"
#include "flow/GameSettings.h"
#include "flow/ObjectPool.h"
#include "level/Level.h"
#include "presentation/BoatWake.h"
#include "presentation/Extensions.h"
#include "track/Track.h"
#include "track/TrackDecal.h"

using namespace qw;

namespace {

struct Wakes : test::RaceScene {
  std::vector<WakeTrackDecal*> Laid(Track& track) {
    std::vector<WakeTrackDecal*> out;
    for (const Ref<Node>& node : track.DecalPool()->ActiveObjects)
      if (Node* wake = Extensions::FindIncludingInactive(node.Get(), "Wake"); wake && wake->ActiveSelf())
        out.push_back(wake->GetComponent<WakeTrackDecal>());
    return out;
  }
};

}  // namespace

TEST_F(Wakes, MovingBoatsLeaveWakesBehindThemAndStandingOnesNone) {
  Race(0);
  Track& track = *TheGame().Level()->Track();
  EXPECT_TRUE(Laid(track).empty()) << "boats standing at the line for the countdown leave none";
  Hold(true);
  Frames(120);
  const std::vector<WakeTrackDecal*> wakes = Laid(track);
  ASSERT_FALSE(wakes.empty());
  EXPECT_LE(static_cast<int>(wakes.size()) + 2, GameSettings::Instance(app->GetWorld()).MaxTrackDecals);
  const float halfWater = track.TrackData.WaterWidth * 0.5f;
  std::vector<qw::Player*> racers = TheGame().OrderedPlayers();
  // Each wake lies on water some racer crossed in the last second, where that racer was.
  for (const WakeTrackDecal* wake : wakes) {
    bool behindSomeone = false;
    for (const qw::Player* racer : racers) {
      const float back = racer->TravelDist - (wake->TrackDist() + wake->Length() * 0.5f);
      const bool along = back > 0 && back < racer->Velocity * 1.0f + 1.0f;
      behindSomeone = behindSomeone || (along && std::abs(wake->TrackLateral()) <= halfWater);
    }
    EXPECT_TRUE(behindSomeone) << "a wake at " << wake->TrackDist();
  }
  // The user's boat, flat out, has one wake starting at its stern.
  const BoatWake& own = *User().GetComponent<BoatWake>();
  bool atStern = false;
  for (const WakeTrackDecal* wake : wakes) {
    const float middle = wake->TrackDist() + wake->Length() * 0.5f;
    atStern = atStern || std::abs(User().TravelDist - own.Behind - middle) < User().Velocity * own.Interval + 0.05f;
  }
  EXPECT_TRUE(atStern);
  // Once every boat is stopped, the last wakes fade out within their second and none follow.
  for (qw::Player* racer : racers) racer->ChangeAction(PlayerActionType::None);
  Frames(70);
  EXPECT_TRUE(Laid(track).empty());
}
