#pragma once
// A bare world with pointer input and one canvas on a screen of a given size, for UI tests: nodes
// with rects are added below the canvas and frames are stepped (the canvas lays out at each frame's end).

#include <string>

#include "gui/Canvas.h"
#include "gui/Image.h"
#include "gui/RectTransform.h"
#include "input/Input.h"
#include "render/RenderScene.h"
#include "scene/World.h"

namespace qw::test {

struct RectPlacement {
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 size{100.0f, 100.0f};
  Vec2 position{0.0f, 0.0f};
  Vec2 pivot{0.5f, 0.5f};
};

class GuiScene {
 public:
  explicit GuiScene(int width = 540, int height = 960) {
    world.SetService(&input);
    world.AddSystem(input);
    SetScreen(width, height);
    canvas = &world.CreateNode("Canvas").AddComponent<Canvas>();
  }

  void SetScreen(int width, int height) {
    RenderScene::Of(world).SetScreenSize(width, height);
    input.SetScreenSize(static_cast<float>(width), static_cast<float>(height));
  }

  // A node with a rect below parent (the canvas when none).
  RectTransform& Add(const std::string& name, const RectPlacement& place = {}, Node* parent = nullptr) {
    Node& node = world.CreateNode(name, parent ? parent : &canvas->GetNode());
    auto& rect = node.AddComponent<RectTransform>();
    rect.AnchorMin = place.anchorMin;
    rect.AnchorMax = place.anchorMax;
    rect.SizeDelta = place.size;
    rect.AnchoredPosition = place.position;
    rect.Pivot = place.pivot;
    return rect;
  }
  Image& AddImage(const std::string& name, const RectPlacement& place = {}, Node* parent = nullptr) {
    return Add(name, place, parent).GetNode().AddComponent<Image>();
  }

  void Frame(float seconds = 1.0f / 60.0f) { world.Step(seconds); }

  // Where the centre of a rect is on screen, in pixels.
  Vec2 ScreenCentre(const RectTransform& rect) const {
    const Vec2 c = rect.Rect().Center();
    return canvas->WorldToScreenPoint(rect.GetNode().TransformPoint(Vec3(c, 0.0f)));
  }

  Input input;  // declared before the world, which keeps a pointer to it until it is gone
  World world;
  Canvas* canvas = nullptr;
};

}  // namespace qw::test
