#include "render/Camera.h"

#include <algorithm>
#include <cmath>

#include "core/Log.h"
#include "render/RenderScene.h"
#include "scene/Layers.h"
#include "scene/World.h"

namespace qw {

void Camera::VisitFields(FieldVisitor& v) {
  v("FieldOfView", FieldOfView);
  v("NearClip", NearClip);
  v("FarClip", FarClip);
  v("Orthographic", Orthographic);
  v("OrthographicSize", OrthographicSize);
  v("Clear", Clear);
  v("BackgroundColor", BackgroundColor);
  v("Depth", Depth);
  v("IsMain", IsMain);
  v("Layers", Layers);
}

void Camera::Awake() { RefreshLayers(); }

// The lens as drawn: a view of 1..179 degrees, a near plane in front of the eye and a far plane
// beyond it, a visible orthographic height. Designer values outside those would give a division
// by zero or a mirrored picture; they are kept as written and only the maths uses these.
float Camera::UsedFieldOfView() const { return std::clamp(FieldOfView, 1.0f, 179.0f); }
float Camera::UsedNear() const { return std::max(NearClip, 0.001f); }
float Camera::UsedFar() const { return std::max(FarClip, UsedNear() * 1.001f + 0.001f); }
float Camera::UsedOrthographicSize() const { return std::max(OrthographicSize, 0.0001f); }

void Camera::RefreshLayers() {
  if (Layers.empty()) {
    m_layerMask = ~(1u << Layers::UI);
    return;
  }
  m_layerMask = 0;
  for (const std::string& name : Layers) {
    int layer = Layers::FromName(name);
    if (layer < 0) {
      Log::Error("Camera on \"", GetNode().Path(), "\": no layer named \"", name, "\"");
      continue;
    }
    m_layerMask |= 1u << layer;
  }
}

void Camera::OnEnable() { RenderScene::Of(GetWorld()).Add(*this); }
void Camera::OnDisable() { RenderScene::Of(GetWorld()).Remove(*this); }

int Camera::PixelWidth() const {
  return GetNode().IsLive() ? RenderScene::Of(*GetNode().GetWorld()).ScreenWidth() : 540;
}
int Camera::PixelHeight() const {
  return GetNode().IsLive() ? RenderScene::Of(*GetNode().GetWorld()).ScreenHeight() : 960;
}
float Camera::Aspect() const { return static_cast<float>(PixelWidth()) / static_cast<float>(PixelHeight()); }

Mat4 Camera::ViewMatrix() const {
  const Node& node = GetNode();
  return glm::inverse(Math::TRS(node.Position(), node.Rotation(), Dir::One));
}

Mat4 Camera::ProjectionMatrix() const {
  const float n = UsedNear(), f = UsedFar(), size = UsedOrthographicSize();
  Mat4 p(0.0f);  // glm is column-major: p[column][row]
  if (Orthographic) {
    p[0][0] = 1.0f / (size * Aspect());
    p[1][1] = 1.0f / size;
    p[2][2] = 2.0f / (f - n);
    p[3][2] = -(f + n) / (f - n);
    p[3][3] = 1.0f;
    return p;
  }
  const float t = 1.0f / std::tan(UsedFieldOfView() * Math::kDeg2Rad * 0.5f);
  // Camera space looks along +z; GL's clip space wants depth growing away from the eye with w = z,
  // so +z maps to w > 0 and no mirror is needed in x or y.
  p[0][0] = t / Aspect();
  p[1][1] = t;
  p[2][2] = (f + n) / (f - n);
  p[2][3] = 1.0f;
  p[3][2] = -2.0f * f * n / (f - n);
  return p;
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
  Vec3 v = Math::TransformPoint(ViewMatrix(), world);
  float w = static_cast<float>(PixelWidth()), h = static_cast<float>(PixelHeight());
  float nx, ny;
  if (Orthographic) {
    nx = v.x / (UsedOrthographicSize() * Aspect());
    ny = v.y / UsedOrthographicSize();
  } else {
    const float halfHeight = std::tan(UsedFieldOfView() * Math::kDeg2Rad * 0.5f);
    nx = v.x / (v.z * halfHeight * Aspect());
    ny = v.y / (v.z * halfHeight);
  }
  return {(nx + 1.0f) * 0.5f * w, (ny + 1.0f) * 0.5f * h, v.z};
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
  float w = static_cast<float>(PixelWidth()), h = static_cast<float>(PixelHeight());
  float nx = screen.x / w * 2.0f - 1.0f;
  float ny = screen.y / h * 2.0f - 1.0f;
  Vec3 v;
  if (Orthographic) {
    v = {nx * UsedOrthographicSize() * Aspect(), ny * UsedOrthographicSize(), screen.z};
  } else {
    const float halfHeight = std::tan(UsedFieldOfView() * Math::kDeg2Rad * 0.5f);
    v = {nx * screen.z * halfHeight * Aspect(), ny * screen.z * halfHeight, screen.z};
  }
  const Node& node = GetNode();
  return node.Position() + node.Rotation() * v;
}

}  // namespace qw
