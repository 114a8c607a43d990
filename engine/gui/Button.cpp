#include "gui/Button.h"

#include "gui/Image.h"
#include "scene/World.h"

namespace qw {

Image* Button::TargetImage() const { return m_image.Get(); }

void Button::Awake() { m_image = GetComponent<Image>(); }

void Button::OnDisable() { SetPressed(false); }

void Button::SetPressed(bool pressed) {
  if (pressed == m_pressed) return;
  m_pressed = pressed;
  Image* image = m_image.Get();
  if (!image) return;
  if (pressed) {
    // Code may have changed the picture (a sound on/off toggle): that is what comes back on release.
    m_spriteBeforePress = image->SpriteOverride();
    if (PressedSprite) image->SetSprite(PressedSprite.Get());
  } else if (NormalSprite) {
    image->SetSprite(NormalSprite.Get());
  } else if (PressedSprite) {
    image->SetSprite(m_spriteBeforePress);
  }
}

void Button::Click() {
  if (!Interactable || !IsActiveAndEnabled()) return;
  Operations& operations = GetWorld().GetOperations();
  // By index: an operation may close the panel this button is on, but the list itself stays.
  for (std::size_t i = 0; i < OnClick.size(); ++i) operations.Invoke(OnClick[i]);
}

}  // namespace qw
