#include "platform/GlShaders.h"

#include <cmath>

namespace qw::GlShaders {

const char* Header(bool es) { return es ? "#version 300 es\nprecision highp float;\n" : "#version 330 core\n"; }

namespace {

// What each pixel works out is kept to what changes across a face: the software renderer pays
// for every operation and every interpolated value once per pixel. Lit surfaces are lit per vertex
// (the diffuse light of a flat face is the same at its corners; over a curved one it is blended
// between them), the fog's share is worked out per vertex (the distance changes smoothly over a
// face), and only textured variants carry texture coordinates. An untextured surface's whole
// colour (vertex colour, material colour, light and fog) is known at its corners, so its pixels
// only blend one interpolated colour. Water is lit at its corners too and keeps its highlight per
// pixel, where it moves with the eye.
//
// Particles: each quad comes as four vertices at the particle's centre, with the corner's offset
// (half the size, signed) in normal.xy. The offset is laid along the camera's right and up, so
// every camera sees the quad face on. Other meshes have no such offset (their normals lie along
// z, or are zero) and draw as they are.
const char* kVertex = R"(
#if !defined(TEXTURED) && !defined(WATER)
#define CORNER_COLOUR
#endif
in vec3 aPosition;
in vec3 aNormal;
in vec4 aColor;
in vec2 aUV;
#ifdef INSTANCED
in vec4 aModel0;
in vec4 aModel1;
in vec4 aModel2;
in vec4 aModel3;
in vec3 aNormalMatrix0;
in vec3 aNormalMatrix1;
in vec3 aNormalMatrix2;
#define MODEL mat4(aModel0, aModel1, aModel2, aModel3)
#define NORMAL_MATRIX mat3(aNormalMatrix0, aNormalMatrix1, aNormalMatrix2)
#else
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
#define MODEL uModel
#define NORMAL_MATRIX uNormalMatrix
#endif
uniform mat4 uViewProj;
uniform vec3 uLightDir;    // the direction the light travels
uniform vec3 uLightColor;  // colour x intensity (black when the scene has no light)
uniform vec3 uAmbient;
uniform vec3 uCameraPos;
out vec4 vColor;
#ifdef TEXTURED
uniform vec4 uTexST;  // scale in xy, offset in zw
#ifdef LAYERED
uniform vec4 uTex2ST;  // the second texture's
out vec4 vUV;          // the main texture's coordinates in xy, the second's in zw
#else
out vec2 vUV;
#endif
#endif
#ifdef FOG
// Distance fog: start in x and 1 / (end - start) in y (0 there: no fog).
uniform vec2 uFog;
#ifdef CORNER_COLOUR
uniform vec3 uFogColor;
#else
out float vFog;
#endif
#endif
#ifdef CORNER_COLOUR
uniform vec4 uColor;
#endif
#ifdef WATER
out vec3 vNormal;
out vec3 vToEye;
#endif
#ifdef OUTLINE
flat out vec3 vOutline;
#endif
#ifdef PARTICLES
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
out vec2 vCorner;
#endif
void main() {
  vec4 world = MODEL * vec4(aPosition, 1.0);
#ifdef PARTICLES
  world.xyz += uCameraRight * aNormal.x + uCameraUp * aNormal.y;
  vCorner = sign(aNormal.xy);
#endif
  vColor = aColor;
#if defined(LIT) || defined(WATER)
  // Meshes without normals come out with zero normals: light them fully rather than black.
  vec3 normal = NORMAL_MATRIX * aNormal;
  float len = length(normal);
  vec3 n = len > 1e-5 ? normal / len : -uLightDir;
  vColor.rgb *= uAmbient + uLightColor * max(dot(n, -uLightDir), 0.0);
#endif
#ifdef WATER
  // The highlight moves with the eye across a face, so it stays per pixel; the diffuse light
  // (above) does not: the flume never banks, and a strip's normals differ little from corner to corner.
  vNormal = n;
  vToEye = uCameraPos - world.xyz;
#endif
#ifdef FOG
  float fog = clamp((length(world.xyz - uCameraPos) - uFog.x) * uFog.y, 0.0, 1.0);
#endif
#ifdef CORNER_COLOUR
  // Untextured, the whole colour is known at the corners: the material's colour and the fog are
  // mixed in there, and each pixel only blends its corners' colours.
  vColor *= uColor;
#ifdef FOG
  vColor.rgb = mix(vColor.rgb, uFogColor, fog);
#endif
#elif defined(FOG)
  vFog = fog;
#endif
#ifdef LAYERED
  vUV = vec4(aUV * uTexST.xy + uTexST.zw, aUV * uTex2ST.xy + uTex2ST.zw);
#elif defined(TEXTURED)
  vUV = aUV * uTexST.xy + uTexST.zw;
#endif
#ifdef OUTLINE
  vOutline = aNormal;
#endif
  gl_Position = uViewProj * world;
}
)";

const char* kFragment = R"(
#if !defined(TEXTURED) && !defined(WATER)
#define CORNER_COLOUR
#endif
in vec4 vColor;
uniform vec4 uColor;
#ifdef LAYERED
in vec4 vUV;
uniform sampler2D uTex;
uniform sampler2D uTex2;
#elif defined(TEXTURED)
in vec2 vUV;
uniform sampler2D uTex;
#endif
#if defined(FOG) && !defined(CORNER_COLOUR)
in float vFog;
uniform vec3 uFogColor;
#endif
#ifdef WATER
in vec3 vNormal;
in vec3 vToEye;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
#endif
#ifdef PARTICLES
in vec2 vCorner;
uniform int uSoftDisc;  // no texture given: a soft round spot instead of a square
#endif
#ifdef OUTLINE
// Outline quads: the glyph's box in the atlas (texels; x * 4096 + y of its lower and upper corner)
// in x and y, and the outline's reach in texels in z; 0 in z for the letters and sprites.
flat in vec3 vOutline;
const float kDiagonal = 0.70710678;
const vec2 kDirections[8] = vec2[8](vec2(1.0, 0.0), vec2(kDiagonal, kDiagonal), vec2(0.0, 1.0),
                                    vec2(-kDiagonal, kDiagonal), vec2(-1.0, 0.0), vec2(-kDiagonal, -kDiagonal),
                                    vec2(0.0, -1.0), vec2(kDiagonal, -kDiagonal));
#endif
out vec4 fragColor;
void main() {
#if defined(OUTLINE)
  vec4 c;
  if (vOutline.z > 0.0) {
    // As if the glyph were drawn eight times, moved the reach in eight directions, and blended one
    // over the other: the coverage left uncovered multiplies. Each tap stays inside the glyph's own
    // box, whose clear border reads as nothing, so neighbours in the atlas never show.
    vec2 size = vec2(textureSize(uTex, 0));
    vec2 boxMin = (vec2(floor(vOutline.x / 4096.0), mod(vOutline.x, 4096.0)) + 0.5) / size;
    vec2 boxMax = (vec2(floor(vOutline.y / 4096.0), mod(vOutline.y, 4096.0)) - 0.5) / size;
    vec2 reach = vOutline.z / size;
    // Each copy's alpha is clamped as the blend clamps a drawn one (a colour above 1 makes it more opaque).
    float alpha = vColor.a * uColor.a;
    float uncovered = 1.0;
    for (int i = 0; i < 8; ++i)
      uncovered *= 1.0 - clamp(alpha * texture(uTex, clamp(vUV + kDirections[i] * reach, boxMin, boxMax)).a, 0.0, 1.0);
    c = vec4(vColor.rgb * uColor.rgb, 1.0 - uncovered);
  } else {
    c = vColor * uColor * texture(uTex, vUV);
  }
#elif defined(LAYERED)
  // As the second layer blended over the first by its alpha, each lit and fogged alike: light and
  // fog act on both the same way, so they act once on the mix.
  vec4 c = vColor * uColor * texture(uTex, vUV.xy);
  vec4 over = texture(uTex2, vUV.zw);
  c.rgb = mix(c.rgb, vColor.rgb * over.rgb, vColor.a * over.a);
#elif defined(TEXTURED)
  vec4 c = vColor * uColor * texture(uTex, vUV);
#elif defined(CORNER_COLOUR)
  vec4 c = vColor;
#else
  vec4 c = vColor * uColor;
#endif
#ifdef PARTICLES
  if (uSoftDisc != 0) c.a *= 1.0 - smoothstep(0.5, 1.0, length(vCorner));
#endif
#ifdef WATER
  // The corners' normals are of unit length (the light of a mesh without normals is taken from
  // straight on), and so nearly parallel that their blend needs no renormalising.
  vec3 h = normalize(normalize(vToEye) - uLightDir);
  // The highlight's power 48 by squaring (s^3, then doubled four times): pow is a logarithm and an
  // exponential per pixel on a software renderer.
  float s = max(dot(vNormal, h), 0.0);
  s = s * s * s;
  s *= s;
  s *= s;
  s *= s;
  s *= s;
  c.rgb += uLightColor * s * 0.35;
#endif
#if defined(FOG) && !defined(CORNER_COLOUR)
  c.rgb = mix(c.rgb, uFogColor, vFog);
#endif
#ifdef FALLBACK
  c = vec4(1.0, 0.0, 1.0, 1.0);
#endif
  fragColor = c;
}
)";

const char* Define(ShaderKind kind) {
  switch (kind) {
    // Everything in the world fades into the distance; particles (often added light) and the UI do not.
    case ShaderKind::Lit: return "#define LIT\n#define FOG\n";
    case ShaderKind::Water: return "#define WATER\n#define FOG\n";
    case ShaderKind::Particles: return "#define PARTICLES\n";
    case ShaderKind::Unlit:
    case ShaderKind::VertexColorTransparent:
    case ShaderKind::Decal: return "#define FOG\n";
    case ShaderKind::UI: return "";
    case ShaderKind::Count: break;
  }
  return "#define FALLBACK\n";
}

const char* Define(ShaderVariant variant) {
  switch (variant) {
    case ShaderVariant::Untextured: return "";
    case ShaderVariant::Textured: return "#define TEXTURED\n";
    case ShaderVariant::OutlinedText: return "#define TEXTURED\n#define OUTLINE\n";
    case ShaderVariant::Layered: return "#define TEXTURED\n#define LAYERED\n";
    case ShaderVariant::Count: break;
  }
  return "";
}

}  // namespace

std::string Vertex(ShaderKind kind, ShaderVariant variant, bool instanced) {
  return std::string(Define(kind)) + Define(variant) + (instanced ? "#define INSTANCED\n" : "") + kVertex;
}
std::string Fragment(ShaderKind kind, ShaderVariant variant) {
  return std::string(Define(kind)) + Define(variant) + kFragment;
}

const char* SkyVertex() {
  return R"(
// A grid of kColumns x kRows quads over the screen at the far plane, made from the vertex index
// alone. Each vertex works out its view direction and colour; the pixels only blend the colours.
// Below the horizon the gradient is the horizon colour, which the clear has already left: a quad
// with no corner above it is dropped (its corners moved outside the view), so a camera looking
// down fills only the band of sky it sees.
const int kColumns = 8;
const int kRows = 32;
const int kCornerX[6] = int[6](0, 0, 1, 0, 1, 1);
const int kCornerY[6] = int[6](0, 1, 1, 0, 1, 0);
uniform mat4 uInvViewProj;
// The height of the view direction through screen point p (-1..1), up to a positive factor:
// dot(uHorizonLine, vec3(p, 1)) (see GlShaders.h).
uniform vec3 uHorizonLine;
uniform vec4 uTop;
uniform vec4 uHorizon;
out vec4 vColor;
float Height(vec2 p) { return dot(uHorizonLine, vec3(p, 1.0)); }
void main() {
  int quad = gl_VertexID / 6;
  int corner = gl_VertexID - quad * 6;
  int column0 = quad - (quad / kColumns) * kColumns;
  int row0 = quad / kColumns;
  vec2 cell = vec2(2.0 / float(kColumns), 2.0 / float(kRows));
  vec2 low = vec2(float(column0), float(row0)) * cell - 1.0;
  vec2 high = low + cell;
  if (max(max(Height(low), Height(high)), max(Height(vec2(low.x, high.y)), Height(vec2(high.x, low.y)))) <= 0.0) {
    vColor = uHorizon;
    gl_Position = vec4(0.0, 0.0, 2.0, 1.0);  // beyond the far plane: clipped, never rasterised
    return;
  }
  vec2 p = vec2(float(column0 + kCornerX[corner]) / float(kColumns), float(row0 + kCornerY[corner]) / float(kRows)) * 2.0 - 1.0;
  vec4 nearPoint = uInvViewProj * vec4(p, -1.0, 1.0);
  vec4 farPoint = uInvViewProj * vec4(p, 1.0, 1.0);
  vec3 dir = normalize(farPoint.xyz / farPoint.w - nearPoint.xyz / nearPoint.w);
  float t = clamp(dir.y * 2.0, 0.0, 1.0);
  vColor = mix(uHorizon, uTop, sqrt(t));
  gl_Position = vec4(p, 1.0, 1.0);  // depth 1: only pixels nothing covers pass the depth test
}
)";
}

const char* SkyFragment() {
  return R"(
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";
}

int SkyVertexCount() { return 8 * 32 * 6; }

Vec3 SkyHorizonLine(const Mat4& inverseViewProjection) {
  auto height = [&](float x, float y) {
    const Vec4 nearPoint = inverseViewProjection * Vec4(x, y, -1.0f, 1.0f);
    const Vec4 farPoint = inverseViewProjection * Vec4(x, y, 1.0f, 1.0f);
    return farPoint.y / farPoint.w - nearPoint.y / nearPoint.w;
  };
  const float c = height(0.0f, 0.0f);
  return {height(1.0f, 0.0f) - c, height(0.0f, 1.0f) - c, c};
}

bool SkyShows(const Vec3& line) {
  // The highest corner of the screen: the line is linear, so no point of the screen is higher.
  return std::fabs(line.x) + std::fabs(line.y) + line.z > 0.0f;
}

}  // namespace qw::GlShaders
