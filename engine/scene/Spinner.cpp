/*
 * Turns the node a little each update, scaled by frame time; the right-hand multiplication makes
 * the axis local.
 */
#include "scene/Spinner.h"

#include "core/Time.h"

namespace qw {

void Spinner::Update() {
  Node& node = GetNode();
  node.SetLocalRotation(node.LocalRotation() * Math::AngleAxis(DegreesPerSecond * GetTime().DeltaTime(), Axis));
}

}  // namespace qw
