/*
 * Keeps lights registered with their world's render scene while enabled, and copies an
 * environment's values into that scene's settings.
 */
#include "render/Light.h"

#include "render/RenderScene.h"
#include "scene/World.h"

namespace qw {

void Light::OnEnable() { RenderScene::Of(GetWorld()).Add(*this); }
void Light::OnDisable() { RenderScene::Of(GetWorld()).Remove(*this); }

void Environment::OnEnable() {
  // Copied once: a field changed later does not reach the settings until the next enable.
  RenderSettings& settings = RenderScene::Of(GetWorld()).Settings();
  settings.AmbientLight = AmbientLight;
  settings.SkyTop = SkyTop;
  settings.SkyHorizon = SkyHorizon;
  settings.FogColor = FogColor;
  settings.FogStart = FogStart;
  settings.FogEnd = FogEnd;
}

}  // namespace qw
