/*
 * Pairs each enumeration with a table of names and offers two ways to turn a value into text. A
 * value's number is its index in the table, so enumerators and names have to stay in the same
 * order. EnumValueName gives an empty text for a value without a name, while EnumName gives
 * something readable for every value.
 */
#pragma once
// The game's enumerations. Each has None = -1 and closes with Count; designer fields name them by
// value ("JumpRamp") through EnumTraits.

#include <array>
#include <string_view>

#include "scene/Fields.h"

namespace qw {

// Starting at -1 puts the first real value at 0 and makes Count the number of real values: here
// Demo is 0, GameOver is 4 and Count is 5.
enum class GameMode { None = -1, Demo, LevelStart, GamePlay, LevelComplete, GameOver, Count };
enum class PlayerActionType { None = -1, Enter, Drive, FlipJump, Upgrade, Sink, LevelJump, CheatJump, Fall, Count };
enum class PropType { None = -1, JumpRamp, HighJumpRamp, LevelJumpRamp, Post, StaticJumpRamp, Count };
enum class EnemyType { None = -1, DuckEnemy, Count };
enum class PickupType { None = -1, CoinPickup, Count };
enum class BoostType { None = -1, Upgrade, Ramp, Count };
enum class SoundFXType { None = -1, Flip, Upgrade, Coin, Smash, Sink, Count };
enum class TrackDecalType { None = -1, Chequer, Wake, Count };
enum class PanelType { None = -1, Home, Game, GameOver, LevelComplete, Count };

template <>
struct EnumTraits<GameMode> {
  // The size is written out and has to grow with the enumeration. One name too many does not
  // compile, but one too few leaves an empty name at the end.
  static constexpr std::array<std::string_view, 5> Names = {"Demo", "LevelStart", "GamePlay", "LevelComplete",
                                                            "GameOver"};
};
template <>
struct EnumTraits<PlayerActionType> {
  static constexpr std::array<std::string_view, 8> Names = {"Enter", "Drive",     "FlipJump",  "Upgrade",
                                                            "Sink",  "LevelJump", "CheatJump", "Fall"};
};
template <>
struct EnumTraits<PropType> {
  static constexpr std::array<std::string_view, 5> Names = {"JumpRamp", "HighJumpRamp", "LevelJumpRamp", "Post",
                                                            "StaticJumpRamp"};
};
template <>
struct EnumTraits<EnemyType> {
  static constexpr std::array<std::string_view, 1> Names = {"DuckEnemy"};
};
template <>
struct EnumTraits<PickupType> {
  static constexpr std::array<std::string_view, 1> Names = {"CoinPickup"};
};
template <>
struct EnumTraits<BoostType> {
  static constexpr std::array<std::string_view, 2> Names = {"Upgrade", "Ramp"};
};
template <>
struct EnumTraits<SoundFXType> {
  static constexpr std::array<std::string_view, 5> Names = {"Flip", "Upgrade", "Coin", "Smash", "Sink"};
};
template <>
struct EnumTraits<TrackDecalType> {
  static constexpr std::array<std::string_view, 2> Names = {"Chequer", "Wake"};
};
template <>
struct EnumTraits<PanelType> {
  static constexpr std::array<std::string_view, 4> Names = {"Home", "Game", "GameOver", "LevelComplete"};
};

// The value's name as a child or key binds to it, empty for None or a value outside the list.
template <class E>
std::string_view EnumValueName(E value) {
  // Compared as a signed int first: None is -1 and fails the test for 0 or more, where a direct
  // cast to size_t would turn it into a huge index.
  const int i = static_cast<int>(value);
  const auto& names = EnumTraits<E>::Names;
  return i >= 0 && i < static_cast<int>(names.size()) ? names[static_cast<std::size_t>(i)] : std::string_view();
}

// The value's name for log lines ("JumpRamp"; "None" for -1, the number for anything else).
template <class E>
std::string EnumName(E value) {
  const int i = static_cast<int>(value);
  const auto& names = EnumTraits<E>::Names;
  if (i >= 0 && i < static_cast<int>(names.size())) return std::string(names[static_cast<std::size_t>(i)]);
  // Count has no name either and comes out as its number, so BoostType::Count gives "2".
  return i == -1 ? "None" : std::to_string(i);
}

}  // namespace qw
