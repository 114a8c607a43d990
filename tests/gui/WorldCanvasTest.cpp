// Canvases in world space: labels hanging in the 3D scene, drawn by the main camera with the scene
// and not by the UI camera, laid out in world units, sorted as one thing, coming and going from a
// pool without allocating, and leaving the screen's canvas as it was.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "gui/Canvas.h"
#include "gui/GuiSupport.h"
#include "gui/Image.h"
#include "gui/Text.h"
#include "render/Camera.h"
#include "render/RenderScene.h"
#include "scene/ComponentRegistry.h"
#include "scene/Layers.h"
#include "scene/World.h"
#include "support/AllocationCounter.h"

using namespace qw;
using test::RectPlacement;

namespace {

// A portrait screen. The expected pixel values below are worked out from these two, so they must
// stay the size given to the render scene in SetUp.
constexpr int kWidth = 540, kHeight = 960;

::testing::AssertionResult Near(const Vec3& expected, const Vec3& actual, float tolerance) {
  // Each axis is compared by itself and the tolerance is inclusive. A NaN on any axis fails, since
  // no comparison with it is true.
  if (glm::all(glm::lessThanEqual(glm::abs(expected - actual), Vec3(tolerance)))) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "expected (" << expected.x << ", " << expected.y << ", " << expected.z
                                       << "), got (" << actual.x << ", " << actual.y << ", " << actual.z << ")";
}

class WorldLabels : public ::testing::Test {
 protected:
  void SetUp() override {
    resources.AddFallbackRoot(QW_GENERATED_ASSETS_DIR);
    world.SetResources(&resources);
    RenderScene::Of(world).SetScreenSize(kWidth, kHeight);
    screen = &world.CreateNode("Screen").AddComponent<Canvas>();
    eye = &world.CreateNode("Main Camera").AddComponent<Camera>();  // at the origin, looking along +z
  }

  // A world-space canvas: Size canvas units, scale world units per canvas unit, at a place.
  Canvas& AddLabel(const std::string& name, Vec3 at, Vec2 size = {200, 100}, float scale = 0.01f,
                   Node* parent = nullptr) {
    Node& node = world.CreateNode(name, parent);
    node.SetLocalPosition(at);
    // The canvas is set up before it joins the node, so it is already in world space with its size
    // and scale when it is attached. The move empties the pointer, which is why the result is
    // taken from what AddComponent returns.
    auto canvas = std::make_unique<Canvas>();
    canvas->RenderMode = CanvasRenderMode::WorldSpace;
    canvas->Size = size;
    canvas->WorldScale = scale;
    return static_cast<Canvas&>(node.AddComponent(std::move(canvas)));
  }

  // The size goes into SizeDelta, which is added to the span between the anchors. With both
  // anchors at one point it is the size itself; with anchors {0,0} and {1,1} on a 200 x 100
  // parent, {-20,-20} gives 180 x 80.
  RectTransform& AddRect(Node& parent, const std::string& name, const RectPlacement& place = {}) {
    Node& node = world.CreateNode(name, &parent);
    auto& rect = node.AddComponent<RectTransform>();
    rect.AnchorMin = place.anchorMin;
    rect.AnchorMax = place.anchorMax;
    rect.SizeDelta = place.size;
    rect.AnchoredPosition = place.position;
    rect.Pivot = place.pivot;
    return rect;
  }
  Image& AddImage(Node& parent, const std::string& name, const RectPlacement& place = {}) {
    return AddRect(parent, name, place).GetNode().AddComponent<Image>();
  }

  // How many of the render scene's drawables draw this graphic's mesh (a graphic has one per
  // sub-mesh, registered while it is enabled), and how many of those are shown.
  int Registered(const Graphic& graphic) {
    int count = 0;
    for (const Drawable* d : RenderScene::Of(world).Drawables()) count += d->mesh == &graphic.GetMesh();
    return count;
  }
  int Shown(const Graphic& graphic) {
    int count = 0;
    for (const Drawable* d : RenderScene::Of(world).Drawables()) count += d->mesh == &graphic.GetMesh() && d->visible;
    return count;
  }

  // Layout, meshes and drawables are brought up to date by a step of the world, so the tests call
  // this between a change and the checks on it.
  void Frame(float seconds = 1.0f / 60.0f) { world.Step(seconds); }

  // The order of these members matters: resources is built with the registry, and the world is
  // given a pointer to resources. Members are destroyed from the last to the first, so the world
  // goes before what it points to.
  ComponentRegistry registry;
  Resources resources{QW_ASSETS_DIR, registry};
  World world;
  Canvas* screen = nullptr;
  Camera* eye = nullptr;
};

}  // namespace

TEST_F(WorldLabels, ALabelIsDrawnByTheMainCameraAtItsWorldPlaceAndNotByTheUiCamera) {
  Canvas& label = AddLabel("Label", {0, 0, 8});
  // 100 x 50 canvas units, centred 50 units right of the label's centre: 1 x 0.5 world units at x = 0.5.
  Image& patch = AddImage(label.GetNode(), "Patch", {{0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {50, 0}});
  Image& panel = AddImage(screen->GetNode(), "Panel");
  Frame();

  ASSERT_TRUE(label.IsWorldSpace());
  EXPECT_EQ(nullptr, label.UICamera()) << "a label in the world makes no camera of its own";
  EXPECT_TRUE(Near(Vec3(0.01f), label.GetNode().LocalScale(), 1e-6f));
  // The canvas's rect is centred on its node, so a size of 200 x 100 starts at (-100, -50).
  EXPECT_EQ((UiRect{-100, -50, 200, 100}), label.Rect());
  Vec3 corners[4];
  // Corner 0 is the bottom left and corner 2 the top right. The patch runs from x = 0 to 100 and y
  // = -25 to 25 in canvas units, and times 0.01 that is 0 to 1 and -0.25 to 0.25 in the world.
  patch.GetRectTransform()->GetWorldCorners(corners);
  EXPECT_TRUE(Near(Vec3(0, -0.25f, 8), corners[0], 1e-5f));
  EXPECT_TRUE(Near(Vec3(1, 0.25f, 8), corners[2], 1e-5f));

  const Drawable& drawn = patch.DrawnDrawable();
  EXPECT_TRUE(drawn.visible);
  EXPECT_EQ(UiVertexBuffer::kMaxSubMeshes, Registered(patch));
  EXPECT_EQ(1, Shown(patch)) << "one sub-mesh holds triangles";
  EXPECT_TRUE(Near(Vec3(0.5f, 0, 8), drawn.worldBounds.center, 1e-5f));
  EXPECT_TRUE(Near(Vec3(0.5f, 0.25f, 0), drawn.worldBounds.extents, 1e-5f));
  EXPECT_EQ(patch.GetNode().Layer(), drawn.layer);
  EXPECT_TRUE(eye->DrawsLayer(drawn.layer)) << "the main camera draws it";
  ASSERT_NE(nullptr, screen->UICamera());
  EXPECT_FALSE(screen->UICamera()->DrawsLayer(drawn.layer)) << "the UI camera does not";
  // Half the view's height at depth 8 is 8 x tan 30, about 4.62 world units, and covers 480
  // pixels. The patch's origin at x = 0.5 is therefore about 52 pixels right of the centre at 270,
  // near 322. The height sets the scale across as well, as pixels are square.
  const Vec3 onScreen = eye->WorldToScreenPoint(Vec3(drawn.model * Vec4(0, 0, 0, 1)));
  EXPECT_NEAR(kWidth * 0.5f + kHeight * 0.5f * 0.5f / (8 * std::tan(glm::radians(30.0f))), onScreen.x, 0.01f)
      << "seen right of the screen's centre, in perspective";

  // Drawn like the world's blended things: depth-tested, in the transparent pass at the canvas's queue.
  const Material& material = patch.DrawnMaterial();
  EXPECT_EQ(ShaderKind::Unlit, material.Kind());
  EXPECT_EQ(BlendMode::Alpha, material.Blend);
  EXPECT_EQ(Material::kTransparentQueue, material.GetRenderQueue());
  EXPECT_TRUE(material.IsTransparent());
  EXPECT_NE(0, drawn.sortGroup);
  EXPECT_EQ(0, drawn.sortOrder) << "not in the screen's UI order";

  // The screen's canvas is as it was: the UI layer, the UI shader, its own order, no group.
  const Drawable& flat = panel.DrawnDrawable();
  EXPECT_EQ(Layers::UI, flat.layer);
  EXPECT_EQ(ShaderKind::UI, panel.DrawnMaterial().Kind());
  EXPECT_EQ(0, flat.sortGroup);
  // Draw orders are doubled on the screen, so neighbours in the hierarchy lie two sort orders
  // apart.
  EXPECT_EQ(panel.DrawOrder() * 2, flat.sortOrder);
  EXPECT_EQ((std::vector<Graphic*>{&panel}), screen->Graphics());
  EXPECT_EQ((std::vector<Graphic*>{&patch}), label.Graphics());
}

TEST_F(WorldLabels, ALabelSortsAsOneThingAtItsCanvasInHierarchyOrderAndAGraphicMayAskForItsOwnQueue) {
  Canvas& label = AddLabel("Label", {1, 2, 8});
  Image& back = AddImage(label.GetNode(), "Back", {{0, 0}, {1, 1}, {0, 0}});
  Image& icon = AddImage(label.GetNode(), "Icon", {{0, 0.5f}, {0, 0.5f}, {40, 40}, {30, 0}});
  Image& badge = AddImage(icon.GetNode(), "Badge", {{1, 1}, {1, 1}, {10, 10}});
  Canvas& other = AddLabel("Other", {-1, 2, 8});
  Image& elsewhere = AddImage(other.GetNode(), "Elsewhere");
  icon.SetRenderQueue(4000);
  EXPECT_EQ(4000, icon.DrawnMaterial().GetRenderQueue()) << "at once, before the next layout";
  Frame();

  const std::vector<Image*> order = {&back, &icon, &badge};
  // All three share the group and the sort point, so only groupOrder can tell them apart. It has
  // to rise strictly, and Badge, as a child of Icon, comes after it.
  for (std::size_t i = 0; i < order.size(); ++i) {
    const Drawable& d = order[i]->DrawnDrawable();
    EXPECT_EQ(label.SortGroup(), d.sortGroup) << i;
    EXPECT_TRUE(Near(Vec3(1, 2, 8), d.sortPoint, 1e-6f)) << i << ": the canvas's place, wherever the graphic is";
    if (i > 0) {
      EXPECT_LT(order[i - 1]->DrawnDrawable().groupOrder, d.groupOrder) << i << ": hierarchy order";
    }
  }
  // Both labels are at the same depth, so distance along the view would not separate them; each
  // canvas needs a group of its own.
  EXPECT_NE(label.SortGroup(), other.SortGroup());
  EXPECT_EQ(other.SortGroup(), elsewhere.DrawnDrawable().sortGroup);

  EXPECT_EQ(3000, back.DrawnMaterial().GetRenderQueue());
  EXPECT_EQ(4000, icon.DrawnMaterial().GetRenderQueue());
  EXPECT_EQ(3000, badge.DrawnMaterial().GetRenderQueue()) << "a child keeps the canvas's queue";
  // The canvas's queue is a plain field and reaches its graphics with the next frame. A graphic
  // that has asked for its own queue is left out, so the icon stays at 4000.
  label.RenderQueue = 3500;
  Frame();
  EXPECT_EQ(3500, back.DrawnMaterial().GetRenderQueue());
  EXPECT_EQ(4000, icon.DrawnMaterial().GetRenderQueue());
  // -1 means no queue of its own. OwnRenderQueue keeps saying -1, while the material carries the
  // 3500 taken from the canvas.
  icon.SetRenderQueue(-1);
  Frame();
  EXPECT_EQ(3500, icon.DrawnMaterial().GetRenderQueue()) << "the canvas's again";
  EXPECT_EQ(-1, icon.OwnRenderQueue());
}

TEST_F(WorldLabels, RectsBelowALabelLayOutInCanvasUnitsAndFollowTheLabelsTurn) {
  Canvas& label = AddLabel("Label", {2, 1, 6}, {200, 100}, 0.005f);
  label.GetNode().SetLocalRotation(Math::AngleAxis(90, Dir::Up));
  RectTransform& inset = AddRect(label.GetNode(), "Inset", {{0, 0}, {1, 1}, {-20, -20}});
  // Anchor and pivot are both the top right corner and the offset is zero, so the node lies on the
  // inset's own corner: -90 + 180 = 90 across and -40 + 80 = 40 up.
  RectTransform& corner = AddRect(inset.GetNode(), "Corner", {{1, 1}, {1, 1}, {40, 40}, {0, 0}, {1, 1}});
  Frame();

  EXPECT_EQ((UiRect{-90, -40, 180, 80}), inset.Rect());
  EXPECT_TRUE(Near(Vec3(90, 40, 0), corner.GetNode().LocalPosition(), 1e-5f)) << "pinned to the inset's top right";
  Vec3 corners[4];
  corner.GetWorldCorners(corners);
  // Canvas units times 0.005 world units, turned with the label: +x of the canvas runs along -z of the world.
  const Vec3 topRight = Vec3(2, 1, 6) + label.GetNode().Rotation() * (Vec3(90, 40, 0) * 0.005f);
  EXPECT_TRUE(Near(topRight, corners[2], 1e-5f));
  // Worked out by hand, so that the expected point does not rest on Rotation() alone: 90 x 0.005 =
  // 0.45 along -z and 40 x 0.005 = 0.2 up.
  EXPECT_TRUE(Near(Vec3(2, 1.2f, 6 - 0.45f), topRight, 1e-5f));
}

TEST_F(WorldLabels, TextIsBakedForThePixelsTheMainCameraSeesTheLabelAt) {
  Canvas& label = AddLabel("Label", {0, 0, 8}, {200, 100}, 0.01f);
  Text& text = AddRect(label.GetNode(), "Value", {{0, 0}, {1, 1}, {0, 0}}).GetNode().AddComponent<Text>();
  text.FontSize = 80;
  text.SetText("+15");
  Frame();
  // At 8 units the screen's 960 pixels span 2 x 8 x tan 30 world units.
  const float near = kHeight / (16 * std::tan(glm::radians(30.0f))) * 0.01f;
  EXPECT_NEAR(near, label.ScaleFactor(), 1e-4f);
  const Texture* nearAtlas = text.DrawnMaterial().GetMainTexture();
  ASSERT_NE(nullptr, nearAtlas);
  EXPECT_EQ(3u, text.Quads().size());

  label.GetNode().SetLocalPosition({3, 0, 32});  // four times as far, off to one side: the depth counts
  Frame();
  // Depth 32 gives about 0.2598. The straight distance to the label, about 32.14, would give
  // 0.2587, which the tolerance is tight enough to refuse.
  EXPECT_NEAR(near / 4, label.ScaleFactor(), 1e-4f);
  EXPECT_NE(nearAtlas, text.DrawnMaterial().GetMainTexture()) << "a smaller atlas far away";

  eye->GetNode().SetLocalPosition({0, 0, 24});
  Frame();
  EXPECT_NEAR(near, label.ScaleFactor(), 1e-4f) << "the camera came closer";
  // The depth is 8 again, so the text must come back to the very same texture and not to a new one
  // of equal size.
  EXPECT_EQ(nearAtlas, text.DrawnMaterial().GetMainTexture());
}

TEST_F(WorldLabels, OnTheScreenAnOutlineIsOneQuadPerLetterAndInTheWorldEightMovedCopies) {
  // The UI shader fills a letter's grown quad from eight taps; the world's unlit shader cannot, so
  // a label in the world keeps the copies. The same text moved from one canvas to the other follows.
  Canvas& label = AddLabel("Label", {0, 0, 8});
  Text& onScreen = AddRect(screen->GetNode(), "OnScreen").GetNode().AddComponent<Text>();
  Text& inWorld = AddRect(label.GetNode(), "InWorld").GetNode().AddComponent<Text>();
  for (Text* text : {&onScreen, &inWorld}) {
    text->FontSize = 40;
    text->OutlineWidth = 3;
    text->SetText("+15");  // three visible letters
  }
  Frame();
  ASSERT_EQ(3u, onScreen.Quads().size());
  EXPECT_EQ((3 + 3) * 4, onScreen.GetMesh().VertexCount()) << "an outline quad under each letter";
  EXPECT_EQ((8 * 3 + 3) * 4, inWorld.GetMesh().VertexCount()) << "eight copies under each letter";

  // The outline quads are the letters' quads grown by the outline's width, and carry the reach in
  // atlas texels; the letters carry none. The world's copies carry nothing either.
  const auto& positions = onScreen.GetMesh().Vertices();
  const auto& normals = onScreen.GetMesh().Normals();
  ASSERT_EQ(positions.size(), normals.size());
  for (std::size_t q = 0; q < 3; ++q) {
    const Text::Quad& letter = onScreen.Quads()[q];
    EXPECT_TRUE(Near(Vec3(letter.min - Vec2(3), 0), positions[4 * q], 1e-4f)) << "letter " << q;
    EXPECT_TRUE(Near(Vec3(letter.max + Vec2(3), 0), positions[4 * q + 2], 1e-4f)) << "letter " << q;
    EXPECT_GT(normals[4 * q].z, 0.0f) << "letter " << q;
    EXPECT_EQ(0.0f, normals[4 * (3 + q)].z) << "the letter itself, " << q;
  }
  for (const Vec3& n : inWorld.GetMesh().Normals()) EXPECT_EQ(Vec3(0.0f), n);

  inWorld.GetNode().SetParent(&screen->GetNode());
  Frame();
  // The mesh drops from 108 vertices to 24, so a change of canvas has to rebuild it even though
  // the text and its style are the same.
  EXPECT_EQ((3 + 3) * 4, inWorld.GetMesh().VertexCount()) << "moved onto the screen";
}

TEST_F(WorldLabels, PooledLabelsComeAndGoAndFollowWhatTheyAreParentedTo) {
  auto templ = Node::NewTemplate("Bonus");
  auto canvas = std::make_unique<Canvas>();
  canvas->RenderMode = CanvasRenderMode::WorldSpace;
  templ->AddComponent(std::move(canvas));
  auto child = Node::NewTemplate("Star");
  child->AddComponent<RectTransform>().SizeDelta = {50, 50};
  child->AddComponent<Image>();
  templ->AddChild(std::move(child));
  templ->SetActive(false);  // as a pool copies it
  Node& poolNode = world.CreateNode("Pool");
  Node& racer = world.CreateNode("Racer");
  racer.SetLocalPosition({0, 0, 10});
  std::vector<Node*> copies;
  for (int i = 0; i < 8; ++i) copies.push_back(&world.Instantiate(*templ, &poolNode));
  auto star = [&](int i) { return copies[static_cast<std::size_t>(i)]->Child(0)->GetComponent<Image>(); };
  Frame();
  for (int i = 0; i < 8; ++i) EXPECT_EQ(0, Registered(*star(i))) << i << ": a copy in the pool is not in the scene";

  for (int i : {0, 1, 2}) {
    copies[static_cast<std::size_t>(i)]->SetActive(true);
    copies[static_cast<std::size_t>(i)]->SetParent(&racer, false);
    // Set after the change of parent, so it counts from the racer: label i ends up at (i, 1, 10).
    copies[static_cast<std::size_t>(i)]->SetLocalPosition({static_cast<float>(i), 1, 0});
  }
  Frame();
  for (int i : {0, 1, 2}) {
    EXPECT_EQ(1, Shown(*star(i))) << i;
    EXPECT_TRUE(Near(Vec3(static_cast<float>(i), 1, 10), star(i)->DrawnDrawable().worldBounds.center, 1e-5f)) << i;
  }
  racer.SetLocalPosition({0, 0, 12});
  Frame();
  EXPECT_TRUE(Near(Vec3(2, 1, 12), star(2)->DrawnDrawable().worldBounds.center, 1e-5f)) << "rides with the racer";

  copies[1]->SetParent(&poolNode, true);
  copies[1]->SetActive(false);
  Frame();
  EXPECT_EQ(0, Registered(*star(1))) << "given back: no longer in the scene";
  EXPECT_EQ(1, Shown(*star(0)));
  EXPECT_EQ(1, Shown(*star(2)));
  // The copy is still below the pool's node, which stays active throughout; only the copy's own
  // flag keeps it out of the scene.
  copies[1]->SetActive(true);
  Frame();
  EXPECT_EQ(1, Shown(*star(1))) << "handed out again";
}

TEST_F(WorldLabels, ALabelBelowTheScreensCanvasLaysOutItsOwnTree) {
  Canvas& label = AddLabel("Label", {0, 0, 8}, {200, 100}, 0.01f, &screen->GetNode());
  Image& patch = AddImage(label.GetNode(), "Patch");
  Image& panel = AddImage(screen->GetNode(), "Panel");
  Frame();
  // The inner canvas ends the outer one's tree: the patch is below the screen's node too, but is
  // listed by the label alone.
  EXPECT_EQ((std::vector<Graphic*>{&panel}), screen->Graphics());
  EXPECT_EQ(&label, patch.GetCanvas());
  EXPECT_NE(Layers::UI, patch.DrawnDrawable().layer);
  EXPECT_EQ(ShaderKind::Unlit, patch.DrawnMaterial().Kind());
}

TEST_F(WorldLabels, FramesOfManyLabelsComingAndGoingAllocateNothing) {
  Node& pool = world.CreateNode("Pool");
  Node* racers[] = {&world.CreateNode("Racer0"), &world.CreateNode("Racer1")};
  struct Label {
    Canvas* canvas;
    Text* value;
    Text* multiplier;
  };
  std::vector<Label> labels;
  for (int i = 0; i < 8; ++i) {
    Canvas& canvas = AddLabel("Label" + std::to_string(i), {0, 0, 0}, {300, 120}, 0.004f, &pool);
    AddImage(canvas.GetNode(), "Number", {{0, 0.5f}, {0, 0.5f}, {100, 100}, {0, 0}, {0, 0.5f}});
    Text& value =
        AddRect(canvas.GetNode(), "Value", {{0, 0}, {1, 1}, {-100, 0}, {50, 0}}).GetNode().AddComponent<Text>();
    value.FontSize = 90;
    Text& multiplier = AddRect(canvas.GetNode(), "Multiplier", {{1, 0}, {1, 0}, {100, 50}, {0, 0}, {1, 0}})
                           .GetNode()
                           .AddComponent<Text>();
    multiplier.FontSize = 50;
    canvas.GetNode().SetActive(false);
    labels.push_back({&canvas, &value, &multiplier});
  }
  const char* scores[] = {"+5", "+10", "+15", "+20"};
  const char* multipliers[] = {"x1", "x2", "x3", "x4"};
  // Each frame one label is handed out above a racer and the one handed out five frames ago goes
  // back; the racers and the camera move, so the labels are seen at a few sizes.
  auto frame = [&](int i) {
    const Label& out = labels[static_cast<std::size_t>(i % 8)];
    Node& give = out.canvas->GetNode();
    give.SetActive(true);
    give.SetParent(racers[i % 2], false);
    give.SetLocalPosition({0, 1, 0});
    out.value->SetText(scores[i % 4]);
    out.multiplier->SetText(multipliers[i % 4]);
    // (i + 3) % 8 is the label handed out five frames earlier: frame 5 hands out label 5 and takes
    // back label 0. In frames 0 to 4 it names labels 3 to 7, which are not out yet, so the check
    // below skips them.
    Node& take = labels[static_cast<std::size_t>((i + 3) % 8)].canvas->GetNode();
    if (take.ActiveSelf()) {
      take.SetParent(&pool, true);
      take.SetActive(false);
    }
    racers[0]->SetLocalPosition({-1, 0, 8.0f + static_cast<float>(i % 3) * 3});
    racers[1]->SetLocalPosition({1, 0, 10.0f + static_cast<float>(i % 5)});
    eye->GetNode().SetLocalRotation(Math::AngleAxis(static_cast<float>(i % 7), Dir::Up));
    Frame();
  };
  // A first pass to fill whatever is made once and kept, such as glyph atlases. The second pass
  // runs the same values of i, so it meets no text, distance or camera angle that this one has
  // not. 120 is a multiple of 8, so the handing out goes on without a break.
  for (int i = 0; i < 120; ++i) frame(i);
  int shown = 0;
  for (const Label& l : labels) shown += l.canvas->IsActiveAndEnabled() && l.value->DrawnDrawable().visible;
  EXPECT_EQ(5, shown) << "five labels out at a time";

  const std::int64_t before = AllocationCount();
  for (int i = 0; i < 120; ++i) frame(i);
  EXPECT_EQ(0, AllocationCount() - before);
  // Label 2 is handed out when i % 8 is 2; i % 4 is then 2 as well, which picks "+15".
  EXPECT_EQ("+15", labels[2].value->GetText()) << "the frames did change the labels";
}

TEST(WorldCanvasFields, BadValuesAreNamed) {
  struct Case {
    const char* what;
    void (*set)(Canvas&);
    const char* field;
  } cases[] = {
      {"a queue in the opaque pass", [](Canvas& c) { c.RenderQueue = 2500; }, "RenderQueue"},
      {"a queue past the last", [](Canvas& c) { c.RenderQueue = 5001; }, "RenderQueue"},
      {"no scale", [](Canvas& c) { c.WorldScale = 0; }, "WorldScale"},
      {"a scale that is not a number", [](Canvas& c) { c.WorldScale = std::nanf(""); }, "WorldScale"},
      {"a negative size",
       [](Canvas& c) {
         c.Size = {-1, 10};
       },
       "Size"},
      {"an endless size",
       [](Canvas& c) {
         c.Size = {10, INFINITY};
       },
       "Size"},
      {"no render mode", [](Canvas& c) { c.RenderMode = static_cast<CanvasRenderMode>(-1); }, "RenderMode"},
  };
  for (const Case& c : cases) {
    // A new canvas for each row, so the one bad value is the only thing CheckFields can object to.
    // It belongs to no node or world, so the check has to work on the fields alone.
    Canvas canvas;
    c.set(canvas);
    try {
      canvas.CheckFields();
      // Reached only if nothing was thrown. It records the failure and lets the remaining rows
      // run.
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const FieldError& e) {
      EXPECT_EQ(c.field, e.Path()) << c.what;
    }
  }
  Canvas fine;
  fine.RenderQueue = 4000;
  EXPECT_NO_THROW(fine.CheckFields());
}
