#pragma once

namespace qw {

class ComponentRegistry;

// Registers CurveSpline and BezierSpline, so templates can name them.
void RegisterSplineComponents(ComponentRegistry& registry);

}  // namespace qw
