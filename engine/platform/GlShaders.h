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
// The sky gradient drawn behind everything by cameras that clear to the sky.
const char* SkyVertex();
const char* SkyFragment();

}  // namespace qw::GlShaders
