#pragma once
// The boat model below a racer's "Character" node: its driving numbers (top speed, acceleration,
// deceleration), its two colours on the third and fourth material of its hull, the points the racer
// measures the water under bow and stern from, the speed trail, the leader's spinning crown and the
// larger look of an upgraded boat. A fallen boat is shattered by the scene's fracture service.

#include <vector>

#include "core/Math.h"
#include "scene/Component.h"
#include "scene/Object.h"

namespace qw {

class MeshRenderer;
class TrailRenderer;

class Boat : public Component {
  QW_COMPONENT(Boat)

 public:
  RGBA Color1{0, 0, 0, 0};
  RGBA Color2{0, 0, 0, 0};
  float MaxSpeed = 8;
  float Acceleration = 3;
  float Decceleration = 4;

  void VisitFields(FieldVisitor& v) override {
    v("MaxSpeed", MaxSpeed);
    v("Acceleration", Acceleration);
    v("Decceleration", Decceleration);
  }

  // Colours the hull (third material color1, fourth color2), makes the boat normal-sized, shows the
  // hull again after a wreck and starts the trail afresh. The first call makes the hull's own
  // materials and the trail's one-key width; later ones allocate nothing.
  void Setup(const RGBA& color1, const RGBA& color2);
  bool Enlarged() const { return m_enlarged; }
  // The upgraded look: 25 % larger in every direction and a trail twice as wide.
  void SetEnlarged(bool enlarged);
  void ShowCrown(bool show);
  void ShowTrail(bool show);
  // Shatters the hull ("Model") through the scene's fracture service.
  void Explode();

  Node* Model() const { return m_model.Get(); }
  Node* FrontLift() const { return m_frontLift.Get(); }
  Node* BackLift() const { return m_backLift.Get(); }
  Node* Crown() const { return m_crown.Get(); }
  // The extent along world z of the collider on "Model" (0 without one).
  float Length() const;

  void Awake() override;
  void Update() override;

 private:
  TrailRenderer* Trail() const;

  Ref<Node> m_model;
  Ref<Node> m_frontLift;
  Ref<Node> m_backLift;
  Ref<Node> m_speedTrail;
  Ref<Node> m_crown;
  std::vector<Ref<MeshRenderer>> m_shown;  // the model's renderers drawn as it woke
  bool m_enlarged = false;
  float m_scale = 0;
  float m_trailWidth = 0;
};

}  // namespace qw
