#include "gui/GuiComponents.h"

#include "gui/Animator.h"
#include "gui/Button.h"
#include "gui/Canvas.h"
#include "gui/Image.h"
#include "gui/RectTransform.h"
#include "gui/Text.h"
#include "scene/ComponentRegistry.h"

namespace qw {

namespace {

// Labels that name no font load the default one as they wake: every screen of a scene would go
// blank, so a missing or damaged default font is a start-up error, reported once, not per label.
void LoadDefaultFont(Resources& resources) {
  try {
    resources.Load<Font>(Text::kDefaultFont);
  } catch (const AssetError& e) {
    throw AssetError(e.GetKind(), std::string(e.what()) + " (the labels' default font)");
  }
}

}  // namespace

void RegisterGuiComponents(ComponentRegistry& registry) {
  registry.Register<Canvas>();
  registry.Register<CanvasGroup>();
  registry.Register<RectTransform>();
  registry.Register<Image>();
  registry.Register<Text>();
  registry.Register<Button>();
  registry.Register<Animator>();
  registry.AddStartUpLoad(&LoadDefaultFont);
}

}  // namespace qw
