#pragma once
// The track template as text: a node with the CurveSpline centreline and the Track component's
// layout record, indented by two spaces, one point or one record per line so that a change to a
// piece shows as a readable diff. Points carry three decimals, distances two.

#include <string>

#include "trackgen/PiecePlan.h"
#include "trackgen/TrackLayout.h"

namespace trackgen {

std::string WriteTemplate(const TrackPlan& plan, const Layout& layout);

}  // namespace trackgen
