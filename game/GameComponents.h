#pragma once

namespace qw {

class ComponentRegistry;

// Registers every component of the game by type name, so templates and scenes can name them, and
// the engine's components that its templates name.
void RegisterGameComponents(ComponentRegistry& registry);

}  // namespace qw
