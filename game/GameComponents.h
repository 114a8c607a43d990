#pragma once

namespace qw {

class ComponentRegistry;

// Registers every component of the game by type name, so templates and scenes can name them.
void RegisterGameComponents(ComponentRegistry& registry);

}  // namespace qw
