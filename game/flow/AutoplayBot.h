#pragma once
// A player that plays by itself (`--autoplay`), as a decent player would: it taps play on the home
// panel, holds the screen on straights and in widened curves, lets go before a bend that would
// throw the boat out at top speed and before a duck it would meet, holds in the air only while a
// flip can come round before landing, and taps the panels' buttons to go on after a level is
// complete, after a game over and past an advert.
//
// It touches the game only as a finger does: presses and releases at screen points fed to the
// world's Input during its Update (so they reach the game from the next frame, and a recorder of
// the input records them), with the buttons found on screen through the gui. It reads the game's
// state (the track ahead, the boat's speed and place, the ducks, the open panel) and never calls
// anything that changes it.
//
// With a MistakeRate above 0 it is sloppy: at each call it has to make (letting go for a bend or
// a duck, letting go in the air) it gets it wrong with that chance and keeps holding for
// MistakeTime, so some runs fly off a bend or hit a duck. Its chances come from a generator of its
// own seeded from the world's random, so a seeded run repeats.

#include <array>
#include <string>

#include "GameEnums.h"
#include "core/Math.h"
#include "core/Random.h"
#include "scene/Component.h"
#include "scene/Object.h"

namespace qw {

class DuckEnemy;
class FlipJumpPlayerAction;
class HumanPlayer;
class Input;
class InterstitialAd;
class Level;
class Main;

class AutoplayBot : public Component {
  QW_COMPONENT(AutoplayBot)

 public:
  // Where the driving finger rests, as fractions of the screen's width and height from the bottom-left.
  Vec2 DrivePoint{0.5f, 0.3f};
  // Seconds of real time a panel (or an advert) shows before the bot taps it: about as long as a
  // player takes to read the result, so the numbers have counted up.
  float TapDelay = 1.5f;
  // Seconds of holding the bot looks ahead for a bend that would throw the boat out at top speed.
  float ReactionTime = 0.25f;
  // Seconds of a jump kept spare after the last flip it starts.
  float FlipMargin = 0.1f;
  // Seconds ahead the bot looks for ducks, and how close (along, across the flume) the boat's middle
  // may come to a duck's edge before it counts as meeting it: half the boat's length and width and a margin.
  float DuckLookAhead = 4.0f;
  Vec2 DuckClearance{0.7f, 0.32f};
  // The chance of getting a call wrong (0: never), and how long a wrong call keeps the finger down.
  float MistakeRate = 0.0f;
  float MistakeTime = 1.0f;
  // The operations of the buttons it taps: play on the home panel, continue after a level, home after a game over.
  std::string PlayOperation = "Main.PlayGame";
  std::string ContinueOperation = "Game.PlayNextLevel";
  std::string HomeOperation = "Main.ShowHomScreen";

  static constexpr float kMostLookAhead = 10.0f;

  void VisitFields(FieldVisitor& v) override;
  void CheckFields() const override;

  // ---- what it did, for tests and tools ----
  int Taps() const { return m_taps; }
  int Mistakes() const { return m_mistakes; }
  bool Holding() const { return m_holding; }

  void Awake() override;
  void Update() override;
  void OnDisable() override;

 private:
  // One step of the boat as the bot expects it to go.
  struct Sample {
    float dist = 0;
    float lateral = 0;
  };
  static constexpr int kMostSamples = 320;  // kMostLookAhead at the step below
  static constexpr float kStep = 1.0f / 30.0f;

  Input* FindInput() const;
  void SetHeld(Input& input, bool held);
  // Taps the button calling the operation once the panel has shown for TapDelay; true when it tapped.
  bool TapButton(Input& input, const std::string& operation);
  void Tap(Input& input, Vec2 at);
  Vec2 DriveAt() const;
  void Drive(Input& input, Main& main);
  bool HoldOnWater(HumanPlayer& user, const Level& level);
  bool HoldInTheAir(const FlipJumpPlayerAction& jump);
  // A call to let go: false keeps holding. A sloppy bot may get a fresh call wrong.
  bool Decide(bool letGo);
  // Steps the boat `count` times from where it is, held for the first `heldSteps`, into m_path;
  // true when a held step at top speed would leave it beyond the band on a plain stretch.
  bool Predict(const HumanPlayer& user, const Level& level, int count, int heldSteps);
  // As Predict, let go for the first `releasedSteps` and held after.
  void PredictReleased(const HumanPlayer& user, const Level& level, int count, int releasedSteps);
  template <class Held>
  bool Simulate(const HumanPlayer& user, const Level& level, int count, const Held& isHeld);
  // The duck the path in m_path meets first, or nullptr; a path that ends still behind `mustPass`
  // (when given) counts as meeting it.
  const DuckEnemy* DuckMeeting(const Level& level, int count, const DuckEnemy* mustPass) const;

  Random m_random;
  Ref<Main> m_main;
  Ref<InterstitialAd> m_ad;
  bool m_holding = false;
  bool m_tapUp = false;  // a tap's finger is down: it lifts at the next step
  Vec2 m_tapAt{0.0f};
  PanelType m_panel = PanelType::None;
  float m_panelTime = 0;
  bool m_adShowing = false;
  bool m_lettingGo = false;
  bool m_flipLogged = false;  // this jump's flip is in the log
  float m_mistakeLeft = 0;
  int m_taps = 0;
  int m_mistakes = 0;
  std::array<Sample, kMostSamples> m_path{};
};

}  // namespace qw
