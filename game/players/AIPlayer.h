#pragma once
// A computer racer: it speeds up to a share of its boat's top speed and wanders from lane to lane,
// picking a new one every LateralChangeTime seconds. It takes no input and never flips, sinks or
// falls.

#include "players/Player.h"

namespace qw {

struct Contact;

class AIPlayer : public Player {
  QW_COMPONENT(AIPlayer)

 public:
  float AISpeedScale = 0.9f;    // cruising speed as a share of the boat's top speed
  float LateralChangeTime = 1;  // seconds between two choices of lane

  void VisitFields(FieldVisitor& v) override {
    Player::VisitFields(v);
    v("AISpeedScale", AISpeedScale);
    v("LateralChangeTime", LateralChangeTime);
  }

  void OnBoatCollision() override;
  void Setup(qw::Game& game, const Node* boatTemplate, const RGBA& color, float startDist, float startLateral) override;
  void UpdateMovement(bool allowInput, bool decellerate) override;
  // Racers touching (the user's racer too): both are pushed apart across the flume and the one
  // behind is slowed.
  void OnContact(const Contact& contact) override;
};

}  // namespace qw
