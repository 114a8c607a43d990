#include "platform/GlShaders.h"

namespace qw::GlShaders {

const char* Header(bool es) { return es ? "#version 300 es\nprecision highp float;\n" : "#version 330 core\n"; }

namespace {

// Particles: each quad comes as four vertices at the particle's centre, with the corner's offset
// (half the size, signed) in normal.xy. The offset is laid along the camera's right and up, so
// every camera sees the quad face on. Other meshes have no such offset (their normals lie along
// z, or are zero) and draw as they are.
const char* kVertex = R"(
in vec3 aPosition;
in vec3 aNormal;
in vec4 aColor;
in vec2 aUV;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
uniform vec4 uTexST;  // scale in xy, offset in zw
out vec3 vNormal;
out vec4 vColor;
out vec2 vUV;
out vec3 vWorld;
#ifdef PARTICLES
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
out vec2 vCorner;
#endif
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
#ifdef PARTICLES
  world.xyz += uCameraRight * aNormal.x + uCameraUp * aNormal.y;
  vNormal = vec3(0.0);
  vCorner = sign(aNormal.xy);
#else
  vNormal = uNormalMatrix * aNormal;
#endif
  vWorld = world.xyz;
  vColor = aColor;
  vUV = aUV * uTexST.xy + uTexST.zw;
  gl_Position = uViewProj * world;
}
)";

const char* kFragment = R"(
in vec3 vNormal;
in vec4 vColor;
in vec2 vUV;
in vec3 vWorld;
uniform vec4 uColor;
uniform sampler2D uTex;
uniform vec3 uLightDir;    // the direction the light travels
uniform vec3 uLightColor;  // colour x intensity (black when the scene has no light)
uniform vec3 uAmbient;
uniform vec3 uCameraPos;
#ifdef FOG
// Distance fog: start in x and 1 / (end - start) in y (0 there: no fog), its colour in uFogColor.
uniform vec2 uFog;
uniform vec3 uFogColor;
#endif
#ifdef PARTICLES
in vec2 vCorner;
uniform int uSoftDisc;  // no texture given: a soft round spot instead of a square
#endif
out vec4 fragColor;
void main() {
  vec4 c = vColor * uColor * texture(uTex, vUV);
#ifdef PARTICLES
  if (uSoftDisc != 0) c.a *= 1.0 - smoothstep(0.5, 1.0, length(vCorner));
#endif
#if defined(LIT) || defined(WATER)
  // Meshes without normals come out with zero normals: light them fully rather than black.
  float len = length(vNormal);
  vec3 n = len > 1e-5 ? vNormal / len : -uLightDir;
  float diffuse = max(dot(n, -uLightDir), 0.0);
  vec3 light = uAmbient + uLightColor * diffuse;
#ifdef WATER
  vec3 toEye = normalize(uCameraPos - vWorld);
  vec3 h = normalize(toEye - uLightDir);
  c.rgb = c.rgb * light + uLightColor * pow(max(dot(n, h), 0.0), 48.0) * 0.35;
#else
  c.rgb *= light;
#endif
#endif
#ifdef FOG
  float fog = clamp((length(vWorld - uCameraPos) - uFog.x) * uFog.y, 0.0, 1.0);
  c.rgb = mix(c.rgb, uFogColor, fog);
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

}  // namespace

std::string Vertex(ShaderKind kind) { return std::string(Define(kind)) + kVertex; }
std::string Fragment(ShaderKind kind) { return std::string(Define(kind)) + kFragment; }

const char* SkyVertex() {
  return R"(
// A grid of kColumns x kRows quads over the screen at the far plane, made from the vertex index
// alone. Each vertex works out its view direction and colour; the pixels only blend the colours.
const int kColumns = 8;
const int kRows = 32;
const int kCornerX[6] = int[6](0, 0, 1, 0, 1, 1);
const int kCornerY[6] = int[6](0, 1, 1, 0, 1, 0);
uniform mat4 uInvViewProj;
uniform vec4 uTop;
uniform vec4 uHorizon;
out vec4 vColor;
void main() {
  int quad = gl_VertexID / 6;
  int corner = gl_VertexID - quad * 6;
  int column = quad - (quad / kColumns) * kColumns + kCornerX[corner];
  int row = quad / kColumns + kCornerY[corner];
  vec2 p = vec2(float(column) / float(kColumns), float(row) / float(kRows)) * 2.0 - 1.0;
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

}  // namespace qw::GlShaders
