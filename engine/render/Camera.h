#pragma once
// A camera on a node: it looks along its node's +z with the node's +y up. Perspective (vertical
// field of view) or orthographic (half height). Cameras draw in order of Depth, each clearing as
// asked and drawing the layers it shows.
//
// Screen points are pixels with (0, 0) at the bottom-left of the screen, x right, y up, and z the
// distance in world units in front of the camera (along its forward). WorldToScreenPoint and
// ScreenToWorldPoint are exact inverses for points in front of the camera.

#include <string>
#include <vector>

#include "core/Math.h"
#include "scene/Component.h"

namespace qw {

enum class ClearMode { Sky, Color, DepthOnly, Nothing, Count };
template <>
struct EnumTraits<ClearMode> {
  static constexpr std::array<std::string_view, 4> Names = {"Sky", "Color", "DepthOnly", "Nothing"};
};

class Camera : public Component {
  QW_COMPONENT(Camera)

 public:
  float FieldOfView = 60.0f;  // vertical, degrees
  float NearClip = 0.3f;
  float FarClip = 1000.0f;
  bool Orthographic = false;
  float OrthographicSize = 5.0f;  // half the view's height in world units
  ClearMode Clear = ClearMode::Sky;
  RGBA BackgroundColor{0.2f, 0.3f, 0.4f, 1.0f};  // for ClearMode::Color
  float Depth = 0.0f;                            // lower draws first
  bool IsMain = true;                            // the game's main camera (the UI camera says false)
  std::vector<std::string> Layers;               // layers drawn; empty: every layer but "UI"

  void VisitFields(FieldVisitor& v) override;

  // Aspect of the screen (width / height).
  float Aspect() const;
  int PixelWidth() const;
  int PixelHeight() const;

  Vec3 WorldToScreenPoint(const Vec3& world) const;
  Vec3 ScreenToWorldPoint(const Vec3& screen) const;
  // World to camera space: the camera at the origin looking along +z (left-handed, as the world).
  Mat4 ViewMatrix() const;
  // Camera space to GL clip space (right-handed NDC with depth -1..1; the z flip lives here).
  Mat4 ProjectionMatrix() const;
  // Whether the camera draws nodes of this layer.
  bool DrawsLayer(int layer) const { return layer >= 0 && layer < 32 && ((m_layerMask >> layer) & 1u); }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  // Re-reads Layers after code changed it.
  void RefreshLayers();

 private:
  float UsedFieldOfView() const;
  float UsedNear() const;
  float UsedFar() const;
  float UsedOrthographicSize() const;

  std::uint32_t m_layerMask = ~0u;
};

}  // namespace qw
