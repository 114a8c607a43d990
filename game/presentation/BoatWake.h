#pragma once
// Foam behind a moving boat: on a racer, it lays a short wake on the water every Interval seconds
// while the boat drives on it, centred on the stern and as long as the stretch the boat crosses in
// that time (a little more, so they join up). Wakes come from the track's decal pool; with the
// pool empty the oldest wake is laid again here.

#include "scene/Component.h"
#include "scene/Object.h"

namespace qw {

class Player;

class BoatWake : public Component {
  QW_COMPONENT(BoatWake)

 public:
  float Interval = 0.2f;   // seconds between wakes
  float Width = 0.25f;     // across the flume when laid; a wake spreads to ten times this
  float Behind = 0.55f;    // from the racer's travel point back to the stern, where a wake begins
  float Overlap = 1.25f;   // a wake's length over the distance the boat covers between two
  float MinLength = 0.3f;  // along the flume, however slowly the boat goes
  float MaxLength = 2.0f;  // and however fast
  float MinSpeed = 0.6f;   // units per second below which the boat leaves no wake
  float Height = 0.004f;   // above the water, over the start and finish lines

  void VisitFields(FieldVisitor& v) override;

  // Whether the racer leaves a wake now: driving, on the water (not on a ramp, in the air or
  // sinking) and fast enough.
  bool IsMakingWake() const;

  void Awake() override;
  void Update() override;

 private:
  Ref<Player> m_player;
  float m_timer = 0;
};

}  // namespace qw
