/*
 * Merges device and script input into one held signal and latches it once a frame. Each input
 * becomes an event that goes through Take, which tells the listener, and then Apply, which updates
 * the raw state. Track works out the signal from that state, and SetSignal notes its presses and
 * releases until PreUpdate copies them into the frame's values. PreUpdate also feeds in the script
 * changes since the last sampled game time, so it must run once they are due.
 */
#include "input/Input.h"

#include <algorithm>
#include <utility>

namespace qw {

namespace {

InputEvent At(InputEventKind kind, Vec2 position, std::int64_t finger = 0) {
  InputEvent event;
  event.Kind = kind;
  event.Position = position;
  event.Finger = finger;
  return event;
}

InputEvent Signal(InputEventKind kind, bool held = false) {
  InputEvent event;
  event.Kind = kind;
  event.Held = held;
  return event;
}

}  // namespace

const Input& Input::Of(const World& world) {
  // Worlds without an Input service share this one instance, so callers get a valid reference
  // either way.
  static const Input idle;
  const Input* input = world.GetService<Input>();
  return input ? *input : idle;
}

void Input::MouseDown(Vec2 position) { Take(At(InputEventKind::MouseDown, position)); }
void Input::MouseUp(Vec2 position) { Take(At(InputEventKind::MouseUp, position)); }
void Input::MouseMove(Vec2 position) { Take(At(InputEventKind::MouseMove, position)); }
void Input::FingerDown(std::int64_t finger, Vec2 position) { Take(At(InputEventKind::FingerDown, position, finger)); }
void Input::FingerMove(std::int64_t finger, Vec2 position) { Take(At(InputEventKind::FingerMove, position, finger)); }
void Input::FingerUp(std::int64_t finger, Vec2 position) { Take(At(InputEventKind::FingerUp, position, finger)); }
void Input::SpaceDown() { Take(Signal(InputEventKind::SpaceDown)); }
void Input::SpaceUp() { Take(Signal(InputEventKind::SpaceUp)); }
void Input::ReleaseAll() { Take(Signal(InputEventKind::ReleaseAll)); }
void Input::SetScriptedHold(bool held) { Take(Signal(InputEventKind::CodeHold, held)); }

void Input::SetScreenSize(float width, float height) {
  // The platform says it every frame; only a change is an event.
  if (Vec2(width, height) == m_screenSize) return;
  Take(At(InputEventKind::ScreenSize, Vec2(width, height)));
}

void Input::Take(const InputEvent& event) {
  // During a replay, live calls and script changes stop here. Apply has no such check.
  if (m_replaying) return;
  // The listener hears of events that Apply will ignore too, such as a finger beyond MaxFingers.
  if (m_listener) m_listener->OnInputEvent(event);
  Apply(event);
}

// Gives the finger's place in m_fingers, or -1 when it is not down. Place 0 is the finger the
// pointer follows.
int Input::FindFinger(std::int64_t finger) const {
  for (int i = 0; i < m_fingerCount; ++i)
    if (m_fingers[static_cast<std::size_t>(i)].id == finger) return i;
  return -1;
}

void Input::Apply(const InputEvent& event) {
  const Vec2 position = event.Position;
  switch (event.Kind) {
    case InputEventKind::MouseDown:
    case InputEventKind::MouseUp:
      m_pointer = position;
      m_mouseDown = event.Kind == InputEventKind::MouseDown;
      Track(&position);
      break;
    case InputEventKind::MouseMove: m_pointer = position; break;
    case InputEventKind::FingerDown: {
      if (const int index = FindFinger(event.Finger); index >= 0) {  // a repeated down is a move
        m_fingers[static_cast<std::size_t>(index)].position = position;
        if (index == 0) m_pointer = position;
        break;
      }
      // A finger that finds no room is not stored, so its later moves and its lift are ignored as
      // well.
      if (m_fingerCount == MaxFingers) break;
      m_fingers[static_cast<std::size_t>(m_fingerCount++)] = {event.Finger, position};
      if (m_fingerCount == 1) m_pointer = position;
      Track(&position);
      break;
    }
    case InputEventKind::FingerMove: {
      const int index = FindFinger(event.Finger);
      if (index < 0) break;
      m_fingers[static_cast<std::size_t>(index)].position = position;
      if (index == 0) m_pointer = position;
      break;
    }
    case InputEventKind::FingerUp: {
      const int index = FindFinger(event.Finger);
      if (index < 0) break;
      // Closing the gap keeps the fingers in landing order. If 5, 7 and 9 are down and 5 lifts, 7
      // moves to place 0 and the pointer jumps to it.
      for (int i = index; i + 1 < m_fingerCount; ++i)
        m_fingers[static_cast<std::size_t>(i)] = m_fingers[static_cast<std::size_t>(i + 1)];
      --m_fingerCount;
      if (index == 0) m_pointer = m_fingerCount > 0 ? m_fingers[0].position : position;
      Track(&position);
      break;
    }
    case InputEventKind::SpaceDown:
    case InputEventKind::SpaceUp:
      m_spaceDown = event.Kind == InputEventKind::SpaceDown;
      Track(nullptr);
      break;
    case InputEventKind::ReleaseAll: {
      // Read before the state is cleared, because it decides whether the release is placed at the
      // pointer. A script hold is not cleared here, so the signal stays held while m_scriptHeld is
      // set.
      const bool pointerDown = m_mouseDown || m_fingerCount > 0;
      m_mouseDown = false;
      m_fingerCount = 0;
      m_spaceDown = false;
      Track(pointerDown ? &m_pointer : nullptr);
      break;
    }
    case InputEventKind::ScreenSize: m_screenSize = position; break;
    case InputEventKind::CodeHold:
      m_codeHold = event.Held;
      Track(nullptr);
      break;
    case InputEventKind::ScriptHold:
      m_scriptHeld = event.Held;
      Track(nullptr);
      break;
  }
}

void Input::SetHoldScript(HoldScript script) {
  m_script = std::move(script);
  // Makes the next PreUpdate set the script's hold state afresh, replacing whatever the earlier
  // script left.
  m_scriptFresh = true;
}

void Input::SetTouchScript(const TouchScript& script) {
  // Lift the fingers of the script before; what they were pressing is released where they were.
  for (const TouchEdge& edge : m_touchEdges)
    if (!edge.down && edge.time > m_sampledAt) ScriptFinger(edge.touch, false);
  // The old touches are replaced only after the loop above, since ScriptFinger looks up positions
  // in them. That loop may also lift touches that had not begun, and Apply ignores those.
  m_touches = script.Touches();
  m_touchEdges.clear();
  m_touchEdges.reserve(m_touches.size() * 2);
  for (std::size_t i = 0; i < m_touches.size(); ++i) {
    m_touchEdges.push_back({m_touches[i].Start, static_cast<int>(i), true});
    m_touchEdges.push_back({m_touches[i].End, static_cast<int>(i), false});
  }
  // At one moment fingers lift before others land, so a touch that ends where the next begins is two taps.
  std::sort(m_touchEdges.begin(), m_touchEdges.end(), [](const TouchEdge& a, const TouchEdge& b) {
    // Touches 1-2 and 2-3 sort as down at 1, up at 2, down at 2, up at 3. The touch number settles
    // what is still equal.
    return a.time != b.time ? a.time < b.time : (a.down != b.down ? !a.down : a.touch < b.touch);
  });
  m_nextTouchEdge = 0;
  m_touchesFresh = true;
}

void Input::ScriptFinger(int touch, bool down) {
  const ScriptedTouch& t = m_touches[static_cast<std::size_t>(touch)];
  // Script fractions run from the top-left; input's pixels from the bottom-left.
  const Vec2 at(t.X * m_screenSize.x, (1.0f - t.Y) * m_screenSize.y);
  // A touch gets the same number for its down and its up, so the lift finds the finger that
  // landed.
  const std::int64_t finger = ScriptFingerBase + touch;
  if (down) {
    FingerDown(finger, at);
  } else {
    FingerUp(finger, at);
  }
}

void Input::FollowTouches(double now) {
  if (m_touchesFresh) {
    m_touchesFresh = false;
    // Touches under way go down now; the rest of the past is skipped.
    for (std::size_t i = 0; i < m_touches.size(); ++i)
      if (m_touches[i].Start <= m_sampledAt && m_sampledAt < m_touches[i].End) ScriptFinger(static_cast<int>(i), true);
    // Skips edges the loop above has dealt with, or a touch under way would go down twice. At
    // sampled time 5, touches 1-2 and 4-8 put the second finger down and leave just the edge at 8.
    while (m_nextTouchEdge < m_touchEdges.size() && m_touchEdges[m_nextTouchEdge].time <= m_sampledAt)
      ++m_nextTouchEdge;
  }
  // Sends both edges of a touch that begins and ends between two frames.
  for (; m_nextTouchEdge < m_touchEdges.size() && m_touchEdges[m_nextTouchEdge].time <= now; ++m_nextTouchEdge)
    ScriptFinger(m_touchEdges[m_nextTouchEdge].touch, m_touchEdges[m_nextTouchEdge].down);
}

void Input::Track(const Vec2* at) { SetSignal(DeviceHeld() || m_scriptHeld, at); }

void Input::SetSignal(bool held, const Vec2* at) {
  // Only a change of the merged signal counts, so a second source pressed while the first holds
  // makes no new press.
  if (held == m_signal) return;
  m_signal = held;
  const bool centreKnown = m_screenSize.x > 0.0f && m_screenSize.y > 0.0f;
  // Input without a position of its own is placed at the screen's centre, or at the pointer until
  // the screen has a size.
  const Vec2 position = at ? *at : centreKnown ? m_screenSize * 0.5f : m_pointer;
  if (held) {
    // Stays set until PreUpdate takes it, so a press released before the next frame is still seen.
    // A later press in the same frame overwrites the position.
    m_pressSeen = true;
    m_pressAt = position;
  } else {
    m_releaseSeen = true;
    m_releaseAt = position;
  }
}

void Input::PreUpdate(World& world) {
  // The scripts' changes since the last frame, after the events fed meanwhile: holds first, then
  // touches. Each change is taken in as an event, so a recording holds it and a replay (which runs
  // no script) feeds it back at the same place.
  const double now = world.GetTime().GameTime();
  if (!m_replaying) {
    if (m_scriptFresh) {
      m_scriptFresh = false;
      // The state is taken as of m_sampledAt because ForEachChange reports changes after that
      // moment. Taking it as of now would count those changes twice.
      Take(Signal(InputEventKind::ScriptHold, m_script.IsHeld(m_sampledAt)));
    }
    m_script.ForEachChange(m_sampledAt, now, [&](bool held) { Take(Signal(InputEventKind::ScriptHold, held)); });
    FollowTouches(now);
  }
  // Moved on only after both scripts have run, so the next frame starts where this one ended and
  // an edge exactly at now is sent once. It advances in a replay too.
  m_sampledAt = now;

  // A tap shorter than the frame leaves m_held false with both m_pressed and m_released true.
  m_held = m_signal;
  m_pressed = std::exchange(m_pressSeen, false);
  m_released = std::exchange(m_releaseSeen, false);
  m_pressPosition = m_pressAt;
  m_releasePosition = m_releaseAt;
  m_pointerPosition = m_pointer;
  // Comes last, so the listener is told once the frame's values are in place.
  if (m_listener) m_listener->OnInputLatched(world.GetTime().UnscaledDeltaTime());
}

}  // namespace qw
