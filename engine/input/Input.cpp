#include "input/Input.h"

#include <utility>

namespace qw {

const Input& Input::Of(const World& world) {
  static const Input idle;
  const Input* input = world.GetService<Input>();
  return input ? *input : idle;
}

void Input::MouseDown(Vec2 position) {
  m_pointer = position;
  m_mouseDown = true;
  Track(&position);
}

void Input::MouseUp(Vec2 position) {
  m_pointer = position;
  m_mouseDown = false;
  Track(&position);
}

void Input::MouseMove(Vec2 position) { m_pointer = position; }

int Input::FindFinger(std::int64_t finger) const {
  for (int i = 0; i < m_fingerCount; ++i)
    if (m_fingers[static_cast<std::size_t>(i)].id == finger) return i;
  return -1;
}

void Input::FingerDown(std::int64_t finger, Vec2 position) {
  if (FindFinger(finger) >= 0) {  // a repeated down is a move
    FingerMove(finger, position);
    return;
  }
  if (m_fingerCount == MaxFingers) return;
  m_fingers[static_cast<std::size_t>(m_fingerCount++)] = {finger, position};
  if (m_fingerCount == 1) m_pointer = position;
  Track(&position);
}

void Input::FingerMove(std::int64_t finger, Vec2 position) {
  const int index = FindFinger(finger);
  if (index < 0) return;
  m_fingers[static_cast<std::size_t>(index)].position = position;
  if (index == 0) m_pointer = position;
}

void Input::FingerUp(std::int64_t finger, Vec2 position) {
  const int index = FindFinger(finger);
  if (index < 0) return;
  for (int i = index; i + 1 < m_fingerCount; ++i)
    m_fingers[static_cast<std::size_t>(i)] = m_fingers[static_cast<std::size_t>(i + 1)];
  --m_fingerCount;
  if (index == 0) m_pointer = m_fingerCount > 0 ? m_fingers[0].position : position;
  Track(&position);
}

void Input::SpaceDown() {
  m_spaceDown = true;
  Track(nullptr);
}

void Input::SpaceUp() {
  m_spaceDown = false;
  Track(nullptr);
}

void Input::ReleaseAll() {
  const bool pointerDown = m_mouseDown || m_fingerCount > 0;
  m_mouseDown = false;
  m_fingerCount = 0;
  m_spaceDown = false;
  Track(pointerDown ? &m_pointer : nullptr);
}

void Input::SetHoldScript(HoldScript script) {
  m_script = std::move(script);
  m_scriptFresh = true;
}

void Input::SetScriptedHold(bool held) {
  m_codeHold = held;
  Track(nullptr);
}

void Input::Track(const Vec2* at) { SetSignal(DeviceHeld() || m_scriptHeld, at); }

void Input::SetSignal(bool held, const Vec2* at) {
  if (held == m_signal) return;
  m_signal = held;
  const bool centreKnown = m_screenSize.x > 0.0f && m_screenSize.y > 0.0f;
  const Vec2 position = at ? *at : centreKnown ? m_screenSize * 0.5f : m_pointer;
  if (held) {
    m_pressSeen = true;
    m_pressAt = position;
  } else {
    m_releaseSeen = true;
    m_releaseAt = position;
  }
}

void Input::PreUpdate(World& world) {
  // The script's changes since the last frame, after the device events fed meanwhile.
  const double now = world.GetTime().GameTime();
  const bool device = DeviceHeld();
  if (m_scriptFresh) {
    m_scriptFresh = false;
    m_scriptHeld = m_script.IsHeld(m_sampledAt);
    SetSignal(device || m_scriptHeld, nullptr);
  }
  m_script.ForEachChange(m_sampledAt, now, [&](bool held) {
    m_scriptHeld = held;
    SetSignal(device || held, nullptr);
  });
  m_sampledAt = now;

  m_held = m_signal;
  m_pressed = std::exchange(m_pressSeen, false);
  m_released = std::exchange(m_releaseSeen, false);
  m_pressPosition = m_pressAt;
  m_releasePosition = m_releaseAt;
  m_pointerPosition = m_pointer;
}

}  // namespace qw
