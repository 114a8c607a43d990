#include "platform/GlRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "core/Log.h"
#include "platform/GlShaders.h"
#include "render/Camera.h"
#include "render/Light.h"
#include "render/MeshRenderer.h"
#include "render/MipLevels.h"
#include "render/RenderScene.h"
#include "render/Texture.h"

namespace qw {

namespace {

// Interleaved vertex as the shaders read it.
struct GlVertex {
  float position[3];
  float normal[3];
  std::uint8_t color[4];
  float uv[2];
};
static_assert(sizeof(GlVertex) == 36);

enum Attribute : unsigned { kPosition = 0, kNormal = 1, kColor = 2, kUV = 3, kModel = 4, kNormalMatrix = 8 };

// An instance's placement as the instanced programs read it: the model matrix's four columns, then
// the normal matrix's three.
constexpr int kInstanceFloats = 16 + 9;
// Fewer than this many of one mesh and material are drawn one by one.
constexpr int kLeastInstances = 2;

// The inverse transpose of a model transform's linear part up to scale (the shaders renormalise),
// built from cofactors so that a node squashed flat still gets finite normals; turned round for a
// mirroring transform.
Mat3 NormalMatrix(const Mat3& linear, float det) {
  Mat3 normalMatrix(glm::cross(linear[1], linear[2]), glm::cross(linear[2], linear[0]),
                    glm::cross(linear[0], linear[1]));
  return det < 0.0f ? -normalMatrix : normalMatrix;
}

std::uint32_t g_nextContext = 1;
GlRenderer* g_live = nullptr;  // the renderer whose context owns the GPU slots being made
const GlFunctions* g_liveGl = nullptr;
std::uint32_t g_liveContext = 0;

std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// Is the box outside one of the frustum planes (each plane: n.x, n.y, n.z, d with n.p + d >= 0 inside)?
bool Outside(const Vec4 (&planes)[6], const Bounds& b) {
  for (const Vec4& p : planes) {
    Vec3 n(p);
    float r = b.extents.x * std::fabs(n.x) + b.extents.y * std::fabs(n.y) + b.extents.z * std::fabs(n.z);
    if (glm::dot(n, b.center) + p.w < -r) return true;
  }
  return false;
}

}  // namespace

GlRenderer::GlRenderer(const GlFunctions& gl, bool es) : m_gl(gl), m_es(es), m_context(g_nextContext++) {
  g_live = this;
  g_liveGl = &m_gl;
  g_liveContext = m_context;
  GpuSlot::SetReleaser(&GlRenderer::ReleaseSlot);

  BuildPrograms();
  m_gl.GenVertexArrays(1, &m_emptyVao);
  m_gl.GenBuffers(1, &m_instanceBuffer);
  m_instanceData.reserve(1024 * kInstanceFloats);
  m_opaque.reserve(4096);
  m_transparent.reserve(1024);
  m_ui.reserve(1024);
  m_cameras.reserve(8);
}

GlRenderer::~GlRenderer() {
  for (GLsync& fence : m_frameFences)
    if (fence) m_gl.DeleteSync(fence);
  for (auto& forms : m_programs)
    for (auto& pair : forms)
      for (Program& p : pair)
        if (p.id) m_gl.DeleteProgram(p.id);
  if (m_instanceBuffer) m_gl.DeleteBuffers(1, &m_instanceBuffer);
  if (m_sky) m_gl.DeleteProgram(m_sky);
  if (m_emptyVao) m_gl.DeleteVertexArrays(1, &m_emptyVao);
  // Meshes and textures that outlive the context keep stale handles; the context's end frees them.
  if (g_live == this) {
    g_live = nullptr;
    g_liveGl = nullptr;
    g_liveContext = 0;
    GpuSlot::SetReleaser(nullptr);
  }
}

void GlRenderer::ReleaseSlot(GpuSlot& slot) {
  if (!g_liveGl || slot.context != g_liveContext) return;
  // Mesh slots hold a vertex array and two buffers; texture slots a texture in ids[3].
  if (slot.ids[0]) g_liveGl->DeleteVertexArrays(1, &slot.ids[0]);
  if (slot.ids[1]) g_liveGl->DeleteBuffers(1, &slot.ids[1]);
  if (slot.ids[2]) g_liveGl->DeleteBuffers(1, &slot.ids[2]);
  if (slot.ids[3]) g_liveGl->DeleteTextures(1, &slot.ids[3]);
}

unsigned GlRenderer::Compile(const char* vertex, const char* fragment, const char* what) {
  auto stage = [&](GLenum type, const char* source) -> unsigned {
    unsigned s = m_gl.CreateShader(type);
    m_gl.ShaderSource(s, 1, &source, nullptr);
    m_gl.CompileShader(s);
    GLint ok = 0;
    m_gl.GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
      char log[1024] = {};
      m_gl.GetShaderInfoLog(s, sizeof log, nullptr, log);
      Log::Error("Shader \"", what, "\" (", type == GL_VERTEX_SHADER ? "vertex" : "fragment",
                 ") does not compile: ", log);
      m_gl.DeleteShader(s);
      return 0;
    }
    return s;
  };
  unsigned vs = stage(GL_VERTEX_SHADER, vertex);
  unsigned fs = stage(GL_FRAGMENT_SHADER, fragment);
  if (!vs || !fs) {
    if (vs) m_gl.DeleteShader(vs);
    if (fs) m_gl.DeleteShader(fs);
    m_ok = false;
    return 0;
  }
  unsigned program = m_gl.CreateProgram();
  m_gl.AttachShader(program, vs);
  m_gl.AttachShader(program, fs);
  m_gl.BindAttribLocation(program, kPosition, "aPosition");
  m_gl.BindAttribLocation(program, kNormal, "aNormal");
  m_gl.BindAttribLocation(program, kColor, "aColor");
  m_gl.BindAttribLocation(program, kUV, "aUV");
  const char* columns[] = {"aModel0",        "aModel1",        "aModel2",       "aModel3",
                           "aNormalMatrix0", "aNormalMatrix1", "aNormalMatrix2"};
  for (unsigned i = 0; i < 7; ++i) m_gl.BindAttribLocation(program, kModel + i, columns[i]);
  m_gl.LinkProgram(program);
  m_gl.DeleteShader(vs);
  m_gl.DeleteShader(fs);
  GLint linked = 0;
  m_gl.GetProgramiv(program, GL_LINK_STATUS, &linked);
  if (!linked) {
    char log[1024] = {};
    m_gl.GetProgramInfoLog(program, sizeof log, nullptr, log);
    Log::Error("Shader \"", what, "\" does not link: ", log);
    m_gl.DeleteProgram(program);
    m_ok = false;
    return 0;
  }
  return program;
}

void GlRenderer::BuildPrograms() {
  // The fallback and the sky now, so that Ok() tells at once whether shaders compile on this
  // driver at all; every material form when a draw first needs it (decals share the unlit
  // programs, see ProgramFor), so a start compiles only what its first frames draw, and the first
  // frame (the clear and the sky, with a first-draw budget) waits for none of them.
  BuildProgram(ShaderKind::Count, ShaderVariant::Textured);
  std::string header = GlShaders::Header(m_es);
  m_sky = Compile((header + GlShaders::SkyVertex()).c_str(), (header + GlShaders::SkyFragment()).c_str(), "sky");
  if (m_sky) {
    m_skyInvViewProj = m_gl.GetUniformLocation(m_sky, "uInvViewProj");
    m_skyTop = m_gl.GetUniformLocation(m_sky, "uTop");
    m_skyHorizon = m_gl.GetUniformLocation(m_sky, "uHorizon");
    m_skyHorizonLine = m_gl.GetUniformLocation(m_sky, "uHorizonLine");
  }
}

void GlRenderer::BuildProgram(ShaderKind kind, ShaderVariant variant, bool instanced) {
  std::string header = GlShaders::Header(m_es);
  std::string vs = header + GlShaders::Vertex(kind, variant, instanced);
  std::string fs = header + GlShaders::Fragment(kind, variant);
  Program& p = ProgramFor(kind, variant, instanced);
  p.tried = true;
  p.textured = variant != ShaderVariant::Untextured;
  p.instanced = instanced;
  p.layered = variant == ShaderVariant::Layered;
  p.id = Compile(vs.c_str(), fs.c_str(), kind == ShaderKind::Count ? "fallback" : "material");
  if (!p.id) return;
  p.model = m_gl.GetUniformLocation(p.id, "uModel");
  p.viewProj = m_gl.GetUniformLocation(p.id, "uViewProj");
  p.normalMatrix = m_gl.GetUniformLocation(p.id, "uNormalMatrix");
  p.texST = m_gl.GetUniformLocation(p.id, "uTexST");
  p.color = m_gl.GetUniformLocation(p.id, "uColor");
  p.tex = m_gl.GetUniformLocation(p.id, "uTex");
  p.lightDir = m_gl.GetUniformLocation(p.id, "uLightDir");
  p.lightColor = m_gl.GetUniformLocation(p.id, "uLightColor");
  p.ambient = m_gl.GetUniformLocation(p.id, "uAmbient");
  p.cameraPos = m_gl.GetUniformLocation(p.id, "uCameraPos");
  p.cameraRight = m_gl.GetUniformLocation(p.id, "uCameraRight");
  p.cameraUp = m_gl.GetUniformLocation(p.id, "uCameraUp");
  p.softDisc = m_gl.GetUniformLocation(p.id, "uSoftDisc");
  p.fog = m_gl.GetUniformLocation(p.id, "uFog");
  p.fogColor = m_gl.GetUniformLocation(p.id, "uFogColor");
  p.tex2ST = m_gl.GetUniformLocation(p.id, "uTex2ST");
  p.tex2 = m_gl.GetUniformLocation(p.id, "uTex2");
}

GlRenderer::Program* GlRenderer::ProgramToDraw(ShaderKind kind, ShaderVariant variant) {
  Program* program = &ProgramFor(kind, variant);
  if (!program->tried) BuildProgram(kind, variant);  // once: one that fails is not tried again
  // A form that did not compile is drawn by the kind's textured program (an untextured material
  // then samples the white texture), and a kind that did not compile by the fallback (magenta).
  if (!program->id) {
    program = &ProgramFor(kind, ShaderVariant::Textured);
    if (!program->tried) BuildProgram(kind, ShaderVariant::Textured);
  }
  if (!program->id) program = &ProgramFor(ShaderKind::Count, ShaderVariant::Textured);
  return program->id ? program : nullptr;
}

ShaderVariant GlRenderer::VariantOf(const Material& material, ShaderKind kind) {
  if (kind == ShaderKind::UI && material.GetFloat("_Outline") > 0.0f) return ShaderVariant::OutlinedText;
  if (!material.GetMainTexture()) return ShaderVariant::Untextured;
  return material.GetSecondTexture() ? ShaderVariant::Layered : ShaderVariant::Textured;
}

void GlRenderer::WaitForFrameSlot() {
#ifdef __EMSCRIPTEN__
  // A page may not wait on the GPU (WebGL allows no client wait), and the browser already keeps
  // the frames in flight to what its compositor shows.
  return;
#endif
  GLsync& fence = m_frameFences[m_nextFence];
  if (!fence) return;
  // A frame takes milliseconds; a fence still unsignalled after two seconds means a stuck driver,
  // and the game goes on rather than hanging on it.
  constexpr GLuint64 kTimeoutNs = 2'000'000'000;
  const GLenum result = m_gl.ClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, kTimeoutNs);
  if ((result == GL_TIMEOUT_EXPIRED || result == GL_WAIT_FAILED) && !m_fenceReported) {
    m_fenceReported = true;
    Log::Error(result == GL_WAIT_FAILED ? "GL could not wait for an earlier frame"
                                        : "an earlier frame was still being drawn after 2 s",
               "; drawing on without waiting (reported once)");
  }
  m_gl.DeleteSync(fence);
  fence = nullptr;
}

void GlRenderer::FramePresented() {
  WaitForFrameSlot();  // a frame presented without being drawn still counts
#ifdef __EMSCRIPTEN__
  return;
#endif
  m_frameFences[m_nextFence] = m_gl.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  m_nextFence = (m_nextFence + 1) % kFramesInFlight;
}

void GlRenderer::Render(RenderScene& scene, int width, int height) {
  WaitForFrameSlot();
  const int waitedBefore = m_draws.waiting;
  m_draws = DrawStats{};
  // While the scene comes in, a frame whose UI has states never drawn gives the UI the frame: the
  // world's new states wait a frame more, so a panel's first frame is not held up by the world's.
  m_firstDraws.BeginFrame(m_firstDraws.On() && m_firstDraws.DrawnAFrame() && waitedBefore > 0 && UiHasNewStates(scene));
  m_gl.Viewport(0, 0, width, height);
  m_gl.Enable(GL_DEPTH_TEST);
  m_gl.DepthFunc(GL_LEQUAL);
  m_gl.FrontFace(GL_CW);  // front faces run clockwise on screen (see Mesh.h)

  m_cameras.assign(scene.Cameras().begin(), scene.Cameras().end());
  // A handful of cameras: an insertion sort keeps equal depths in order and allocates nothing
  // (std::stable_sort takes a buffer every call).
  for (std::size_t i = 1; i < m_cameras.size(); ++i)
    for (std::size_t j = i; j > 0 && m_cameras[j]->Depth < m_cameras[j - 1]->Depth; --j)
      std::swap(m_cameras[j], m_cameras[j - 1]);
  if (m_cameras.empty()) {
    // Nothing looks at the scene: show the sky colour rather than whatever the buffer held.
    const RGBA& c = scene.Settings().SkyHorizon;
    m_gl.ClearColor(c.r, c.g, c.b, 1.0f);
    m_gl.DepthMask(GL_TRUE);
    m_gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return;
  }
  for (Camera* camera : m_cameras) DrawCamera(scene, *camera);
  m_firstDraws.EndFrame();
  // One check a frame; the first error is reported, later ones would only repeat it every frame.
  if (GLenum error = m_gl.GetError(); error != GL_NO_ERROR && !m_errorReported) {
    m_errorReported = true;
    Log::Error("GL reported error ", static_cast<unsigned>(error), " while drawing frame; later ones are not reported");
  }
}

void GlRenderer::DrawCamera(RenderScene& scene, Camera& camera) {
  ++m_stamp;
  m_current = nullptr;
  m_state = GlState{};  // clears and the sky set state behind the cache's back
  const RenderSettings& settings = scene.Settings();
  m_viewProj = camera.ProjectionMatrix() * camera.ViewMatrix();
  m_cameraPos = camera.GetNode().Position();
  m_cameraRight = camera.GetNode().Right();  // particles turn to face this camera
  m_cameraUp = camera.GetNode().Up();
  m_ambient = {settings.AmbientLight.r, settings.AmbientLight.g, settings.AmbientLight.b};
  m_fogColor = {settings.FogColor.r, settings.FogColor.g, settings.FogColor.b};
  const bool fog = !camera.Orthographic && settings.FogEnd > settings.FogStart;
  m_fog = fog ? Vec2(settings.FogStart, 1.0f / (settings.FogEnd - settings.FogStart)) : Vec2(0.0f);
  if (const Light* light = scene.MainLight()) {
    m_lightDir = Math::Normalized(light->Direction());
    m_lightColor = Vec3(light->Color.r, light->Color.g, light->Color.b) * light->Intensity;
  } else {
    m_lightDir = Dir::Down;
    m_lightColor = Vec3(0.0f);
  }
  // Frustum planes from the combined matrix (rows of the clip transform).
  const Mat4& m = m_viewProj;
  auto row = [&](int r) { return Vec4(m[0][r], m[1][r], m[2][r], m[3][r]); };
  m_planes[0] = row(3) + row(0);
  m_planes[1] = row(3) - row(0);
  m_planes[2] = row(3) + row(1);
  m_planes[3] = row(3) - row(1);
  m_planes[4] = row(3) + row(2);
  m_planes[5] = row(3) - row(2);

  // Past the fog's end an opaque fogged surface is the fog colour and nothing else. Where the
  // clear colour is that colour and no sky is drawn, what it covers would show the same colour (the
  // clear, or other surfaces as far in the fog), so such surfaces need not be drawn at all: a margin
  // beyond the end keeps every corner's share of fog at exactly 1.
  m_fogHidesBeyond = 0.0f;
  if (fog && camera.Clear == ClearMode::Sky && settings.FogColor == settings.SkyHorizon &&
      !GlShaders::SkyShows(GlShaders::SkyHorizonLine(glm::inverse(m_viewProj))))
    m_fogHidesBeyond = settings.FogEnd + 0.01f * (settings.FogEnd - settings.FogStart);

  m_gl.DepthMask(GL_TRUE);
  switch (camera.Clear) {
    case ClearMode::Sky:
    case ClearMode::Color: {
      const RGBA& c = camera.Clear == ClearMode::Sky ? settings.SkyHorizon : camera.BackgroundColor;
      m_gl.ClearColor(c.r, c.g, c.b, 1.0f);
      m_gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      break;
    }
    case ClearMode::DepthOnly: m_gl.Clear(GL_DEPTH_BUFFER_BIT); break;
    case ClearMode::Nothing:
    case ClearMode::Count: break;
  }
  Collect(scene, camera);
  std::sort(m_opaque.begin(), m_opaque.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.queue != b.queue) return a.queue < b.queue;
    if (a.kind != b.kind) return a.kind < b.kind;
    if (a.variant != b.variant) return a.variant < b.variant;
    // By when each was made, not where it lies in memory, so the order is the same every run.
    if (a.material != b.material) return a.material->Made() < b.material->Made();
    if (a.mesh != b.mesh) return a.mesh->Made() < b.mesh->Made();
    if (a.subMesh != b.subMesh) return a.subMesh < b.subMesh;
    if (a.mirrored != b.mirrored) return b.mirrored;
    return a.order < b.order;
  });
  GroupInstances();
  std::sort(m_transparent.begin(), m_transparent.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.queue != b.queue) return a.queue < b.queue;
    if (a.depth != b.depth) return a.depth > b.depth;  // far first
    // A group (one world-space canvas) shares one depth: its pieces stay together, in their order.
    if (a.group != b.group) return a.group < b.group;
    if (a.groupOrder != b.groupOrder) return a.groupOrder < b.groupOrder;
    return a.order < b.order;
  });
  // UI elements overlap in the plane of their canvas: hierarchy order alone decides what is on top.
  std::sort(m_ui.begin(), m_ui.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.sortOrder != b.sortOrder) return a.sortOrder < b.sortOrder;
    return a.order < b.order;
  });
  for (const DrawItem& item : m_opaque) Draw(item);
  if (camera.Clear == ClearMode::Sky) DrawSky(settings);
  for (const DrawItem& item : m_transparent) Draw(item);
  for (const DrawItem& item : m_ui) Draw(item);
  m_gl.BindVertexArray(0);
}

void GlRenderer::DrawSky(const RenderSettings& settings) {
  if (!m_sky) return;
  const Mat4 inv = glm::inverse(m_viewProj);
  const Vec3 horizonLine = GlShaders::SkyHorizonLine(inv);
  // A camera looking down at the ground sees no sky: the clear left the horizon colour.
  if (!GlShaders::SkyShows(horizonLine)) return;
  constexpr std::uint64_t kSkyState = ~std::uint64_t{0};
  const bool first = m_firstDraws.On() && CheckFirstDraw(kSkyState, true) == FirstDrawBudget::Check::Now;
  const auto since = std::chrono::steady_clock::now();
  // Behind everything opaque: depth 1 passes only where the cleared depth is left, and writes
  // nothing, so the transparent pass after it blends over the sky.
  m_gl.Enable(GL_DEPTH_TEST);
  m_gl.Disable(GL_BLEND);
  m_gl.Disable(GL_CULL_FACE);
  m_gl.DepthMask(GL_FALSE);
  m_gl.UseProgram(m_sky);
  m_gl.UniformMatrix4fv(m_skyInvViewProj, 1, GL_FALSE, &inv[0][0]);
  m_gl.Uniform3fv(m_skyHorizonLine, 1, &horizonLine[0]);
  Vec4 top = settings.SkyTop.ToVec4(), horizon = settings.SkyHorizon.ToVec4();
  m_gl.Uniform4fv(m_skyTop, 1, &top[0]);
  m_gl.Uniform4fv(m_skyHorizon, 1, &horizon[0]);
  m_gl.BindVertexArray(m_emptyVao);
  m_gl.DrawArrays(GL_TRIANGLES, 0, GlShaders::SkyVertexCount());
  ++m_draws.drawCalls;
  m_draws.triangles += GlShaders::SkyVertexCount() / 3;
  if (first) Drawn(kSkyState, since);
  // The state cache no longer knows what the driver holds.
  m_current = nullptr;
  m_state = GlState{};
}

void GlRenderer::GroupInstances() {
  m_instanceData.clear();
  for (std::size_t i = 0; i < m_opaque.size();) {
    DrawItem& first = m_opaque[i];
    std::size_t end = i + 1;
    const bool candidate =
        first.kind != ShaderKind::Particles && first.kind != ShaderKind::UI && first.kind != ShaderKind::Count &&
        first.mesh->Triangles(first.subMesh).size() / 3 < static_cast<std::size_t>(TriangleChunks::kLeastTriangles);
    if (candidate) {
      while (end < m_opaque.size() && m_opaque[end].mesh == first.mesh && m_opaque[end].subMesh == first.subMesh &&
             m_opaque[end].material == first.material && m_opaque[end].variant == first.variant &&
             m_opaque[end].mirrored == first.mirrored)
        ++end;
    }
    const auto count = static_cast<int>(end - i);
    if (count >= kLeastInstances) {
      Program& program = ProgramFor(first.kind, first.variant, true);
      if (!program.tried) BuildProgram(first.kind, first.variant, true);
      if (!program.id) end = i + 1;  // drawn one by one by the usual program
    }
    if (end - i < static_cast<std::size_t>(kLeastInstances)) {
      ++i;
      continue;
    }
    first.instances = static_cast<int>(end - i);
    first.firstInstance = static_cast<int>(m_instanceData.size() / kInstanceFloats);
    for (std::size_t k = i; k < end; ++k) {
      if (k > i) m_opaque[k].instances = 0;
      const Mat4& model = *m_opaque[k].model;
      const Mat3 linear(model);
      const Mat3 normalMatrix = NormalMatrix(linear, glm::determinant(linear));
      m_instanceData.insert(m_instanceData.end(), &model[0][0], &model[0][0] + 16);
      m_instanceData.insert(m_instanceData.end(), &normalMatrix[0][0], &normalMatrix[0][0] + 9);
    }
    i = end;
  }
  if (m_instanceData.empty()) return;
  m_gl.BindBuffer(GL_ARRAY_BUFFER, m_instanceBuffer);
  m_gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_instanceData.size() * sizeof(float)),
                  m_instanceData.data(), GL_STREAM_DRAW);
}

void GlRenderer::Collect(RenderScene& scene, Camera& camera) {
  m_opaque.clear();
  m_transparent.clear();
  m_ui.clear();
  // Where an item goes: UI-shader draws and anything given a sort order keep their own list, in
  // that order; the rest go by their material's queue.
  auto listFor = [&](const Material& material, int sortOrder = 0) -> std::vector<DrawItem>& {
    if (material.Kind() == ShaderKind::UI || sortOrder != 0) return m_ui;
    return material.IsTransparent() ? m_transparent : m_opaque;
  };
  const Vec3 forward = camera.GetNode().Forward();
  for (MeshRenderer* renderer : scene.Renderers()) {
    const Node& node = renderer->GetNode();
    if (!camera.DrawsLayer(node.Layer())) continue;
    const Mesh* mesh = renderer->GetMesh();
    if (!mesh || mesh->VertexCount() == 0) continue;
    Bounds bounds = renderer->WorldBounds();
    if (Outside(m_planes, bounds)) continue;
    const bool inFog = m_fogHidesBeyond > 0.0f && bounds.DistanceTo(m_cameraPos) > m_fogHidesBeyond;
    if (!Upload(*mesh)) continue;
    const float depth = glm::dot(bounds.center - m_cameraPos, forward);
    const int materials = renderer->MaterialCount();
    const int subMeshes = materials == 0 ? 1 : std::min(materials, mesh->SubMeshCount());
    for (int i = 0; i < subMeshes; ++i) {
      const Material* material = materials == 0 ? &m_default : renderer->DrawnMaterial(i);
      if (!material || mesh->Triangles(i).empty() || (inFog && FogHides(*material, material->Kind()))) continue;
      DrawItem item{mesh,
                    material,
                    &node.LocalToWorld(),
                    i,
                    material->GetRenderQueue(),
                    material->Kind(),
                    VariantOf(*material, material->Kind()),
                    depth,
                    static_cast<int>(m_opaque.size() + m_transparent.size() + m_ui.size()),
                    0,
                    0,
                    0,
                    1,
                    0,
                    glm::determinant(Mat3(node.LocalToWorld())) < 0.0f};
      listFor(*material).push_back(item);
    }
  }
  for (const Drawable* drawable : scene.Drawables()) {
    if (!drawable->visible || !camera.DrawsLayer(drawable->layer)) continue;
    const Mesh* mesh = drawable->mesh;
    if (!mesh || mesh->VertexCount() == 0 || drawable->subMesh >= mesh->SubMeshCount()) continue;
    if (mesh->Triangles(drawable->subMesh).empty() || Outside(m_planes, drawable->worldBounds)) continue;
    const Material* material = drawable->material ? drawable->material : &m_default;
    if (m_fogHidesBeyond > 0.0f && FogHides(*material, material->Kind()) &&
        drawable->worldBounds.DistanceTo(m_cameraPos) > m_fogHidesBeyond)
      continue;
    if (!Upload(*mesh)) continue;
    const Vec3& at = drawable->sortGroup != 0 ? drawable->sortPoint : drawable->worldBounds.center;
    DrawItem item{mesh,
                  material,
                  &drawable->model,
                  drawable->subMesh,
                  material->GetRenderQueue(),
                  material->Kind(),
                  VariantOf(*material, material->Kind()),
                  glm::dot(at - m_cameraPos, forward),
                  static_cast<int>(m_opaque.size() + m_transparent.size() + m_ui.size()),
                  drawable->sortOrder,
                  drawable->sortGroup,
                  drawable->groupOrder,
                  1,
                  0,
                  glm::determinant(Mat3(drawable->model)) < 0.0f};
    listFor(*material, drawable->sortOrder).push_back(item);
  }
}

void GlRenderer::ApplyState(const Material& material, ShaderKind kind) {
  // Only changes reach the driver: most neighbouring draws share their state.
  auto toggle = [&](int& cached, bool on, GLenum capability) {
    if (cached == static_cast<int>(on)) return;
    cached = on;
    if (on) {
      m_gl.Enable(capability);
    } else {
      m_gl.Disable(capability);
    }
  };
  const bool ui = kind == ShaderKind::UI;
  toggle(m_state.cull, material.Cull == CullMode::Back, GL_CULL_FACE);
  toggle(m_state.depthTest, !ui, GL_DEPTH_TEST);
  const int blend = material.Blend == BlendMode::Alpha ? 1 : material.Blend == BlendMode::Additive ? 2 : 0;
  toggle(m_state.blending, blend != 0, GL_BLEND);
  if (blend != 0 && m_state.blendFunc != blend) {
    m_state.blendFunc = blend;
    m_gl.BlendFunc(GL_SRC_ALPHA, blend == 1 ? GL_ONE_MINUS_SRC_ALPHA : GL_ONE);
  }
  const bool depthWrite = blend == 0 && !material.IsTransparent() && !ui;
  if (m_state.depthWrite != static_cast<int>(depthWrite)) {
    m_state.depthWrite = depthWrite;
    m_gl.DepthMask(depthWrite ? GL_TRUE : GL_FALSE);
  }
}

std::uint64_t GlRenderer::StateOf(const DrawItem& item) const {
  // What llvmpipe keys its code on, as far as a draw here can change it: the program, blending,
  // depth test and writes, culling and which way faces turn, and the texture's sampling.
  const Material& material = *item.material;
  const bool ui = item.kind == ShaderKind::UI;
  std::uint64_t state = static_cast<std::uint64_t>(item.kind);
  state = state * 8 + static_cast<std::uint64_t>(item.variant);
  state = state * 4 + static_cast<std::uint64_t>(material.Blend);
  state = state * 2 + (material.Cull == CullMode::Back ? 1 : 0);
  state = state * 2 + (ui ? 1 : 0);
  state = state * 2 + (material.IsTransparent() ? 1 : 0);
  const float det = glm::determinant(Mat3(*item.model));
  state = state * 2 + (det < 0.0f && item.kind != ShaderKind::Particles ? 1 : 0);
  const Texture* texture = item.variant == ShaderVariant::Untextured ? nullptr : material.GetMainTexture();
  if (texture) {
    state = state * 4 + static_cast<std::uint64_t>(texture->GetFilter());
    state = state * 4 + static_cast<std::uint64_t>(texture->GetWrap());
    state = state * 2 + (texture->Mipmaps() ? 1 : 0);
  }
  state = state * 2 + (texture ? 1 : 0);
  return state * 2 + (item.instances > 1 ? 1 : 0);
}

FirstDrawBudget::Check GlRenderer::CheckFirstDraw(std::uint64_t state, bool always) {
  const FirstDrawBudget::Check check = m_firstDraws.CheckState(state, always);
  if (check == FirstDrawBudget::Check::Later) ++m_draws.waiting;
  return check;
}

bool GlRenderer::UiHasNewStates(RenderScene& scene) const {
  auto isNew = [&](const Mesh* mesh, const Material* material, const Mat4& model, int subMesh) {
    if (!mesh || !material || material->Kind() != ShaderKind::UI) return false;
    const DrawItem item{mesh, material, &model, subMesh, 0, ShaderKind::UI, VariantOf(*material, ShaderKind::UI),
                        0.0f, 0,        0,      0,       0};
    return !m_firstDraws.Knows(StateOf(item));
  };
  for (const Drawable* drawable : scene.Drawables())
    if (drawable->visible && isNew(drawable->mesh, drawable->material, drawable->model, drawable->subMesh)) return true;
  for (MeshRenderer* renderer : scene.Renderers())
    for (int i = 0; i < renderer->MaterialCount(); ++i)
      if (isNew(renderer->GetMesh(), renderer->DrawnMaterial(i), renderer->GetNode().LocalToWorld(), i)) return true;
  return false;
}

void GlRenderer::Drawn(std::uint64_t state, std::chrono::steady_clock::time_point since) {
  m_firstDraws.Drawn(state, std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count());
}

void GlRenderer::Draw(const DrawItem& item) {
  if (item.instances == 0) return;  // drawn with the first of its run
  std::uint64_t state = 0;
  bool first = false;
  std::chrono::steady_clock::time_point since;
  if (m_firstDraws.On()) {
    state = StateOf(item);
    // The UI does not wait after the first frame: a panel coming in is what a player looks at,
    // and the world fills in behind it.
    const FirstDrawBudget::Check check =
        CheckFirstDraw(state, item.kind == ShaderKind::UI && m_firstDraws.DrawnAFrame());
    if (check == FirstDrawBudget::Check::Later) return;
    first = check == FirstDrawBudget::Check::Now;
    if (first) since = std::chrono::steady_clock::now();
  }
  const int drawsBefore = m_draws.drawCalls;
  DrawNow(item);
  if (item.kind == ShaderKind::UI) m_draws.uiDrawCalls += m_draws.drawCalls - drawsBefore;
  if (first) Drawn(state, since);
}

void GlRenderer::DrawNow(const DrawItem& item) {
  const bool instanced = item.instances > 1;
  Program* program = instanced ? &ProgramFor(item.kind, item.variant, true) : ProgramToDraw(item.kind, item.variant);
  if (!program) return;
  if (program != m_current) {
    m_gl.UseProgram(program->id);
    m_current = program;
    if (program->stamp != m_stamp) {
      Program& p = *program;
      p.stamp = m_stamp;
      m_gl.UniformMatrix4fv(p.viewProj, 1, GL_FALSE, &m_viewProj[0][0]);
      m_gl.Uniform3fv(p.lightDir, 1, &m_lightDir[0]);
      m_gl.Uniform3fv(p.lightColor, 1, &m_lightColor[0]);
      m_gl.Uniform3fv(p.ambient, 1, &m_ambient[0]);
      m_gl.Uniform3fv(p.cameraPos, 1, &m_cameraPos[0]);
      if (p.fog >= 0) {
        m_gl.Uniform2fv(p.fog, 1, &m_fog[0]);
        m_gl.Uniform3fv(p.fogColor, 1, &m_fogColor[0]);
      }
      if (p.cameraRight >= 0) {
        m_gl.Uniform3fv(p.cameraRight, 1, &m_cameraRight[0]);
        m_gl.Uniform3fv(p.cameraUp, 1, &m_cameraUp[0]);
      }
      m_gl.Uniform1i(p.tex, 0);
      if (p.tex2 >= 0) m_gl.Uniform1i(p.tex2, 1);
    }
  }
  const Material& material = *item.material;
  ApplyState(material, item.kind);

  const Mat4& model = *item.model;
  const Mat3 linear(model);
  // A mirroring scale turns clockwise corners anticlockwise on screen; keep its outside visible.
  // Particle quads are laid out along the camera after the model transform, so they stay clockwise.
  const float det = glm::determinant(linear);
  const int frontFace = det < 0.0f && item.kind != ShaderKind::Particles ? GL_CCW : GL_CW;
  if (m_state.frontFace != frontFace) {
    m_state.frontFace = frontFace;
    m_gl.FrontFace(static_cast<GLenum>(frontFace));
  }
  if (!instanced) {
    const Mat3 normalMatrix = NormalMatrix(linear, det);
    m_gl.UniformMatrix4fv(program->model, 1, GL_FALSE, &model[0][0]);
    m_gl.UniformMatrix3fv(program->normalMatrix, 1, GL_FALSE, &normalMatrix[0][0]);
  }
  if (m_state.material != &material || m_state.program != program) {
    m_state.material = &material;
    m_state.program = program;
    Vec4 st(material.MainTextureScale, material.MainTextureOffset);
    m_gl.Uniform4fv(program->texST, 1, &st[0]);
    const bool tinted = item.kind == ShaderKind::Particles || item.kind == ShaderKind::Decal;
    RGBA color = tinted ? material.GetColor("_TintColor") : material.Color();
    Vec4 c = color.ToVec4();
    m_gl.Uniform4fv(program->color, 1, &c[0]);
    const Texture* texture = material.GetMainTexture();
    if (program->layered) {
      // Only a material with both textures gets a layered program.
      Vec4 st2(material.SecondTextureScale, material.SecondTextureOffset);
      m_gl.Uniform4fv(program->tex2ST, 1, &st2[0]);
      BindTexture(*material.GetSecondTexture(), 1);
    }
    if (program->textured) BindTexture(texture ? *texture : Textures::White());  // the untextured ones sample nothing
    if (program->softDisc >= 0) m_gl.Uniform1i(program->softDisc, texture ? 0 : 1);
  }

  GpuSlot& slot = item.mesh->Gpu();
  m_gl.BindVertexArray(slot.ids[0]);
  std::size_t offset = 0;
  for (int i = 0; i < item.subMesh; ++i) offset += item.mesh->Triangles(i).size();
  const std::size_t count = item.mesh->Triangles(item.subMesh).size();
  if (instanced) {
    DrawInstances(offset, count, item.firstInstance, item.instances);
    return;
  }
  if (count / 3 < static_cast<std::size_t>(TriangleChunks::kLeastTriangles)) {
    DrawRange(offset, count);
    return;
  }
  // A large mesh: only its runs of triangles in view (and not wholly in the fog), each unbroken
  // stretch of them as one draw.
  const bool fogHides = FogHides(material, item.kind);
  std::size_t runStart = 0, runCount = 0;
  for (const TriangleChunk& chunk : item.mesh->Chunks().Of(item.subMesh)) {
    const Bounds world = chunk.bounds.Transformed(model);
    if (Outside(m_planes, world) || (fogHides && world.DistanceTo(m_cameraPos) > m_fogHidesBeyond)) {
      if (runCount) DrawRange(runStart, runCount);
      runCount = 0;
      continue;
    }
    if (!runCount) runStart = offset + static_cast<std::size_t>(chunk.firstIndex);
    runCount += static_cast<std::size_t>(chunk.indexCount);
  }
  if (runCount) DrawRange(runStart, runCount);
}

void GlRenderer::DrawRange(std::size_t firstIndex, std::size_t indexCount) {
  m_gl.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(indexCount), GL_UNSIGNED_INT,
                    reinterpret_cast<const void*>(firstIndex * sizeof(std::uint32_t)));  // NOLINT
  ++m_draws.drawCalls;
  m_draws.triangles += static_cast<long long>(indexCount / 3);
}

void GlRenderer::DrawInstances(std::size_t firstIndex, std::size_t indexCount, int firstInstance, int instances) {
  // The bound mesh's vertex array reads the placements from the instance buffer for this draw only.
  m_gl.BindBuffer(GL_ARRAY_BUFFER, m_instanceBuffer);
  const auto stride = static_cast<GLsizei>(kInstanceFloats * sizeof(float));
  const std::size_t base = static_cast<std::size_t>(firstInstance) * kInstanceFloats * sizeof(float);
  for (unsigned i = 0; i < 7; ++i) {
    const std::size_t at = base + (i < 4 ? i * 4 : 16 + (i - 4) * 3) * sizeof(float);
    m_gl.EnableVertexAttribArray(kModel + i);
    m_gl.VertexAttribPointer(kModel + i, i < 4 ? 4 : 3, GL_FLOAT, GL_FALSE, stride,
                             reinterpret_cast<const void*>(at));  // NOLINT
    m_gl.VertexAttribDivisor(kModel + i, 1);
  }
  m_gl.DrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(indexCount), GL_UNSIGNED_INT,
                             reinterpret_cast<const void*>(firstIndex * sizeof(std::uint32_t)),  // NOLINT
                             instances);
  for (unsigned i = 0; i < 7; ++i) m_gl.DisableVertexAttribArray(kModel + i);
  ++m_draws.drawCalls;
  m_draws.triangles += static_cast<long long>(indexCount / 3) * instances;
}

bool GlRenderer::FogHides(const Material& material, ShaderKind kind) const {
  // Drawn opaque by a fogged shader: its pixels beyond the fog's end are the fog colour alone, and
  // what they covered would show the same colour (see DrawCamera).
  return m_fogHidesBeyond > 0.0f && material.Blend == BlendMode::Opaque && !material.IsTransparent() &&
         kind != ShaderKind::Particles && kind != ShaderKind::UI && kind != ShaderKind::Count;
}

bool GlRenderer::Upload(const Mesh& mesh) {
  GpuSlot& slot = mesh.Gpu();
  if (slot.context == m_context && slot.version == mesh.Version()) return slot.ids[0] != 0;
  if (slot.context != m_context) {
    for (auto& id : slot.ids) id = 0;  // made by a context that is gone
    slot.context = m_context;
  }
  if (!slot.ids[0]) {
    m_gl.GenVertexArrays(1, &slot.ids[0]);
    m_gl.GenBuffers(1, &slot.ids[1]);
    m_gl.GenBuffers(1, &slot.ids[2]);
  }
  slot.version = mesh.Version();

  const auto vertices = mesh.Vertices();
  const auto normals = mesh.Normals();
  const auto colors = mesh.Colors();
  const auto uvs = mesh.UVs();
  const std::size_t n = vertices.size();
  m_vertexScratch.resize(n * sizeof(GlVertex));
  for (std::size_t i = 0; i < n; ++i) {
    GlVertex v{};
    std::memcpy(v.position, &vertices[i][0], sizeof v.position);
    if (normals.size() == n) std::memcpy(v.normal, &normals[i][0], sizeof v.normal);
    RGBA c = colors.size() == n ? colors[i] : RGBA{1, 1, 1, 1};
    v.color[0] = ToByte(c.r);
    v.color[1] = ToByte(c.g);
    v.color[2] = ToByte(c.b);
    v.color[3] = ToByte(c.a);
    if (uvs.size() == n) std::memcpy(v.uv, &uvs[i][0], sizeof v.uv);
    std::memcpy(&m_vertexScratch[i * sizeof(GlVertex)], &v, sizeof v);
  }
  m_indexScratch.clear();
  bool bad = false;
  for (int s = 0; s < mesh.SubMeshCount(); ++s) {
    const auto tris = mesh.Triangles(s);
    const std::size_t whole = tris.size() - tris.size() % 3;
    for (std::size_t i = 0; i < tris.size(); i += 3) {
      if (i >= whole) {
        // A dangling index or two: keep the sub-mesh's length so the offsets stay right.
        for (std::size_t j = i; j < tris.size(); ++j) m_indexScratch.push_back(0);
        bad = true;
        break;
      }
      if (tris[i] >= n || tris[i + 1] >= n || tris[i + 2] >= n) {
        m_indexScratch.insert(m_indexScratch.end(), {0u, 0u, 0u});  // drawn as nothing
        bad = true;
      } else {
        m_indexScratch.insert(m_indexScratch.end(), {tris[i], tris[i + 1], tris[i + 2]});
      }
    }
  }
  if (bad) Log::Error("Mesh \"", mesh.Name(), "\": triangles name vertices that do not exist; those are not drawn");

  m_gl.BindVertexArray(slot.ids[0]);
  m_gl.BindBuffer(GL_ARRAY_BUFFER, slot.ids[1]);
  m_gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_vertexScratch.size()), m_vertexScratch.data(),
                  GL_STATIC_DRAW);
  m_gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, slot.ids[2]);
  m_gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_indexScratch.size() * sizeof(std::uint32_t)),
                  m_indexScratch.data(), GL_STATIC_DRAW);
  const auto stride = static_cast<GLsizei>(sizeof(GlVertex));
  auto at = [](std::size_t bytes) { return reinterpret_cast<const void*>(bytes); };  // NOLINT
  m_gl.EnableVertexAttribArray(kPosition);
  m_gl.VertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(GlVertex, position)));
  m_gl.EnableVertexAttribArray(kNormal);
  m_gl.VertexAttribPointer(kNormal, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(GlVertex, normal)));
  m_gl.EnableVertexAttribArray(kColor);
  m_gl.VertexAttribPointer(kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(offsetof(GlVertex, color)));
  m_gl.EnableVertexAttribArray(kUV);
  m_gl.VertexAttribPointer(kUV, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(GlVertex, uv)));
  m_gl.BindVertexArray(0);
  return true;
}

void GlRenderer::BindTexture(const Texture& texture, int unit) {
  GpuSlot& slot = texture.Gpu();
  m_gl.ActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
  if (slot.context != m_context) {
    for (auto& id : slot.ids) id = 0;
    slot.context = m_context;
    slot.version = 0;
  }
  if (!slot.ids[3]) m_gl.GenTextures(1, &slot.ids[3]);
  m_gl.BindTexture(GL_TEXTURE_2D, slot.ids[3]);
  if (slot.version == texture.Version()) return;
  slot.version = texture.Version();
  m_gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  m_gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture.Width(), texture.Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                  texture.Pixels().data());
  const bool linear = texture.GetFilter() == Texture::Filter::Linear;
  const bool mips = texture.Mipmaps() && linear;
  if (mips) UploadMipLevels(texture);
  m_gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                     mips ? GL_LINEAR_MIPMAP_LINEAR : (linear ? GL_LINEAR : GL_NEAREST));
  m_gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
  const GLint wrap = texture.GetWrap() == Texture::Wrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  m_gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  m_gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  texture.PixelsUploaded();  // the driver holds a copy now: one it can make again needs none of its own
}

void GlRenderer::UploadMipLevels(const Texture& texture) {
  // Made here rather than by glGenerateMipmap: see MipLevels.h.
  int width = texture.Width(), height = texture.Height();
  std::span<const RGBA32> level = texture.Pixels();
  for (int i = 1; width > 1 || height > 1; ++i) {
    const int w = MipLevels::Below(width), h = MipLevels::Below(height);
    std::vector<RGBA32>& below = m_mipScratch[i % 2];
    below.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    MipLevels::Halve(level, width, height, below);
    m_gl.TexImage2D(GL_TEXTURE_2D, i, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, below.data());
    level = below;
    width = w;
    height = h;
  }
}

void GlRenderer::ReadPixels(std::vector<RGBA32>& pixels, int width, int height) {
  pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  m_gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
  m_gl.ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  for (RGBA32& p : pixels) p.a = 255;  // the window is opaque whatever alpha was written
}

}  // namespace qw
