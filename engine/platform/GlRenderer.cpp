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

enum Attribute : unsigned { kPosition = 0, kNormal = 1, kColor = 2, kUV = 3 };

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
  m_opaque.reserve(4096);
  m_transparent.reserve(1024);
  m_ui.reserve(1024);
  m_cameras.reserve(8);
}

GlRenderer::~GlRenderer() {
  for (GLsync& fence : m_frameFences)
    if (fence) m_gl.DeleteSync(fence);
  for (auto& forms : m_programs)
    for (Program& p : forms)
      if (p.id) m_gl.DeleteProgram(p.id);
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
  // Each kind's textured form and the fallback now, so that Ok() tells at once whether the shaders
  // compile on this driver; the other forms when a draw first needs one (decals share the unlit
  // programs, see ProgramFor).
  for (int k = 0; k <= static_cast<int>(ShaderKind::Count); ++k)
    if (k != static_cast<int>(ShaderKind::Decal)) BuildProgram(static_cast<ShaderKind>(k), ShaderVariant::Textured);
  std::string header = GlShaders::Header(m_es);
  m_sky = Compile((header + GlShaders::SkyVertex()).c_str(), (header + GlShaders::SkyFragment()).c_str(), "sky");
  if (m_sky) {
    m_skyInvViewProj = m_gl.GetUniformLocation(m_sky, "uInvViewProj");
    m_skyTop = m_gl.GetUniformLocation(m_sky, "uTop");
    m_skyHorizon = m_gl.GetUniformLocation(m_sky, "uHorizon");
    m_skyHorizonLine = m_gl.GetUniformLocation(m_sky, "uHorizonLine");
  }
}

void GlRenderer::BuildProgram(ShaderKind kind, ShaderVariant variant) {
  std::string header = GlShaders::Header(m_es);
  std::string vs = header + GlShaders::Vertex(kind, variant);
  std::string fs = header + GlShaders::Fragment(kind, variant);
  Program& p = ProgramFor(kind, variant);
  p.tried = true;
  p.textured = variant != ShaderVariant::Untextured;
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
  if (!program->id) program = &ProgramFor(kind, ShaderVariant::Textured);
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
  m_draws = DrawStats{};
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
    if (a.material != b.material) return std::less<const Material*>()(a.material, b.material);
    return a.order < b.order;
  });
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
  // The state cache no longer knows what the driver holds.
  m_current = nullptr;
  m_state = GlState{};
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
    if (!Upload(*mesh)) continue;
    const float depth = glm::dot(bounds.center - m_cameraPos, forward);
    const int materials = renderer->MaterialCount();
    const int subMeshes = materials == 0 ? 1 : std::min(materials, mesh->SubMeshCount());
    for (int i = 0; i < subMeshes; ++i) {
      const Material* material = materials == 0 ? &m_default : renderer->DrawnMaterial(i);
      if (!material || mesh->Triangles(i).empty()) continue;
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
                    0};
      listFor(*material).push_back(item);
    }
  }
  for (const Drawable* drawable : scene.Drawables()) {
    if (!drawable->visible || !camera.DrawsLayer(drawable->layer)) continue;
    const Mesh* mesh = drawable->mesh;
    if (!mesh || mesh->VertexCount() == 0 || drawable->subMesh >= mesh->SubMeshCount()) continue;
    if (mesh->Triangles(drawable->subMesh).empty() || Outside(m_planes, drawable->worldBounds)) continue;
    if (!Upload(*mesh)) continue;
    const Material* material = drawable->material ? drawable->material : &m_default;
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
                  drawable->groupOrder};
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

void GlRenderer::Draw(const DrawItem& item) {
  Program* program = ProgramToDraw(item.kind, item.variant);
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
  // The inverse transpose up to scale (the shader renormalises), built from cofactors so that a
  // node squashed flat still gets finite normals.
  Mat3 normalMatrix(glm::cross(linear[1], linear[2]), glm::cross(linear[2], linear[0]),
                    glm::cross(linear[0], linear[1]));
  if (det < 0.0f) normalMatrix = -normalMatrix;
  m_gl.UniformMatrix4fv(program->model, 1, GL_FALSE, &model[0][0]);
  m_gl.UniformMatrix3fv(program->normalMatrix, 1, GL_FALSE, &normalMatrix[0][0]);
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
  const auto count = static_cast<GLsizei>(item.mesh->Triangles(item.subMesh).size());
  m_gl.DrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT,
                    reinterpret_cast<const void*>(offset * sizeof(std::uint32_t)));  // NOLINT
  ++m_draws.drawCalls;
  m_draws.triangles += count / 3;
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
  if (mips) m_gl.GenerateMipmap(GL_TEXTURE_2D);
  m_gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                     mips ? GL_LINEAR_MIPMAP_LINEAR : (linear ? GL_LINEAR : GL_NEAREST));
  m_gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
  const GLint wrap = texture.GetWrap() == Texture::Wrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  m_gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  m_gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

void GlRenderer::ReadPixels(std::vector<RGBA32>& pixels, int width, int height) {
  pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  m_gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
  m_gl.ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  for (RGBA32& p : pixels) p.a = 255;  // the window is opaque whatever alpha was written
}

}  // namespace qw
