#pragma once
// The scene's directional light: it shines along its node's forward (+z). The renderer uses the
// first enabled one; with none, lit surfaces get the ambient light only.

#include "core/Math.h"
#include "scene/Component.h"

namespace qw {

class Light : public Component {
  QW_COMPONENT(Light)

 public:
  RGBA Color{1.0f, 0.96f, 0.88f, 1.0f};  // warm white
  float Intensity = 1.0f;

  void VisitFields(FieldVisitor& v) override {
    v("Color", Color);
    v("Intensity", Intensity);
  }
  // The direction the light travels, in world space.
  Vec3 Direction() const { return GetNode().Forward(); }

  void OnEnable() override;
  void OnDisable() override;
};

// Sets the scene's global lighting when enabled: the ambient light, the sky gradient and the
// distance fog (none unless FogEnd lies beyond FogStart; the fog colour is the horizon's). One sits
// on each scene's root; levels then ease the ambient light from code.
class Environment : public Component {
  QW_COMPONENT(Environment)

 public:
  RGBA AmbientLight{0.45f, 0.45f, 0.5f, 1.0f};
  RGBA SkyTop{0x8F / 255.0f, 0xD3 / 255.0f, 1.0f, 1.0f};
  RGBA SkyHorizon{0xF2 / 255.0f, 0xFB / 255.0f, 1.0f, 1.0f};
  RGBA FogColor{0xF2 / 255.0f, 0xFB / 255.0f, 1.0f, 1.0f};
  float FogStart = 0.0f;
  float FogEnd = 0.0f;

  void VisitFields(FieldVisitor& v) override {
    v("AmbientLight", AmbientLight);
    v("SkyTop", SkyTop);
    v("SkyHorizon", SkyHorizon);
    v("FogColor", FogColor);
    v("FogStart", FogStart);
    v("FogEnd", FogEnd);
  }
  void OnEnable() override;
};

}  // namespace qw
