#pragma once
// Shader sources, written once for GLSL ES 3.00 and desktop GLSL 3.30: only the first line
// differs, and the renderer adds it.

#include <string>

#include "render/Material.h"

namespace qw::GlShaders {

// The version line (and precision) for the context in use.
const char* Header(bool es);
// Vertex and fragment source of a material shader kind (ShaderKind::Count gives the fallback:
// unlit magenta, for shaders nobody knows).
std::string Vertex(ShaderKind kind);
std::string Fragment(ShaderKind kind);
// The sky gradient of cameras that clear to the sky: a grid of quads at the far plane, coloured
// per vertex, drawn after the opaque pass so that covered pixels fail the depth test.
const char* SkyVertex();
const char* SkyFragment();
// Vertices of the sky's grid (drawn as triangles, no vertex data).
int SkyVertexCount();

}  // namespace qw::GlShaders
