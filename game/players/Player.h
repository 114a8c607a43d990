#pragma once
// A racer: one boat racing down the flume of the current level, placed every frame by its distance
// along the centreline and its offset across it. Two kinds derive from it, the user's racer
// (HumanPlayer) and the computer racers (AIPlayer). The boat model (Boat) sits below the
// template's "Character" node and can be exchanged; "Position" anchors the race-position label.
//
// What a racer is doing is its action (PlayerAction): driving, sinking, falling or a jump; a racer
// without one is dead. Each racer owns one action of every kind, made with it, so changing action
// during play makes nothing.

#include <array>
#include <memory>
#include <vector>

#include "GameEnums.h"
#include "core/Math.h"
#include "players/Boat.h"
#include "players/PlayerAction.h"
#include "scene/Component.h"
#include "scene/Object.h"

namespace qw {

class Game;
class Level;
class Node;
class RampProp;

class Player : public Component {
  QW_ABSTRACT_COMPONENT(Player)

 public:
  float TravelDist = 0;  // along the centreline, world units
  int Position = 0;      // race position, 0 for the leader; written by the game after every frame step
  float SpeedScale = 1;  // factor on forward speed; a knock from behind halves it and it drifts back to 1
  float YawMax = 12;     // lean at full lean, degrees
  float YawThreshold = 1;
  float YawSpeed = 2;
  float TargetYaw = 0;  // lean factor, -1..1
  // Yaw change of the last frame step, old minus new, in degrees per frame of kYawReferenceFrame
  // seconds (0 below YawThreshold).
  float RotationDeltaY = 0;
  static constexpr float kYawReferenceFrame = 1.0f / 30.0f;
  float JumpHeight = 3;
  float JumpTime = 2;
  int JumpBounces = 1;
  float DropHeight = 4;
  float DropSpeed = 4;
  float LateralSpeedScale = 0.075f;
  float ExtendedLateralSpeedScale = 0.01f;
  float LateralReturnSpeedScale = 0.02f;
  float Velocity = 0;         // forward speed, units per second
  float LateralVelocity = 0;  // sideways speed of a computer racer

  void VisitFields(FieldVisitor& v) override;

  Player();
  ~Player() override;

  // ---- what every racer does ----
  virtual void OnBoatCollision() = 0;
  virtual void OnLevelJumpComplete() {}
  virtual float FlipTime() const { return 0; }
  virtual void UpgradeBoat(const Node* boatTemplate) { (void)boatTemplate; }
  virtual void Boost(BoostType type, float scale) { (void)type, (void)scale; }
  // Whether the race-position label shows above the boat.
  virtual bool ShowPosition() const;
  // Puts the racer on the flume at startDist and startLateral (a fraction of half the water width),
  // at rest, with its boat of the template in the colour (no template keeps the boat it has).
  virtual void Setup(qw::Game& game, const Node* boatTemplate, const RGBA& color, float startDist, float startLateral);
  virtual void UpdateMovement(bool allowInput, bool decellerate) { (void)allowInput, (void)decellerate; }
  virtual void UpdateLateralPos() {}
  virtual void SetTrackPosition();
  // Settles the boat on the ramp or water under its bow and stern, and launches the jumps.
  virtual void UpdateRampPositioning();

  // Replaces the current action (Enter and Drive drive; None, or a kind outside the list, leaves the
  // racer dead) and shows the speed trail again after a jump, or hides it for one.
  void ChangeAction(PlayerActionType type, const PlayerActionInitialiser* initialiser = nullptr);
  // What the racer is doing: the kind last asked for, Drive for Enter and Upgrade, None while dead.
  PlayerActionType Action() const { return m_actionType; }
  PlayerAction* CurrentAction() const { return m_action; }
  // The racer keeps one copy of each boat template it is given below "Character"; the one in use is
  // active, the others wait switched off. SetBoat makes the copy the first time (set-up) and after
  // that only switches to it and sets it up afresh (colours, size, the hull shown again after a
  // wreck, the trail emptied). PrepareBoat makes a copy ahead, so switching to it during play (the
  // upgrade) makes nothing.
  void SetBoat(const Node* boatTemplate, const RGBA& color);
  void SetBoat(const Node* boatTemplate) { SetBoat(boatTemplate, RGBA(1, 1, 1, 1)); }
  void PrepareBoat(const Node* boatTemplate);
  // A completed flip (flipCount counts the flips of the jump from 1): the hint the first time, and
  // the flip bonus.
  void OnFlipped(int flipCount);
  void OnDeath(bool fell);
  void ShowCrown(bool show);
  void ShowTrail(bool show);
  void ShowBubbles(bool show);
  void ShowSmokePuff(float scale, bool showStars);

  // Where the bow and stern meet a ramp (Prop layer); the stern leaving one launches the jump.
  void OnBoatFrontEnterRamp(RampProp& ramp);
  void OnBoatFrontExitRamp(RampProp& ramp);
  void OnBoatRearEnterRamp(RampProp& ramp);
  void OnBoatRearExitRamp(RampProp& ramp);

  // ---- read by the game, the camera and the panels ----
  qw::Game* Game() const { return m_game; }
  qw::Level* Level() const;
  qw::Boat* Boat() const { return m_boat.Get(); }
  const Vec3& TrackPos() const { return m_trackPos; }
  const Vec3& WorldVelocity() const { return m_worldVelocity; }
  float Height() const { return m_height; }
  void SetHeight(float height) { m_height = height; }
  // Progress of the current jump, 0 at take-off to 1 at landing; 0 when not jumping.
  virtual float JumpProgress() const;
  bool IsDead() const { return m_action == nullptr; }
  bool IsJumping() const;
  bool IsFalling() const;
  bool IsOnRamp() const;
  RampProp* ActiveRamp() const;
  // The boat model's own rotation (flips, sinking, jumps); identity without a boat.
  Quat BoatRotation() const;
  void SetBoatRotation(const Quat& rotation);
  // The racer's width in lateral units: twice its first collider's world extent along z over the
  // level's track width.
  float LateralWidth() const;
  float RampAngle() const { return m_rampAngle; }
  // Velocity over the boat's top speed, 0..1.
  float SpeedNormal() const;
  // The boat's primary colour (without a boat, the colour it was set up with).
  RGBA PrimaryColor() const;
  // Where the race-position label floats: the "Position" node (the racer's own place without one).
  Vec3 PositionTextPos() const;
  float LateralPos() const { return m_lateralPos; }
  float TargetLateral() const { return m_targetLateral; }
  void SetLateral(float lateral) { m_lateralPos = m_targetLateral = lateral; }

  void Awake() override;
  void Update() override;

 protected:
  // The frame step's placement, ramp riding, action and lean; a subclass adds to it.
  void FrameStep();
  // This racer's action of a kind, or nullptr for None and kinds outside the list.
  PlayerAction* ActionFor(PlayerActionType type) const;
  // The kept copy of the template, made (switched off) when there is none yet; nullptr without a
  // "Character" node.
  Node* KeptBoat(const Node& boatTemplate);

  qw::Game* m_game = nullptr;
  Ref<qw::Boat> m_boat;
  RGBA m_color{1, 1, 1, 1};
  PlayerActionType m_actionType = PlayerActionType::None;
  PlayerAction* m_action = nullptr;                        // one of m_actions, or none when dead
  std::array<std::unique_ptr<PlayerAction>, 6> m_actions;  // drive, sink, fall, flip, level and cheat jump
  Ref<RampProp> m_activeRamp;
  Ref<RampProp> m_frontRamp;
  Ref<RampProp> m_rearRamp;
  Vec3 m_lastFrontOffset{0, 0, 0};
  float m_rampAngle = 0;
  Vec3 m_trackPos{0, 0, 0};
  Vec3 m_worldVelocity{0, 0, 0};
  float m_height = 0;
  Vec3 m_trackDir{0, 0, 1};
  Vec3 m_up{0, 1, 0};
  float m_lateralPos = 0;
  float m_targetLateral = 0;
  float m_lateralChangeTime = 0;
  Ref<Node> m_bubbles;
  Ref<Node> m_character;
  Ref<Node> m_positionText;
  struct KeptBoatCopy {
    const Node* source = nullptr;  // the template
    Ref<Node> node;
  };
  std::vector<KeptBoatCopy> m_boats;
};

}  // namespace qw
