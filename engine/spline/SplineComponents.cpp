/*
 * Hands both spline component types to the caller's registry, which needs only the
 * forward-declared type.
 */
#include "spline/SplineComponents.h"

#include "scene/ComponentRegistry.h"
#include "spline/BezierSpline.h"
#include "spline/CurveSpline.h"

namespace qw {

void RegisterSplineComponents(ComponentRegistry& registry) {
  registry.Register<CurveSpline>();
  registry.Register<BezierSpline>();
}

}  // namespace qw
