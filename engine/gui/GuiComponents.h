#pragma once
// Registers the UI toolkit's components (Canvas, CanvasGroup, RectTransform, Image, Button,
// Animator, and the text side's) so templates can name them.

namespace qw {
class ComponentRegistry;
void RegisterGuiComponents(ComponentRegistry& registry);
}  // namespace qw
