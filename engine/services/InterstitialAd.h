#pragma once
// The game's interstitial: on ShowInterstitial it asks the ads service for an ad, then covers the
// screen with its own card for ShowSeconds of real time, with a bar that shrinks as the time runs
// out. A tap (a press after the frame it opened) closes it early. It never stops the game: time
// runs on as before (a scale of 0 does not hold the card open either); the card only covers the
// screen.
//
// The card is two quads on the "UI" layer seen by a camera of its own: an orthographic Camera on a
// child node made at Awake, drawn after every other camera (high depth, clearing depth only). The
// quads sit in front of that camera wherever the node is; other cameras that draw "UI" see them
// only if they look at that spot. Showing allocates nothing: the meshes, materials and drawables
// are made at Awake and registered while enabled, and only their visibility changes.

#include <cstdint>

#include "core/Math.h"
#include "render/Drawable.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "scene/Component.h"
#include "scene/Object.h"

namespace qw {

class Camera;

class InterstitialAd : public Component {
  QW_COMPONENT(InterstitialAd)

 public:
  float ShowSeconds = 3.0f;
  RGBA CardColor{0.04f, 0.05f, 0.08f, 0.85f};
  RGBA BarColor{1.0f, 0.78f, 0.2f, 1.0f};

  void VisitFields(FieldVisitor& v) override;

  // Requests an ad and shows the card; does nothing while the card is already up.
  void ShowInterstitial();
  bool IsShowing() const { return m_showing; }
  // Cards shown since Awake.
  int ShownCount() const { return m_shownCount; }
  // Seconds of real time until the card closes by itself (0 when it is not showing).
  float RemainingSeconds() const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void LateUpdate() override;

 private:
  void Close();
  // Puts both quads in front of the camera at the current screen shape and bar length.
  void Place();

  Ref<Node> m_cameraNode;
  Ref<Camera> m_camera;
  Mesh m_quad{"InterstitialQuad"};
  Material m_cardMaterial{"UI", "InterstitialCard"};
  Material m_barMaterial{"UI", "InterstitialBar"};
  Drawable m_card;
  Drawable m_bar;
  bool m_showing = false;
  double m_closesAt = 0.0;         // real time
  std::int64_t m_openedFrame = 0;  // the press that opened the card does not close it
  int m_shownCount = 0;
};

// Registers InterstitialAd so templates can name it.
class ComponentRegistry;
void RegisterServiceComponents(ComponentRegistry& registry);

}  // namespace qw
