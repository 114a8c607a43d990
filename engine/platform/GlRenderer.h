#pragma once
// Draws a RenderScene with OpenGL ES 3.0 (or desktop 3.3 core, the same calls). Per camera, in
// order of depth: clear (colour or depth), the opaque pass sorted by shader and material, the sky
// gradient at the far plane for cameras that clear to the sky (only uncovered pixels pass its
// depth test), the transparent pass back to front within each render queue (a drawable group, the
// graphics of one world-space canvas, at one depth and in its own order), then the UI-shader draws
// in their drawables' sortOrder (the canvas's hierarchy order); a UI camera with a higher depth
// draws the "UI" layer last. Meshes and textures are uploaded when first drawn and again only after
// they change. Nothing is allocated per frame once the lists have grown to the scene's size.
// At most two frames are in flight: each presented frame leaves a fence, and a new frame first
// waits for the fence of the frame before the previous one.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/FirstDrawBudget.h"
#include "platform/GlFunctions.h"
#include "platform/GlShaders.h"
#include "platform/Platform.h"
#include "render/Material.h"
#include "render/Mesh.h"

namespace qw {

class Camera;
class MeshRenderer;
class RenderScene;
struct RenderSettings;
class Texture;

class GlRenderer {
 public:
  // gl must be loaded for the current context; false from Ok() (after logging) when a shader fails.
  GlRenderer(const GlFunctions& gl, bool es);
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  bool Ok() const { return m_ok; }
  // Waits, if need be, until at most one earlier frame is still being drawn, then draws this one.
  void Render(RenderScene& scene, int width, int height);
  // After the buffers are swapped: marks the end of the frame with a fence.
  void FramePresented();
  void ReadPixels(std::vector<RGBA32>& pixels, int width, int height);

  // A software renderer (llvmpipe) builds the machine code for a program in each new state (blend,
  // depth, culling, sampler) at its first draw, some milliseconds each, and a start meets dozens.
  // With a budget above 0, the renderer's first frame draws only the clears and the sky, and each
  // later frame draws what it drew before, all of the UI, and new states of the world until their
  // first draws have taken `seconds` (none in a frame whose UI has new states: the UI goes first);
  // the rest of the world waits for the next frames (DrawStats::waiting counts it). So the first frame shows at once
  // and the scene arrives over the next few, each short. 0 (the default): everything is drawn in every frame.
  void SetFirstDrawBudget(double seconds) { m_firstDraws.SetSeconds(seconds); }

  // Draw calls and triangles of the last frame (for benchmarks and the frame-rate line).
  const DrawStats& LastFrameDraws() const { return m_draws; }
  int DrawCalls() const { return m_draws.drawCalls; }

 private:
  struct Program {
    unsigned id = 0;
    int model = -1, viewProj = -1, normalMatrix = -1, texST = -1, color = -1, tex = -1;
    int lightDir = -1, lightColor = -1, ambient = -1, cameraPos = -1;
    // Particles: the camera's right and up, and whether an untextured quad is a round spot.
    int cameraRight = -1, cameraUp = -1, softDisc = -1;
    int fog = -1, fogColor = -1;  // world shaders: the distance fog
    int tex2ST = -1, tex2 = -1;   // layered: the second texture
    int stamp = 0;                // the camera pass whose uniforms it holds
    bool tried = false;           // compiled (or failed to) already
    bool textured = false;        // samples the material's texture
    bool instanced = false;       // places each instance by its own attributes
    bool layered = false;         // and its second texture
  };
  // What the driver was last told, so unchanged state is not sent again (-1: unknown).
  struct GlState {
    int cull = -1, depthTest = -1, blending = -1, blendFunc = -1, depthWrite = -1, frontFace = -1;
    const Material* material = nullptr;  // whose colour, texture and offset the program holds
    const Program* program = nullptr;
  };
  struct DrawItem {
    const Mesh* mesh;
    const Material* material;
    const Mat4* model;
    int subMesh;
    int queue;
    ShaderKind kind;
    ShaderVariant variant;
    float depth;    // distance from the camera, for the transparent pass
    int order;      // collection order, so equal keys draw the same way every frame
    int sortOrder;  // UI draws: the canvas's drawing order
    int group;      // blended draws sorted as one (see Drawable::sortGroup); 0: none
    int groupOrder;
    // Opaque draws of one mesh, sub-mesh and material follow one another after sorting and are drawn
    // as one instanced draw by the first of them: its count of instances (1: drawn alone), and where
    // its instances start in m_instanceData; 0 for the others of its run.
    int instances = 1;
    int firstInstance = 0;
    bool mirrored = false;  // the model transform mirrors (front faces turn anticlockwise)
  };

  unsigned Compile(const char* vertex, const char* fragment, const char* what);
  // At set-up: the fallback and the sky. Every material form is compiled when a draw first needs
  // it: most scenes use a few of them, and each costs the start a compile (about 3 ms each on the
  // software renderer without its cache).
  void BuildPrograms();
  void BuildProgram(ShaderKind kind, ShaderVariant variant, bool instanced = false);
  // The program slot of a kind's form; decals are unlit drawing with the tint as their colour and
  // share the unlit programs.
  Program& ProgramFor(ShaderKind kind, ShaderVariant variant, bool instanced = false) {
    const ShaderKind k = kind == ShaderKind::Decal ? ShaderKind::Unlit : kind;
    return m_programs[static_cast<int>(k)][static_cast<int>(variant)][instanced ? 1 : 0];
  }
  // The program a draw of this kind and form uses, compiled now if it is the first; nullptr when
  // not even the fallback compiled.
  Program* ProgramToDraw(ShaderKind kind, ShaderVariant variant);
  // Marks the runs of opaque draws that can be one instanced draw and writes their instances'
  // placements, then sends them to the instance buffer.
  void GroupInstances();
  static ShaderVariant VariantOf(const Material& material, ShaderKind kind);
  void DrawCamera(RenderScene& scene, Camera& camera);
  void DrawSky(const RenderSettings& settings);
  void Collect(RenderScene& scene, Camera& camera);
  // Draws the item unless its first draw waits for a later frame (SetFirstDrawBudget).
  void Draw(const DrawItem& item);
  void DrawNow(const DrawItem& item);
  // The first-draw budget's answer for a state; one that waits is counted in DrawStats::waiting.
  FirstDrawBudget::Check CheckFirstDraw(std::uint64_t state, bool always);
  void Drawn(std::uint64_t state, std::chrono::steady_clock::time_point since);
  // Whether anything the UI shader draws has a state not drawn before (the first-draw budget).
  bool UiHasNewStates(RenderScene& scene) const;
  std::uint64_t StateOf(const DrawItem& item) const;
  // One draw of indexCount indices of the bound mesh from firstIndex.
  void DrawRange(std::size_t firstIndex, std::size_t indexCount);
  // One instanced draw of the bound mesh's range, placed by the instance buffer's entries from firstInstance.
  void DrawInstances(std::size_t firstIndex, std::size_t indexCount, int firstInstance, int instances);
  // Whether this camera's fog hides a surface of this material wholly beyond m_fogHidesBeyond.
  bool FogHides(const Material& material, ShaderKind kind) const;
  void ApplyState(const Material& material, ShaderKind kind);
  bool Upload(const Mesh& mesh);
  // Binds the texture to texture unit `unit` (uploading it first if it changed).
  void BindTexture(const Texture& texture, int unit = 0);
  // Levels 1 and on of a mipmapped texture, made on the CPU (render/MipLevels.h).
  void UploadMipLevels(const Texture& texture);
  static void ReleaseSlot(GpuSlot& slot);
  void WaitForFrameSlot();

  const GlFunctions& m_gl;
  bool m_es;
  bool m_ok = true;
  std::uint32_t m_context;
  Program m_programs[static_cast<int>(ShaderKind::Count) + 1][static_cast<int>(ShaderVariant::Count)][2];
  unsigned m_sky = 0;
  int m_skyInvViewProj = -1, m_skyTop = -1, m_skyHorizon = -1, m_skyHorizonLine = -1;
  unsigned m_emptyVao = 0;
  Material m_default{"Lit", "Default"};

  // Per-pass state.
  int m_stamp = 0;
  Mat4 m_viewProj{1.0f};
  Vec3 m_cameraPos{0.0f};
  Vec3 m_cameraRight{1.0f, 0.0f, 0.0f};
  Vec3 m_cameraUp{0.0f, 1.0f, 0.0f};
  Vec3 m_lightDir{0.0f, -1.0f, 0.0f};
  Vec3 m_lightColor{0.0f};
  Vec3 m_ambient{0.0f};
  Vec2 m_fog{0.0f};  // start, 1 / (end - start); (0, 0): no fog
  Vec3 m_fogColor{1.0f};
  float m_fogHidesBeyond = 0.0f;  // this camera's: opaque fogged surfaces farther are not drawn; 0: none
  Vec4 m_planes[6];
  const Program* m_current = nullptr;
  GlState m_state;
  DrawStats m_draws;
  bool m_errorReported = false;

  // Frames in flight. Without a wait nothing holds the CPU back: a software renderer with no
  // display to pace it (the offscreen driver) queued frame after frame, 1.7 GB after 2,400 frames
  // at 1280x720; on a phone each queued frame is a frame more of input latency.
  static constexpr int kFramesInFlight = 2;
  GLsync m_frameFences[kFramesInFlight] = {};
  int m_nextFence = 0;  // the slot the next fence goes in: the oldest fence, if any
  bool m_fenceReported = false;

  FirstDrawBudget m_firstDraws;  // SetFirstDrawBudget

  std::vector<DrawItem> m_opaque;
  std::vector<DrawItem> m_transparent;
  std::vector<DrawItem> m_ui;  // UI-shader draws, after everything else in the canvas's order
  std::vector<Camera*> m_cameras;
  std::vector<unsigned char> m_vertexScratch;
  // Per instance of the camera's instanced draws: the model matrix's and the normal matrix's columns.
  std::vector<float> m_instanceData;
  unsigned m_instanceBuffer = 0;
  std::vector<std::uint32_t> m_indexScratch;
  std::vector<RGBA32> m_mipScratch[2];  // a mip level and the one below it
};

}  // namespace qw
