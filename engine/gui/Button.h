#pragma once
// A control that calls named operations when tapped. It sits on a node with a RectTransform and
// usually an Image (the picture it swaps while held down). A click is a press that began on the
// button and a release on it again; a press elsewhere that ends on it does nothing, and dragging off
// it while held gives the press up. The canvas routes the pointer (see Canvas::Raycast): the topmost
// hit wins, and a button that is not Interactable lets presses through to what lies under it.
//
// In a template: { "type": "Button", "OnClick": ["Main.PlayGame"], "PressedSprite": "sprites/Ui#PlayButtonDown" }

#include <string>
#include <vector>

#include "gui/Sprite.h"
#include "scene/AssetRef.h"
#include "scene/Component.h"

namespace qw {

class Image;

class Button : public Component {
  QW_COMPONENT(Button)

 public:
  bool Interactable = true;
  AssetRef<Sprite> NormalSprite;     // shown when not held (none: the image's own sprite)
  AssetRef<Sprite> PressedSprite;    // shown while held (none: no swap)
  std::vector<std::string> OnClick;  // operations, called in order

  void VisitFields(FieldVisitor& v) override {
    v("Interactable", Interactable);
    v("NormalSprite", NormalSprite);
    v("PressedSprite", PressedSprite);
    v("OnClick", OnClick);
  }

  bool IsPressed() const { return m_pressed; }
  // The image on the button's node (nullptr when there is none).
  Image* TargetImage() const;

  // ---- the canvas calls these ----
  void SetPressed(bool pressed);
  // Calls every OnClick operation.
  void Click();

  void Awake() override;
  void OnDisable() override;

 private:
  Ref<Image> m_image;
  const Sprite* m_spriteBeforePress = nullptr;  // the image's override when the press began
  bool m_pressed = false;
};

}  // namespace qw
