/*
 * Runs a timed full-screen card around one flag, m_showing. Awake builds the quads, materials and
 * camera once, and enabling or disabling the component adds them to or takes them from the render
 * scene. ShowInterstitial and Close then only switch visibility and the camera node, while Update
 * decides when to close and LateUpdate fits the quads to the camera. Disabling goes through Close
 * as well, so it also ends a card that is up.
 */
#include "services/InterstitialAd.h"

#include <algorithm>

#include "input/Input.h"
#include "render/Camera.h"
#include "render/Primitives.h"
#include "render/RenderScene.h"
#include "scene/ComponentRegistry.h"
#include "scene/Layers.h"
#include "scene/World.h"
#include "services/Services.h"

namespace qw {

namespace {
constexpr float kCameraDepth = 100.0f;  // after the game's cameras and its UI camera
constexpr float kCardDistance = 1.0f;   // in front of the card camera, between its clip planes
constexpr float kBarHeight = 0.02f;     // of the screen's height
}  // namespace

void InterstitialAd::VisitFields(FieldVisitor& v) {
  v("ShowSeconds", ShowSeconds);
  v("CardColor", CardColor);
  v("BarColor", BarColor);
}

void InterstitialAd::Awake() {
  Primitives::Quad(m_quad);
  for (Material* material : {&m_cardMaterial, &m_barMaterial}) {
    material->Blend = BlendMode::Alpha;
    material->Cull = CullMode::Off;
    material->SetColor(
        RGBA{1.0f, 1.0f, 1.0f, 1.0f});  // the property exists from now on, so setting it later allocates nothing
  }
  // Transparent queues draw in queue order: the bar over the card.
  m_cardMaterial.SetRenderQueue(Material::kTransparentQueue + 100);
  m_barMaterial.SetRenderQueue(Material::kTransparentQueue + 101);
  for (Drawable* drawable : {&m_card, &m_bar}) {
    drawable->mesh = &m_quad;
    drawable->layer = Layers::UI;
    drawable->visible = false;
  }
  m_card.material = &m_cardMaterial;
  m_bar.material = &m_barMaterial;

  Node& cameraNode = GetWorld().CreateNode("InterstitialCamera", &GetNode());
  cameraNode.SetActive(false);  // only while the card shows
  cameraNode.SetLayer(Layers::UI);
  // The node is already inactive, so adding the camera does not enable it.
  Camera& camera = cameraNode.AddComponent<Camera>();
  camera.Orthographic = true;
  camera.OrthographicSize = 1.0f;
  camera.NearClip = 0.1f;
  camera.FarClip = 10.0f;
  camera.Clear = ClearMode::DepthOnly;
  camera.Depth = kCameraDepth;
  camera.IsMain = false;
  camera.Layers = {"UI"};
  camera.RefreshLayers();
  m_cameraNode = cameraNode;
  m_camera = camera;
}

void InterstitialAd::OnEnable() {
  RenderScene& scene = RenderScene::Of(GetWorld());
  scene.Add(m_card);
  scene.Add(m_bar);
}

void InterstitialAd::OnDisable() {
  Close();
  RenderScene& scene = RenderScene::Of(GetWorld());
  scene.Remove(m_card);
  scene.Remove(m_bar);
}

void InterstitialAd::ShowInterstitial() {
  // A second call while showing neither requests another ad nor extends the closing time.
  if (m_showing || !IsActiveAndEnabled()) return;
  Services::Of(GetWorld()).Ads().RequestInterstitial();
  const Time& time = GetTime();
  m_showing = true;
  ++m_shownCount;
  // A negative ShowSeconds counts as 0, which closes the card at the next Update.
  m_closesAt = time.RealTime() + std::max(ShowSeconds, 0.0f);
  m_openedFrame = time.FrameCount();
  m_cardMaterial.SetColor(CardColor);
  m_barMaterial.SetColor(BarColor);
  m_card.visible = true;
  m_bar.visible = true;
  if (Node* cameraNode = m_cameraNode.Get()) cameraNode->SetActive(true);
  // Placed at once, since this frame's LateUpdate may already have passed.
  Place();
}

float InterstitialAd::RemainingSeconds() const {
  if (!m_showing) return 0.0f;
  // Subtracted in double and narrowed afterwards, so a long running time does not cost precision.
  return static_cast<float>(std::max(m_closesAt - GetTime().RealTime(), 0.0));
}

void InterstitialAd::Update() {
  if (!m_showing) return;
  const Time& time = GetTime();
  const bool tapped = Input::Of(GetWorld()).WasPressedThisFrame() && time.FrameCount() != m_openedFrame;
  if (tapped || time.RealTime() >= m_closesAt) Close();
}

void InterstitialAd::LateUpdate() {
  // Runs after every Update, so the quads follow a camera node moved there within the same frame.
  if (m_showing) Place();
}

void InterstitialAd::Close() {
  if (!m_showing) return;
  m_showing = false;
  m_card.visible = false;
  m_bar.visible = false;
  if (Node* cameraNode = m_cameraNode.Get()) cameraNode->SetActive(false);
}

void InterstitialAd::Place() {
  const Camera* camera = m_camera.Get();
  if (!camera) return;
  const Node& eye = camera->GetNode();
  const Vec3 eyePosition = eye.Position();
  const Quat rotation = eye.Rotation();
  // OrthographicSize is half the visible height: a size of 1 with an aspect of 1.5 gives height 2
  // and width 3.
  const float height = 2.0f * camera->OrthographicSize;
  const float width = height * camera->Aspect();
  auto put = [&](Drawable& drawable, const Vec3& centre, const Vec3& size) {
    drawable.model = Math::TRS(eyePosition + rotation * centre, rotation, size);
    drawable.worldBounds = m_quad.GetBounds().Transformed(drawable.model);
  };
  put(m_card, {0.0f, 0.0f, kCardDistance}, {width, height, 1.0f});

  // The test avoids dividing by zero. The clamp covers ShowSeconds changing while the card is up:
  // lowered from 3 to 1 with 2 seconds left, the ratio 2 becomes 1.
  const float left = ShowSeconds > 0.0f ? std::clamp(RemainingSeconds() / ShowSeconds, 0.0f, 1.0f) : 0.0f;
  // The floor keeps the scale above zero, so the model matrix stays invertible.
  const float barWidth = std::max(width * left, 1e-4f);
  const float barHeight = height * kBarHeight;
  // Shifting the centre by half the missing width pins the left edge. With width 3 and a third of
  // the time left, the bar is 1 wide and centred at -1, reaching from -1.5 to -0.5. The slightly
  // shorter distance puts it in front of the card.
  put(m_bar, {-0.5f * (width - barWidth), -0.5f * height + barHeight, kCardDistance * 0.99f},
      {barWidth, barHeight, 1.0f});
}

void RegisterServiceComponents(ComponentRegistry& registry) { registry.Register<InterstitialAd>(); }

}  // namespace qw
