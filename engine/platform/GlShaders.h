#pragma once
// Shader sources, written once for GLSL ES 3.00 and desktop GLSL 3.30: only the first line
// differs, and the renderer adds it.

#include <string>

#include "render/Material.h"

namespace qw {

// The forms each shader kind is compiled in. Untextured: the material has no texture, so nothing
// is sampled (a white texture read per pixel cost the software renderer a filtered fetch for
// nothing). Textured: the material's texture times the colours. OutlinedText (the UI shader only):
// textured, and quads whose normal carries a glyph's atlas box and an outline reach (see
// Text.h) draw the glyph's dark edge in one pass, taking the coverage in eight directions.
// Layered: textured, with the material's second texture laid over the main one by its alpha in the
// same pass (the water and its lighter layer: one lit, fogged pass over those pixels instead of two).
enum class ShaderVariant { Untextured, Textured, OutlinedText, Layered, Count };

}  // namespace qw

namespace qw::GlShaders {

// The version line (and precision) for the context in use.
const char* Header(bool es);

// Vertex and fragment source of a material shader kind (ShaderKind::Count gives the fallback:
// unlit magenta, for shaders nobody knows) in one of its variants.
// Instanced: the model matrix and the normal matrix come per instance as vertex attributes
// (aModel0..3 and aNormalMatrix0..2, the columns) instead of uniforms, so one draw places many copies
// of a mesh.
std::string Vertex(ShaderKind kind, ShaderVariant variant, bool instanced = false);
std::string Fragment(ShaderKind kind, ShaderVariant variant);
// The sky gradient of cameras that clear to the sky: a grid of quads at the far plane, coloured
// per vertex, drawn after the opaque pass so that covered pixels fail the depth test. Quads with
// no corner above the horizon are dropped (the clear colour is the horizon's).
const char* SkyVertex();
const char* SkyFragment();
// Vertices of the sky's grid (drawn as triangles, no vertex data).
int SkyVertexCount();
// The line (a, b, c) whose a * x + b * y + c at screen point (x, y) (-1..1 both ways) has the sign
// of the height of the view direction through that point: above the horizon where positive. The
// direction from the near to the far plane is linear in the screen point, up to a positive factor,
// for a perspective camera as for an orthographic one.
Vec3 SkyHorizonLine(const Mat4& inverseViewProjection);
// Whether any of the screen lies above that line (if not, the sky need not be drawn at all).
bool SkyShows(const Vec3& horizonLine);

}  // namespace qw::GlShaders
