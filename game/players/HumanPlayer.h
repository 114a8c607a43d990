#pragma once
// The user's racer. Its one control is a finger held on the screen: held, the boat speeds up to its
// top speed; let go, it slows down. The flume steers it, and every bend pushes it towards the
// outside in proportion to speed and sharpness. It is the racer that collects coins, reports the
// finish and plays the motor sound.

#include "players/Player.h"

namespace qw {

class AudioSource;
struct Contact;

class HumanPlayer : public Player {
  QW_COMPONENT(HumanPlayer)

 public:
  static constexpr float OffTrackTime = 0.33f;

  const Vec3& LateralNormal() const { return m_lateralNormal; }
  float LateralAbs() const { return m_lateralAbs; }
  void SetLateralAbs(float lateral) { m_lateralAbs = lateral; }
  float BoostTime() const { return m_boostTime; }
  float OffTrackTimer() const { return m_offTrackTimer; }
  bool Upgraded() const;
  void SetUpgraded(bool upgraded);

  void OnBoatCollision() override;
  void OnLevelJumpComplete() override;
  float FlipTime() const override { return 0.5f; }
  // A ramp's boost holds back the recovery of the speed factor for a second; an upgrade boost for
  // the settings' BoostTime.
  void Boost(BoostType type, float scale) override;
  void UpgradeBoat(const Node* boatTemplate) override;
  bool ShowPosition() const override;
  void Setup(qw::Game& game, const Node* boatTemplate, const RGBA& color, float startDist, float startLateral) override;
  void UpdateMovement(bool allowInput, bool decellerate) override;
  void UpdateLateralPos() override;
  void SetTrackPosition() override;

  void Update() override;
  void OnContact(const Contact& contact) override;

 private:
  void Step();

  Vec3 m_lateralNormal{0, 0, 0};
  float m_lateralAbs = 0;
  float m_boostTime = 0;
  float m_boostScale = 1;  // the strength asked for; no movement step applies it
  float m_offTrackTimer = 0;
  AudioSource* m_audioSource = nullptr;
};

}  // namespace qw
