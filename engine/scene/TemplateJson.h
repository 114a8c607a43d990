#pragma once
// The debug view of a node tree: the same JSON the template loader reads, with every designer value
// written out (defaults included), so designers can see exactly what a template resolves to.
// Nested templates appear expanded; asset references appear as their paths.

#include "scene/Fields.h"

namespace qw {

class Node;

Json TemplateToJson(const Node& root);

}  // namespace qw
