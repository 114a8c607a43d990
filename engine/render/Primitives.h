#pragma once
// Built-in shapes. Each fills a mesh with positions, normals, UVs and white vertex colours (so
// vertex colour x material colour is just the material's), one sub-mesh, and its bounds. They fit
// the unit box [-0.5, 0.5]^3 around the origin, and a node's scale shapes them; the torus is the
// exception: it lies in the xz-plane with its tube centred on a ring of radius 0.5.
//
// Front faces run clockwise seen from outside, and the stored normals point outward.
// Segment counts are clamped to kMinSegments..kMaxSegments. The name of the mesh is left alone.

#include <span>
#include <string_view>

#include "render/Mesh.h"

namespace qw::Primitives {

inline constexpr int kMinSegments = 3;
inline constexpr int kMaxSegments = 256;
inline constexpr int kSegments = 24;      // around the axis (cylinder, cone, sphere, torus ring)
inline constexpr int kRings = 16;         // from pole to pole (sphere)
inline constexpr int kTubeSegments = 12;  // around the tube (torus)
inline constexpr float kTubeRadius = 0.1f;
inline constexpr float kRingRadius = 0.5f;  // the torus tube's centre line

// 24 vertices, flat faces, UVs 0..1 on each face.
void Box(Mesh& mesh);
// A ramp over the unit footprint: height 0 at z = -0.5 rising to the top at z = +0.5, with a
// vertical back face there; something driving along +z climbs it. Flat faces.
void Wedge(Mesh& mesh);
// Axis y, radius 0.5; smooth sides, flat caps.
void Cylinder(Mesh& mesh, int segments = kSegments);
// Base of radius 0.5 at y = -0.5 (capped), apex at y = +0.5; smooth sides.
void Cone(Mesh& mesh, int segments = kSegments);
// Radius 0.5, smooth; segments around y, rings from pole to pole.
void Sphere(Mesh& mesh, int segments = kSegments, int rings = kRings);
// Ring of radius 0.5 in the xz-plane; tubeRadius above 0.5 is clamped, one not above 0 gives the default.
void Torus(Mesh& mesh, float tubeRadius = kTubeRadius, int segments = kSegments, int tubeSegments = kTubeSegments);
// 1 x 1 in the xy-plane, facing -z (towards a camera looking along +z); UV (0, 0) bottom-left.
void Quad(Mesh& mesh);

// The parameters of every shape, for making one by name.
struct Options {
  int segments = kSegments;
  int rings = kRings;
  int tubeSegments = kTubeSegments;
  float tubeRadius = kTubeRadius;
};

// "Box", "Wedge", "Cylinder", "Cone", "Sphere", "Torus", "Quad".
std::span<const std::string_view> Names();
// Fills mesh with the named shape; false (mesh untouched) for a name that is not one of Names().
bool ByName(std::string_view name, Mesh& mesh, const Options& options = {});

}  // namespace qw::Primitives
