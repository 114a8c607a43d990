#pragma once
// One thing fed to pointer input, as a recording keeps it and a replay feeds it back: a device
// event (whoever fed it: the platform, a test, a game-side bot), a change of the screen size, or a
// signal a script or code produced.

#include <cstdint>

#include "core/Math.h"

namespace qw {

enum class InputEventKind : std::uint8_t {
  MouseDown,
  MouseUp,
  MouseMove,
  FingerDown,
  FingerMove,
  FingerUp,
  SpaceDown,
  SpaceUp,
  ReleaseAll,
  ScreenSize,  // Position holds width and height
  CodeHold,    // Input::SetScriptedHold; Held says which way
  ScriptHold,  // the hold script's held state changed (Held)
};
inline constexpr int kInputEventKinds = 12;

struct InputEvent {
  InputEventKind Kind = InputEventKind::MouseMove;
  bool Held = false;        // CodeHold, ScriptHold
  std::int64_t Finger = 0;  // Finger*
  Vec2 Position{0.0f};      // mouse and finger events, ScreenSize
};

// Hears every event input takes in, in the order it takes them, and the end of each frame's latch.
class InputListener {
 public:
  virtual ~InputListener() = default;
  virtual void OnInputEvent(const InputEvent& event) = 0;
  // Input::PreUpdate latched the frame (of frameTime real seconds): what came before it belongs to it.
  virtual void OnInputLatched(float frameTime) = 0;
};

}  // namespace qw
