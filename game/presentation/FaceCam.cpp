/*
 * Copies the main camera's rotation in LateUpdate; with no main camera the node keeps its own.
 */
#include "presentation/FaceCam.h"

#include "render/Camera.h"
#include "render/RenderScene.h"
#include "scene/Node.h"

namespace qw {

void FaceCam::LateUpdate() {
  if (const Camera* camera = RenderScene::Of(GetWorld()).MainCamera())
    GetNode().SetRotation(camera->GetNode().Rotation());
}

}  // namespace qw
