#pragma once
// Named layers of scene nodes. Physics filters ray casts and contacts by them; the camera may cull by them.

#include <string_view>

namespace qw::Layers {

inline constexpr int Default = 0;
inline constexpr int Player = 1;
inline constexpr int Pickup = 2;
inline constexpr int Prop = 3;
inline constexpr int Enemy = 4;
inline constexpr int Water = 5;
inline constexpr int UI = 6;
inline constexpr int Curve = 7;  // the flume's curve pieces, which light up as the user's boat rides them
inline constexpr int Count = 8;

// Layer number of a name ("Player"), or -1 for a name that is not a layer.
int FromName(std::string_view name);
// Name of a layer number, or "" when out of range.
std::string_view Name(int layer);

}  // namespace qw::Layers
