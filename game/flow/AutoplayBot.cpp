/*
 * Turns the state of the world into finger events, once per update. Update first finishes a tap
 * begun earlier, then tracks how long the current panel or advert has shown, and either taps or
 * hands over to Drive. Drive asks HoldOnWater or HoldInTheAir, whose answers pass through Decide,
 * where mistakes come in, and SetHeld turns a change into a press or release. HoldOnWater
 * simulates the boat into m_path, which DuckMeeting reads, so each path has to be examined before
 * the next simulation overwrites it.
 */
#include "flow/AutoplayBot.h"

#include <algorithm>
#include <cmath>

#include "core/Log.h"
#include "core/Time.h"
#include "flow/Game.h"
#include "flow/Main.h"
#include "gui/Button.h"
#include "gui/ButtonFinder.h"
#include "input/Input.h"
#include "level/DuckEnemy.h"
#include "level/Level.h"
#include "physics/Collider.h"
#include "players/Boat.h"
#include "players/FlipJumpPlayerAction.h"
#include "players/HumanPlayer.h"
#include "render/RenderScene.h"
#include "scene/World.h"
#include "services/InterstitialAd.h"
#include "track/Track.h"
#include "ui/UIManager.h"

namespace qw {

namespace {

// Finger ids of the bot's own, far from what a touch screen hands out.
constexpr std::int64_t kDriveFinger = 9001;
constexpr std::int64_t kTapFinger = 9002;

// The heading of the flume at a distance, degrees about world up, as a boat's yaw reads it.
float YawAt(const Track& track, float dist) {
  Vec3 dir;
  track.GetPosWithDir(dist, dir);
  // With x before z, a direction along +z reads as 0 degrees and one along +x as 90.
  return std::atan2(dir.x, dir.z) * (180.0f / Math::kPi);
}

// The finite test is needed because NaN compares false with both bounds and would otherwise pass.
void CheckSeconds(std::string_view field, float value, float most) {
  if (!std::isfinite(value) || value < 0 || value > most)
    throw FieldError(std::string(field), "must lie in 0.." + std::to_string(static_cast<int>(most)) + " seconds");
}

}  // namespace

void AutoplayBot::VisitFields(FieldVisitor& v) {
  v("DrivePoint", DrivePoint);
  v("TapDelay", TapDelay);
  v("ReactionTime", ReactionTime);
  v("FlipMargin", FlipMargin);
  v("DuckLookAhead", DuckLookAhead);
  v("DuckClearance", DuckClearance);
  v("MistakeRate", MistakeRate);
  v("MistakeTime", MistakeTime);
  v("PlayOperation", PlayOperation);
  v("ContinueOperation", ContinueOperation);
  v("HomeOperation", HomeOperation);
}

void AutoplayBot::CheckFields() const {
  if (!std::isfinite(DrivePoint.x) || !std::isfinite(DrivePoint.y) || DrivePoint.x < 0 || DrivePoint.x > 1 ||
      DrivePoint.y < 0 || DrivePoint.y > 1)
    throw FieldError("DrivePoint", "each part must lie in 0..1 (a fraction of the screen)");
  CheckSeconds("TapDelay", TapDelay, kMostLookAhead);
  CheckSeconds("ReactionTime", ReactionTime, kMostLookAhead);
  CheckSeconds("FlipMargin", FlipMargin, kMostLookAhead);
  CheckSeconds("DuckLookAhead", DuckLookAhead, kMostLookAhead);
  CheckSeconds("MistakeTime", MistakeTime, kMostLookAhead);
  if (!std::isfinite(DuckClearance.x) || !std::isfinite(DuckClearance.y) || DuckClearance.x < 0 || DuckClearance.y < 0)
    throw FieldError("DuckClearance", "must be 0 or more each way");
  if (!std::isfinite(MistakeRate) || MistakeRate < 0 || MistakeRate > 1)
    throw FieldError("MistakeRate", "must lie in 0..1 (a chance)");
}

// Draws one number from the world's generator; later rolls use the bot's own and leave the world's
// sequence alone.
void AutoplayBot::Awake() { m_random.SetSeed(GetWorld().GetRandom().NextUInt()); }

// Lifts whichever fingers are still down, as no later update would do it while the bot is
// disabled.
void AutoplayBot::OnDisable() {
  if (Input* input = FindInput()) {
    SetHeld(*input, false);
    if (m_tapUp) input->FingerUp(kTapFinger, m_tapAt);
  }
  m_tapUp = false;
}

Input* AutoplayBot::FindInput() const { return GetWorld().GetService<Input>(); }

// Worked out from the current screen size on each call, so a release may land elsewhere than its
// press if the screen was resized in between.
Vec2 AutoplayBot::DriveAt() const {
  const RenderScene& scene = RenderScene::Of(GetWorld());
  return Vec2(DrivePoint.x * static_cast<float>(scene.ScreenWidth()),
              DrivePoint.y * static_cast<float>(scene.ScreenHeight()));
}

// Acts only on a change, so callers can state the wanted position every frame and the input still
// gets one press and one release per hold.
void AutoplayBot::SetHeld(Input& input, bool held) {
  if (held == m_holding) return;
  m_holding = held;
  if (held)
    input.FingerDown(kDriveFinger, DriveAt());
  else
    input.FingerUp(kDriveFinger, DriveAt());
}

void AutoplayBot::Tap(Input& input, Vec2 at) {
  input.FingerDown(kTapFinger, at);
  m_tapUp = true;
  m_tapAt = at;
  // Restarting the clock makes a second tap on the same panel wait the full TapDelay again, should
  // the first have had no effect.
  m_panelTime = 0;
  ++m_taps;
}

bool AutoplayBot::TapButton(Input& input, const std::string& operation) {
  if (m_panelTime < TapDelay) return false;
  const Button* button = ButtonFinder::ByOperation(GetWorld(), operation);
  const std::optional<Vec2> at = button ? ButtonFinder::TapPoint(*button) : std::nullopt;
  if (!at) return false;  // not there yet (the panel still coming in), or covered
  Tap(input, *at);
  return true;
}

void AutoplayBot::Update() {
  Input* input = FindInput();
  if (!input) return;
  // A tap is a press in one frame and the release in the next, where it went down.
  if (m_tapUp) {
    input->FingerUp(kTapFinger, m_tapAt);
    m_tapUp = false;
    return;
  }
  // Looked up again on each update until found, since these components may appear after the bot
  // does.
  if (!m_main) m_main = GetWorld().FindComponent<Main>();
  if (!m_ad) m_ad = GetWorld().FindComponent<InterstitialAd>();
  Main* main = m_main.Get();
  UIManager* ui = main ? main->UIManager() : nullptr;
  if (!ui || !main->Game()) return;

  // Real time, so the wait before a tap goes on while game time is slowed or stopped.
  const float realDt = GetTime().UnscaledDeltaTime();
  const PanelType panel = ui->ActivePanel();
  const InterstitialAd* ad = m_ad.Get();
  const bool adShowing = ad && ad->IsShowing();
  if (panel != m_panel || adShowing != m_adShowing) {
    // What the bot meets, with the frame, in the log: scripts/screenshots.sh picks its pictures from it.
    if (panel != m_panel && panel != PanelType::None)
      Log::Info("Autoplay: the ", EnumTraits<PanelType>::Names[static_cast<std::size_t>(panel)], " panel at frame ",
                GetTime().FrameCount());
    if (adShowing != m_adShowing)
      Log::Info(adShowing ? "Autoplay: an advert at frame " : "Autoplay: the advert closed at frame ",
                GetTime().FrameCount());
    m_panel = panel;
    m_adShowing = adShowing;
    m_panelTime = 0;
  } else {
    m_panelTime += realDt;
  }

  // The advert's card covers the screen: a tap where no button lies closes it.
  if (adShowing) {
    SetHeld(*input, false);
    const Vec2 at = DriveAt();
    // A button under the drive point blocks this tap, and the test is simply repeated on the next
    // update.
    if (m_panelTime >= TapDelay && !ButtonFinder::ButtonAt(GetWorld(), at)) Tap(*input, at);
    return;
  }
  switch (panel) {
    case PanelType::Home:
      SetHeld(*input, false);
      TapButton(*input, PlayOperation);
      break;
    case PanelType::LevelComplete:
      SetHeld(*input, false);
      TapButton(*input, ContinueOperation);
      break;
    case PanelType::GameOver:
      SetHeld(*input, false);
      TapButton(*input, HomeOperation);
      break;
    case PanelType::Game: Drive(*input, *main); break;
    default: SetHeld(*input, false); break;
  }
}

void AutoplayBot::Drive(Input& input, Main& main) {
  Game& game = *main.Game();
  auto* user = dynamic_cast<HumanPlayer*>(game.Player());
  const Level* level = game.Level();
  if (!user || !level || !level->Track() || !user->Boat() || game.Mode() != GameMode::GamePlay || user->IsDead()) {
    SetHeld(input, false);
    return;
  }
  // Time standing still (the flip hint): nothing moves, so nothing new to decide.
  if (GetTime().DeltaTime() <= 0) return;
  bool hold = false;
  // A flip jump is judged as flight until its first bounce and as water driving after it. During
  // any other jump, or a fall, hold stays false and the finger is lifted.
  const auto* jump = dynamic_cast<const FlipJumpPlayerAction*>(user->CurrentAction());
  if (jump)
    hold = jump->BounceCount() > 0 ? HoldOnWater(*user, *level) : HoldInTheAir(*jump);
  else if (!user->IsJumping() && !user->IsFalling())
    hold = HoldOnWater(*user, *level);
  // Holding in the air before the first bounce is what counts as flipping. The flag then stays set
  // until the jump action is gone, so each jump logs one flip at most.
  const bool flipping = jump && jump->BounceCount() == 0 && hold;
  if (flipping && !m_flipLogged) Log::Info("Autoplay: a flip at frame ", GetTime().FrameCount());
  if (!jump) m_flipLogged = false;
  m_flipLogged = m_flipLogged || flipping;
  SetHeld(input, hold);
}

// The chance is rolled only on the frame where the wish to let go first appears, not on each frame
// it lasts, so the rate does not depend on the frame rate. While a mistake runs, m_lettingGo keeps
// its value, so a wish that outlasts the mistake is not fresh and gets through without a second
// roll.
bool AutoplayBot::Decide(bool letGo) {
  if (m_mistakeLeft > 0) {
    m_mistakeLeft -= GetTime().DeltaTime();
    return false;
  }
  const bool fresh = letGo && !m_lettingGo;
  m_lettingGo = letGo;
  if (fresh && MistakeRate > 0 && m_random.Value() < MistakeRate) {
    ++m_mistakes;
    m_mistakeLeft = MistakeTime;
    return false;
  }
  return letGo;
}

bool AutoplayBot::HoldInTheAir(const FlipJumpPlayerAction& jump) {
  const FlipJumpPlayerActionInitialiser& record = jump.Record();
  // Without a flip time there is no flip to finish, so the wish is to let go for the whole flight.
  if (record.FlipTime <= 0) return !Decide(true);
  // What the screen shows now reaches the boat at the next frame: a new flip started then must be
  // round before the landing.
  const float arc = record.JumpTime * record.JumpScale;
  // With an arc of 1.2 s, progress 0.6 and a frame of 0.02 s, 0.46 s are left. A flip of 0.4 s
  // plus a margin of 0.1 s needs 0.5 s, so the bot lets go.
  const float left = (1.0f - jump.JumpProgress()) * arc - GetTime().DeltaTime();
  return !Decide(left < record.FlipTime + FlipMargin);
}

bool AutoplayBot::HoldOnWater(HumanPlayer& user, const Level& level) {
  // Rounded up to whole steps and kept within m_path: 0.25 s at 30 steps a second is 7.5, so 8
  // steps.
  const int reaction = std::clamp(static_cast<int>(std::ceil(ReactionTime / kStep)), 1, kMostSamples);
  bool letGo = Predict(user, level, reaction, reaction);
  if (!letGo && level.EnemyPool() && !level.EnemyPool()->ActiveObjects.empty()) {
    // A duck met holding on: let go when letting go for a while, then holding again, gets the boat
    // past it untouched (its weave elsewhere as the boat comes by). When nothing does, hold on.
    const int count = std::clamp(static_cast<int>(std::ceil(DuckLookAhead / kStep)), 1, kMostSamples);
    // Run again over the longer range for the sake of the path; the bend's answer from the first
    // call stands, so the result is not used.
    Predict(user, level, count, count);
    const DuckEnemy* met = DuckMeeting(level, count, nullptr);
    if (met) {
      // Releases are tried up to three quarters of the range, leaving steps in which to hold
      // again. With 120 steps and a reaction of 8, that means 8, 16 and so on up to 88, stopping
      // at the first that works.
      const int most = std::max(1, count * 3 / 4);
      for (int released = reaction; released <= most && !letGo; released += reaction) {
        PredictReleased(user, level, count, released);
        letGo = !DuckMeeting(level, count, met);
      }
    }
  }
  return !Decide(letGo);
}

void AutoplayBot::PredictReleased(const HumanPlayer& user, const Level& level, int count, int releasedSteps) {
  Simulate(user, level, count, [releasedSteps](int step) { return step >= releasedSteps; });
}

bool AutoplayBot::Predict(const HumanPlayer& user, const Level& level, int count, int heldSteps) {
  return Simulate(user, level, count, [heldSteps](int step) { return step < heldSteps; });
}

// Fills m_path from step 0 and works on copies of the boat's values, so the player is left
// untouched. The count must not exceed kMostSamples, which HoldOnWater ensures by clamping.
template <class Held>
bool AutoplayBot::Simulate(const HumanPlayer& user, const Level& level, int count, const Held& isHeld) {
  const Track& track = *level.Track();
  const Boat& boat = *user.Boat();
  float v = user.Velocity;
  float dist = user.TravelDist;
  float lateral = user.LateralAbs();
  float yaw = YawAt(track, dist);
  bool beyond = false;
  for (int i = 0; i < count; ++i) {
    const bool held = isHeld(i);
    v = held ? std::min(boat.MaxSpeed, v + boat.Acceleration * kStep) : std::max(0.0f, v - boat.Decceleration * kStep);
    const float next = dist + v * user.SpeedScale * kStep;
    const float nextYaw = YawAt(track, next);
    // The bend's push as the boat's lean measures it: the turn over a frame of the reference length.
    float turn = Math::DeltaAngle(nextYaw, yaw) * (Player::kYawReferenceFrame / kStep);
    // Turns below the threshold count as straight and give no sideways push.
    if (std::abs(turn) < user.YawThreshold) turn = 0;
    bool extended = false;
    // Plans against nine tenths of the real limits, so limits of -1 and 1 become -0.9 and 0.9 and
    // some room is left.
    const Vec2 band = level.GetTrackLateralLimits(dist, extended) * 0.9f;
    lateral += v * turn * kStep * (extended ? user.ExtendedLateralSpeedScale : user.LateralSpeedScale);
    lateral = Math::MoveTowards(lateral, 0.0f, v * user.LateralReturnSpeedScale * kStep);
    // Tested before the clamp below, which would pull the boat back inside the band and hide the
    // overshoot. Once set, it stays set for the rest of the run.
    if (held && !extended && v >= boat.MaxSpeed && (lateral < band.x || lateral > band.y)) beyond = true;
    lateral = std::clamp(lateral, band.x, band.y);
    dist = next;
    yaw = nextYaw;
    m_path[static_cast<std::size_t>(i)] = {dist, lateral};
  }
  return beyond;
}

// Moves each duck along the same steps as the stored path and compares them step by step. The path
// must come from a simulation of at least this many steps, or old samples would be read.
const DuckEnemy* AutoplayBot::DuckMeeting(const Level& level, int count, const DuckEnemy* mustPass) const {
  const DuckEnemy* first = nullptr;
  int firstStep = count;
  for (const Ref<Node>& container : level.EnemyPool()->ActiveObjects) {
    const DuckEnemy* duck = container ? container->GetComponentInChildren<DuckEnemy>() : nullptr;
    const Track* track = duck ? duck->Track() : nullptr;
    if (!track) continue;
    const DuckEnemyInitialiser& line = duck->Initialiser();
    // The duck's own size (leaders are larger than ducklings) on top of the boat's clearance.
    const Collider* body = duck->GetComponent<Collider>();
    const float radius = body ? std::max(body->WorldBounds().extents.x, body->WorldBounds().extents.z) : 0.0f;
    // The radius widens both directions: with the default clearance and a radius of 0.3, a meeting
    // is within 1.0 along and 0.62 across.
    const Vec2 clearance = DuckClearance + Vec2(radius);
    float wait = duck->ActiveDelay();
    float life = duck->LifeTime();
    float dist = duck->TravelDist();
    for (int i = 0; i < count; ++i) {
      if (wait > 0) {
        // A step spent waiting still uses up a step of the boat's path, which keeps the two in
        // time.
        wait -= kStep;  // hidden, and nothing to meet
        continue;
      }
      life += kStep;
      dist += line.ForwardSpeed * kStep;
      const Sample& boat = m_path[static_cast<std::size_t>(i)];
      // Only a step earlier than the best so far can replace it, so on a tie the duck listed first
      // is kept.
      if (i < firstStep && std::abs(boat.dist - dist) <= clearance.x &&
          std::abs(boat.lateral - duck->LateralAt(dist, life)) <= clearance.y) {
        first = duck;
        firstStep = i;
        break;
      }
    }
    // A plan that only hangs back behind the duck it has to pass has not dodged it.
    if (duck == mustPass && m_path[static_cast<std::size_t>(count - 1)].dist <= dist + clearance.x && !first)
      first = duck;
  }
  return first;
}

}  // namespace qw
