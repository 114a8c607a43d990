#pragma once
// Pointer input as the game sees it: one "screen held" signal (hold to accelerate, let go to stop)
// and the positions of its presses and releases for UI buttons.
//
// The platform layer feeds device events between frames; PreUpdate (step 2 of the frame) latches
// them, so every component sees the same state for the whole frame. Sources of the held signal:
// the primary mouse button, any finger, the space bar, a HoldScript on game time, and a direct
// hold set by code. The screen is held while any of them holds.
//
// Edges are those of the held signal since the previous frame, each reported in one frame only. A
// tap that goes down and up between two frames reports pressed and released with IsScreenHeld false
// (a quick tap on a button is never lost); a release and new press between frames reports both with
// IsScreenHeld true. Several taps between two frames count as one; the positions are the last ones.
//
// Positions are screen pixels, origin at the bottom-left, y up. The pointer is the mouse and the
// first finger down (when it lifts, the oldest finger still down takes over). Presses and releases
// without a position (space bar, script, code) report the screen centre once SetScreenSize is
// called, the last pointer position before that.
//
// Everything fed (by any caller: the platform, a test, a game-side bot) and every change a script
// makes reaches a listener as an InputEvent, in order, and the listener hears when each frame is
// latched: that is a recording. While replaying, the feeding methods and the scripts are ignored and
// only Replay feeds, so a recorded run's input comes back exactly, whoever fed it the first time.

#include <array>
#include <cstdint>
#include <vector>

#include "core/Math.h"
#include "input/HoldScript.h"
#include "input/InputEvent.h"
#include "input/TouchScript.h"
#include "scene/World.h"

namespace qw {

class Input : public WorldSystem {
 public:
  // Fingers beyond this many at once are ignored.
  static constexpr int MaxFingers = 10;
  // Scripted touches are fingers numbered from here (far from any device's finger ids).
  static constexpr std::int64_t ScriptFingerBase = -(std::int64_t{1} << 62);

  // The world's input (its Input service), or an idle one that is never held when none is set.
  static const Input& Of(const World& world);

  // ---- feeding (platform, tests, tools) ----
  void MouseDown(Vec2 position);
  void MouseUp(Vec2 position);
  void MouseMove(Vec2 position);
  void FingerDown(std::int64_t finger, Vec2 position);
  void FingerMove(std::int64_t finger, Vec2 position);
  void FingerUp(std::int64_t finger, Vec2 position);
  void SpaceDown();
  void SpaceUp();
  // The window lost focus: the mouse, fingers and space bar let go (their later up events do
  // nothing). The script and the code hold are not devices and keep holding.
  void ReleaseAll();
  void SetScreenSize(float width, float height);

  // ---- scripted ----
  // Game time is the world's own (absolute, not counted from the call). Holds wholly in the past
  // when it is set are not replayed.
  void SetHoldScript(HoldScript script);
  void ClearHoldScript() { SetHoldScript(HoldScript()); }
  void SetScriptedHold(bool held);
  // Touches on game time, fed as fingers in PreUpdate (each a finger of its own); touches that
  // have started when it is set go down at once, those wholly in the past are not replayed. A focus
  // loss lifts a scripted finger like any other.
  void SetTouchScript(const TouchScript& script);

  // ---- recording and replay ----
  // The listener hears every event taken in from now on (nullptr: none). Not owned.
  void SetListener(InputListener* listener) { m_listener = listener; }
  // While replaying, the feeding methods above and the scripts are ignored.
  void SetReplaying(bool replaying) { m_replaying = replaying; }
  bool Replaying() const { return m_replaying; }
  // Feeds a recorded event as it was taken in the first time (the listener does not hear it).
  void Replay(const InputEvent& event) { Apply(event); }

  void PreUpdate(World& world) override;

  // ---- the frame's state ----
  bool IsScreenHeld() const { return m_held; }
  bool WasPressedThisFrame() const { return m_pressed; }
  bool WasReleasedThisFrame() const { return m_released; }
  // Where the latest press and release happened (kept until the next one).
  Vec2 PressPosition() const { return m_pressPosition; }
  Vec2 ReleasePosition() const { return m_releasePosition; }
  // The last known pointer position (also while nothing is held: mouse hover).
  Vec2 PointerPosition() const { return m_pointerPosition; }

 private:
  struct Finger {
    std::int64_t id;
    Vec2 position;
  };

  struct TouchEdge {
    double time;
    int touch;  // index in m_touches
    bool down;
  };

  // A feeding method's event: heard and applied unless replaying.
  void Take(const InputEvent& event);
  void Apply(const InputEvent& event);
  void FollowTouches(double now);
  void ScriptFinger(int touch, bool down);

  bool DeviceHeld() const { return m_mouseDown || m_fingerCount > 0 || m_spaceDown || m_codeHold; }
  int FindFinger(std::int64_t finger) const;
  // Brings the held signal up to date, noting an edge where it changes; at is where the change
  // happened, nullptr when it has no position.
  void Track(const Vec2* at);
  void SetSignal(bool held, const Vec2* at);

  // Sources, as fed since the last frame.
  bool m_mouseDown = false;
  bool m_spaceDown = false;
  bool m_codeHold = false;
  std::array<Finger, MaxFingers> m_fingers{};  // in the order they went down: [0] is the pointer
  int m_fingerCount = 0;
  HoldScript m_script;
  bool m_scriptFresh = false;  // set since the last frame: sample it before following its changes
  bool m_scriptHeld = false;   // the script's state at m_sampledAt
  double m_sampledAt = 0.0;    // game time of the last frame
  std::vector<ScriptedTouch> m_touches;
  std::vector<TouchEdge> m_touchEdges;  // every touch's down and up, in order of time
  std::size_t m_nextTouchEdge = 0;
  bool m_touchesFresh = false;
  Vec2 m_screenSize{0.0f};
  InputListener* m_listener = nullptr;
  bool m_replaying = false;
  Vec2 m_pointer{0.0f};

  // The held signal and its edges since the last frame.
  bool m_signal = false;
  bool m_pressSeen = false;
  bool m_releaseSeen = false;
  Vec2 m_pressAt{0.0f};
  Vec2 m_releaseAt{0.0f};

  // Latched by PreUpdate.
  bool m_held = false;
  bool m_pressed = false;
  bool m_released = false;
  Vec2 m_pressPosition{0.0f};
  Vec2 m_releasePosition{0.0f};
  Vec2 m_pointerPosition{0.0f};
};

}  // namespace qw
