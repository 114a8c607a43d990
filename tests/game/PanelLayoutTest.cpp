// The four shipped panels laid out headless at phone, tablet and desktop window shapes, each opened
// as the --panel preview opens it (sample values, the in-game overlays shown): nothing the panel
// shows runs into anything else, every control lies on the screen and outside the top and bottom
// 5 % (notches and home bars), and every label's text fits its box.

#include <string>
#include <vector>

#include "game/UiSceneSupport.h"
#include "gui/Button.h"
#include "gui/Canvas.h"
#include "gui/Graphic.h"
#include "gui/RectTransform.h"
#include "gui/Text.h"

using namespace qw;

namespace {

struct WindowSize {
  int width, height;
};

std::string SizeName(const WindowSize& s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

std::string RectName(const UiRect& r) {
  return "[" + std::to_string(r.x) + ", " + std::to_string(r.y) + " .. " + std::to_string(r.x + r.width) + ", " +
         std::to_string(r.y + r.height) + "]";
}

bool Overlap(const UiRect& a, const UiRect& b) {
  constexpr float kTouch = 0.5f;  // edges that meet are not an overlap
  return a.x + kTouch < b.x + b.width && b.x + kTouch < a.x + a.width && a.y + kTouch < b.y + b.height &&
         b.y + kTouch < a.y + a.height;
}

UiRect Union(const UiRect& a, const UiRect& b) {
  const Vec2 lo = glm::min(a.Min(), b.Min()), hi = glm::max(a.Max(), b.Max());
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

bool Inside(const UiRect& inner, const UiRect& outer) {
  constexpr float kSlack = 0.5f;
  return inner.x >= outer.x - kSlack && inner.y >= outer.y - kSlack &&
         inner.x + inner.width <= outer.x + outer.width + kSlack &&
         inner.y + inner.height <= outer.y + outer.height + kSlack;
}

class PanelLayout : public test::UiScene {
 protected:
  void SetUp() override {}  // each case launches at its own window size

  Canvas& UiCanvas() { return *Ui().GetComponent<Canvas>(); }

  // A rect in the canvas node's own units (its scale and the animators' scales included).
  UiRect InCanvas(const RectTransform& rect) {
    Vec3 corners[4];
    rect.GetWorldCorners(corners);
    const Node& canvas = UiCanvas().GetNode();
    Vec2 lo(canvas.InverseTransformPoint(corners[0])), hi = lo;
    for (const Vec3& c : corners) {
      const Vec2 p(canvas.InverseTransformPoint(c));
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
  }

  // What a node shows: the box around the rects of the active graphics at and below it.
  bool Shown(Node& node, UiRect& box) {
    std::vector<Graphic*> graphics;
    node.GetComponentsInChildren(graphics);
    bool any = false;
    for (Graphic* g : graphics) {
      const RectTransform* rect = g->GetComponent<RectTransform>();
      if (!rect || !g->GetNode().ActiveInHierarchy() || !g->Enabled()) continue;
      const UiRect r = InCanvas(*rect);
      box = any ? Union(box, r) : r;
      any = true;
    }
    return any;
  }
};

// The window shapes a phone, a tablet and a desktop window give: 9:16, 9:19.5, 9:20, 3:4 both ways,
// 16:9 and a wide short window.
constexpr WindowSize kSizes[] = {{540, 960},  {540, 1170}, {720, 1600}, {768, 1024},
                                 {1024, 768}, {1280, 720}, {1280, 590}};
const char* const kPanelNames[] = {"Home", "Game", "GameOver", "LevelComplete"};

}  // namespace

TEST_F(PanelLayout, NothingOverlapsControlsStayClearOfTheEdgesAndTextFitsAtEveryWindowShape) {
  for (const WindowSize& size : kSizes)
    for (const char* name : kPanelNames) {
      windowWidth = size.width;
      windowHeight = size.height;
      Launch("", {{"--panel", name}});
      Frames(40);  // past the panel's way in
      const std::string where = std::string(name) + " at " + SizeName(size);
      const PanelType type = Ui().ActivePanel();
      ASSERT_NE(PanelType::None, type) << where;
      Node& panel = Ui().Panel(type)->Transform();

      const UiRect screen = UiCanvas().Rect();
      const float inset = UiCanvas().SafeInset();
      const UiRect clear{screen.x, screen.y + inset, screen.width, screen.height - 2 * inset};
      EXPECT_NEAR(0.05f * screen.height, inset, 0.01f) << where;

      // The panel's items: the children of its content (the safe-area "Content" node when it has one).
      // The position labels follow the racers over the scene and are left out.
      Node* content = Extensions::FindIncludingInactive(&panel, "Content");
      if (!content) content = &panel;
      struct Item {
        std::string name;
        UiRect box;
      };
      std::vector<Item> items;
      for (std::size_t i = 0; i < content->ChildCount(); ++i) {
        Node& child = *content->Child(i);
        UiRect box;
        if (!child.ActiveInHierarchy() || child.Name() == "PlayerPositions" || !Shown(child, box)) continue;
        items.push_back({child.Name(), box});
        EXPECT_TRUE(Inside(box, screen)) << where << ": " << child.Name() << " " << RectName(box)
                                         << " leaves the screen " << RectName(screen);
      }
      EXPECT_GE(items.size(), 3u) << where;
      for (std::size_t i = 0; i < items.size(); ++i)
        for (std::size_t j = i + 1; j < items.size(); ++j)
          EXPECT_FALSE(Overlap(items[i].box, items[j].box))
              << where << ": " << items[i].name << " " << RectName(items[i].box) << " overlaps " << items[j].name << " "
              << RectName(items[j].box);

      std::vector<Button*> buttons;
      panel.GetComponentsInChildren(buttons);
      int controls = 0;
      for (Button* button : buttons) {
        const RectTransform* rect = button->GetComponent<RectTransform>();
        if (!rect || !button->GetNode().ActiveInHierarchy()) continue;
        ++controls;
        const UiRect box = InCanvas(*rect);
        EXPECT_TRUE(Inside(box, clear)) << where << ": control " << button->GetNode().Name() << " " << RectName(box)
                                        << " is not inside the screen less its top and bottom 5 % " << RectName(clear);
      }
      EXPECT_GE(controls, 1) << where;

      std::vector<Text*> labels;
      panel.GetComponentsInChildren(labels);
      std::vector<std::pair<std::string, UiRect>> texts;
      for (Text* label : labels) {
        const RectTransform* rect = label->GetComponent<RectTransform>();
        if (!rect || !label->GetNode().ActiveInHierarchy() || label->GetText().empty()) continue;
        if (label->GetNode().Parent() && label->GetNode().Parent()->Name() == "PlayerPositions") continue;
        const std::string path = label->GetNode().Parent()->Name() + "/" + label->GetNode().Name();
        const Vec2 room = rect->Size(), used = label->TextSize();
        EXPECT_LE(used.x, room.x + 0.5f) << where << ": \"" << label->GetText() << "\" (" << path << ") is " << used.x
                                         << " wide in a box " << room.x << " wide";
        EXPECT_LE(used.y, room.y + 0.5f) << where << ": \"" << label->GetText() << "\" (" << path << ") is " << used.y
                                         << " tall in a box " << room.y << " tall";
        texts.emplace_back(path, InCanvas(*rect));
      }
      // Labels never run into each other either (a label inside another's box would be nested,
      // which no panel does).
      for (std::size_t i = 0; i < texts.size(); ++i)
        for (std::size_t j = i + 1; j < texts.size(); ++j)
          EXPECT_FALSE(Overlap(texts[i].second, texts[j].second))
              << where << ": label " << texts[i].first << " " << RectName(texts[i].second) << " overlaps "
              << texts[j].first << " " << RectName(texts[j].second);
    }
}
