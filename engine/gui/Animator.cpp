/*
 * Runs an animator's states from index tables, so that stepping needs no path or name lookups.
 * Bind turns the public States and Transitions into node targets, links and trigger flags; Refresh
 * or LateUpdate rebuilds them when their sizes no longer match, and the rest indexes into them.
 * Control comes in through OnEnable, Play or LateUpdate. LateUpdate either advances the running
 * transition or plays the current state's tracks and looks for a link to start. Begin catches the
 * starting values, ApplyPoses blends from them, and Finish hands over to Enter, which makes the
 * target state current and applies it in full.
 */
#include "gui/Animator.h"

#include <algorithm>
#include <cmath>

#include "core/Log.h"
#include "gui/Canvas.h"
#include "gui/Graphic.h"
#include "gui/RectTransform.h"
#include "scene/FieldBounds.h"
#include "scene/World.h"

namespace qw {

namespace {

// The name getters return references, so their empty answer must be an object that outlives the
// call.
const std::string kNoState;

// The blend is not clamped in any Mix: at t = 1.1, going from 0 to 10 gives 11. BackOut needs this
// for its overshoot.
Vec3 Mix(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }
Vec2 Mix(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
float Mix(float a, float b, float t) { return a + (b - a) * t; }
RGBA Mix(const RGBA& a, const RGBA& b, float t) { return a + (b - a) * t; }

}  // namespace

void FieldTraits<AnimatorPose>::Read(AnimatorPose& field, const Json& value, FieldReadContext& context) {
  if (!value.is_object()) throw FieldError("expected an object of pose values");
  // Filled apart and moved into the field at the end, so a value that fails to read leaves the
  // field as it was.
  AnimatorPose pose;
  ReadFields(
      [&](FieldVisitor& v) {
        v("Path", pose.Path);
        v("Scale", pose.Scale);
        v("Position", pose.Position);
        v("Color", pose.Color);
        v("Alpha", pose.Alpha);
        v("Active", pose.Active);
      },
      value, context);
  // The flags follow the key's presence, not its value: "Alpha": 1 equals the default but still
  // makes the pose set alpha, while a missing key leaves the node's alpha alone.
  pose.HasScale = value.contains("Scale");
  pose.HasPosition = value.contains("Position");
  pose.HasColor = value.contains("Color");
  pose.HasAlpha = value.contains("Alpha");
  pose.HasActive = value.contains("Active");
  field = std::move(pose);
}

// Leaves out values whose flag is off. Writing their defaults would switch the flags on when the
// pose is read back, since Read goes by the keys present.
Json FieldTraits<AnimatorPose>::Write(const AnimatorPose& field) {
  Json out = Json::object();
  out["Path"] = field.Path;
  if (field.HasScale) out["Scale"] = FieldTraits<Vec3>::Write(field.Scale);
  if (field.HasPosition) out["Position"] = FieldTraits<Vec2>::Write(field.Position);
  if (field.HasColor) out["Color"] = FieldTraits<RGBA>::Write(field.Color);
  if (field.HasAlpha) out["Alpha"] = FieldTraits<float>::Write(field.Alpha);
  if (field.HasActive) out["Active"] = field.Active;
  return out;
}

void Animator::CheckFields() const {
  // Every state's name is compared with every other's, and each transition's with the states'.
  CheckListSize("States", States.size(), kMaxStates);
  CheckListSize("Transitions", Transitions.size(), kMaxTransitions);
  auto known = [&](const std::string& name) {
    return std::any_of(States.begin(), States.end(), [&](const AnimatorState& s) { return s.Name == name; });
  };
  for (std::size_t i = 0; i < States.size(); ++i) {
    const std::string where = "States[" + std::to_string(i) + "].Name";
    // "Any" is the wildcard for From, so a state of that name could not be told from it.
    if (States[i].Name.empty() || States[i].Name == "Any")
      throw FieldError(where, "a state needs a name (not \"Any\")");
    // Looks only at earlier states, so each pair is compared once and the error points at the
    // later of the two.
    for (std::size_t j = 0; j < i; ++j)
      if (States[j].Name == States[i].Name) throw FieldError(where, "two states are named \"" + States[i].Name + "\"");
  }
  // An empty DefaultState is allowed here because EnterDefault then takes state 0.
  if (!DefaultState.empty() && !known(DefaultState))
    throw FieldError("DefaultState", "no state named \"" + DefaultState + "\"");
  for (std::size_t i = 0; i < Transitions.size(); ++i) {
    const AnimatorTransition& t = Transitions[i];
    const std::string where = "Transitions[" + std::to_string(i) + "].";
    if (t.From != "Any" && !known(t.From)) throw FieldError(where + "From", "no state named \"" + t.From + "\"");
    if (!known(t.To)) throw FieldError(where + "To", "no state named \"" + t.To + "\"");
    // With no trigger only ExitTime would hold it back, so it would pull every other state to its
    // target by itself.
    if (t.From == "Any" && t.Trigger.empty())
      throw FieldError(where + "Trigger", "a transition from any state needs a trigger");
    // Written as a negated >= so that NaN is refused as well; a plain < 0 would let it through.
    if (!(t.Duration >= 0.0f)) throw FieldError(where + "Duration", "must not be negative");
    if (t.Ease == static_cast<AnimatorEase>(-1))
      throw FieldError(where + "Ease", "expected one of Linear, EaseOut, BackOut");
  }
}

int Animator::StateIndex(std::string_view name) const {
  for (std::size_t i = 0; i < States.size(); ++i)
    if (States[i].Name == name) return static_cast<int>(i);
  return -1;
}

int Animator::TriggerIndex(std::string_view name) const {
  for (std::size_t i = 0; i < m_triggerNames.size(); ++i)
    if (m_triggerNames[i] == name) return static_cast<int>(i);
  return -1;
}

// Walks down one child name at a time. "Panel/Title" gives "Panel" (start 0, end 5), then "Title"
// (start 6, end 11), and start = 12 ends the loop. An empty path never enters the loop and names
// the animator's own node.
Animator::Target Animator::Resolve(const std::string& path) const {
  Node* node = &GetNode();
  std::size_t start = 0;
  while (node && start < path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string_view piece = std::string_view(path).substr(start, end - start);
    Node* next = nullptr;
    // Among children of the same name the first one wins.
    for (std::size_t i = 0; i < node->ChildCount() && !next; ++i)
      if (node->Child(i)->Name() == piece) next = node->Child(i);
    node = next;
    start = end + 1;
  }
  Target target;
  // The empty target still takes its place in the table, keeping its index in step with the pose's
  // or track's. ApplyPoses and ApplyTracks skip it for its null node.
  if (!node) {
    Log::Error("Animator on \"", GetNode().Path(), "\": no child at \"", path, "\"");
    return target;
  }
  target.node = node;
  target.rect = node->GetComponent<RectTransform>();
  target.graphic = node->GetComponent<Graphic>();
  target.group = node->GetComponent<CanvasGroup>();
  return target;
}

void Animator::Awake() { Bind(); }

bool Animator::IsBound() const {
  if (m_poseTargets.size() != States.size() || m_links.size() != Transitions.size()) return false;
  for (std::size_t s = 0; s < States.size(); ++s)
    if (m_poseTargets[s].size() != States[s].Poses.size() || m_trackTargets[s].size() != States[s].Tracks.size())
      return false;
  return true;
}

// Looks up every path and name afresh. The order of poses, tracks and transitions is kept, so one
// index serves both a list and its table.
void Animator::Bind() {
  m_poseTargets.assign(States.size(), {});
  m_trackTargets.assign(States.size(), {});
  std::size_t mostPoses = 0;
  for (std::size_t s = 0; s < States.size(); ++s) {
    for (const AnimatorPose& pose : States[s].Poses) m_poseTargets[s].push_back(Resolve(pose.Path));
    for (const AnimatorTrack& track : States[s].Tracks) m_trackTargets[s].push_back(Resolve(track.Path));
    mostPoses = std::max(mostPoses, States[s].Poses.size());
  }
  // Only one transition runs at a time, so all states share this table. With states of 2 and 5
  // poses it holds 5 entries; fewer would make ApplyPoses stop before the last poses, as it is
  // bounded by this size too.
  m_starts.assign(mostPoses, Start{});
  m_links.clear();
  m_triggerNames.clear();
  for (const AnimatorTransition& t : Transitions) {
    int trigger = -1;
    if (!t.Trigger.empty()) {
      // Transitions naming the same trigger share one flag, so "Show" on three transitions takes a
      // single slot, and whichever starts first uses it up.
      trigger = TriggerIndex(t.Trigger);
      if (trigger < 0) {
        trigger = static_cast<int>(m_triggerNames.size());
        m_triggerNames.push_back(t.Trigger);
      }
    }
    // An unknown From (only code can make one) never matches: -2.
    const int from = t.From == "Any" ? -1 : StateIndex(t.From);
    // A To that names no state becomes -1, which LateUpdate passes over.
    m_links.push_back({t.From != "Any" && from < 0 ? -2 : from, StateIndex(t.To), trigger});
  }
  // Rebuilding forgets the triggers set so far, as their slots may now belong to other names.
  m_triggers.assign(m_triggerNames.size(), false);
  // Indices into the old tables mean nothing now; a running transition is dropped.
  m_transition = -1;
  // The current index is kept while it is in range. Otherwise -1 makes LateUpdate enter the
  // default state after its own rebuild.
  if (m_current >= static_cast<int>(States.size())) m_current = -1;
}

void Animator::Refresh() {
  if (!IsBound()) Bind();
}

void Animator::OnEnable() {
  Refresh();
  // Triggers left from before it was disabled must not start a transition out of the default
  // state.
  std::fill(m_triggers.begin(), m_triggers.end(), false);
  EnterDefault();
}

// An unknown name gives -1, and an empty list has no state 0; Enter ignores both.
void Animator::EnterDefault() { Enter(DefaultState.empty() ? 0 : StateIndex(DefaultState)); }

void Animator::SetTrigger(std::string_view trigger) {
  // Must come before the flag is set: a rebuild afterwards would clear it, and a name just added
  // from code would not be found.
  Refresh();
  if (int i = TriggerIndex(trigger); i >= 0) m_triggers[static_cast<std::size_t>(i)] = true;
}

void Animator::ResetTrigger(std::string_view trigger) {
  // Needs no Refresh, since a later rebuild clears all flags anyway.
  if (int i = TriggerIndex(trigger); i >= 0) m_triggers[static_cast<std::size_t>(i)] = false;
}

bool Animator::IsTriggerSet(std::string_view trigger) const {
  const int i = TriggerIndex(trigger);
  return i >= 0 && m_triggers[static_cast<std::size_t>(i)];
}

const std::string& Animator::CurrentStateName() const {
  if (m_transition >= 0 || m_current < 0 || m_current >= static_cast<int>(States.size())) return kNoState;
  return States[static_cast<std::size_t>(m_current)].Name;
}

const std::string& Animator::TargetStateName() const {
  const int state = m_transition >= 0 && m_transition < static_cast<int>(m_links.size())
                        ? m_links[static_cast<std::size_t>(m_transition)].to
                        : m_current;
  return state >= 0 && state < static_cast<int>(States.size()) ? States[static_cast<std::size_t>(state)].Name
                                                               : kNoState;
}

void Animator::Play(std::string_view state) {
  // Searches States itself, not the tables, so the name can be checked before Refresh. An unknown
  // name thus leaves a running transition untouched.
  const int index = StateIndex(state);
  if (index < 0) {
    Log::Error("Animator on \"", GetNode().Path(), "\": no state named \"", state, "\"");
    return;
  }
  Refresh();
  Enter(index);
}

// Checks the list and both tables, because code can resize the public States after the last Bind.
bool Animator::IsState(int state) const {
  return state >= 0 && state < static_cast<int>(States.size()) && state < static_cast<int>(m_poseTargets.size()) &&
         state < static_cast<int>(m_trackTargets.size());
}

bool Animator::IsTransition(int transition) const {
  return transition >= 0 && transition < static_cast<int>(m_links.size()) &&
         transition < static_cast<int>(Transitions.size());
}

// Ends any running transition without finishing it and restarts the state's clock, from which both
// tracks and ExitTime count. Tracks go after poses, so where both set a value the track's value at
// time 0 stands.
void Animator::Enter(int state) {
  if (!IsState(state)) return;
  m_transition = -1;
  m_current = state;
  m_stateTime = 0.0f;
  ApplyPoses(state, 1.0f, true);
  ApplyTracks(state);
}

// Leaves m_current at the state being left until Finish; meanwhile m_transition tells that a
// transition runs.
void Animator::Begin(int transition) {
  if (!IsTransition(transition)) return;
  const Link& link = m_links[static_cast<std::size_t>(transition)];
  if (!IsState(link.to)) return;
  m_transition = transition;
  m_transitionTime = 0.0f;
  // Used up at the start, so the same trigger cannot start another transition once this one ends.
  if (link.trigger >= 0) m_triggers[static_cast<std::size_t>(link.trigger)] = false;
  const AnimatorState& state = States[static_cast<std::size_t>(link.to)];
  const auto& targets = m_poseTargets[static_cast<std::size_t>(link.to)];
  for (std::size_t i = 0; i < state.Poses.size() && i < targets.size() && i < m_starts.size(); ++i) {
    const Target& target = targets[i];
    Start& start = m_starts[i];
    const AnimatorPose& pose = state.Poses[i];
    if (const Node* node = target.node.Get()) start.scale = node->LocalScale();
    if (const RectTransform* rect = target.rect.Get()) start.position = rect->AnchoredPosition;
    if (const Graphic* graphic = target.graphic.Get()) start.color = graphic->Color;
    // The same choice as in ApplyPoses, the group before the graphic, so the fade starts from the
    // value it will write.
    start.alpha = target.group ? target.group->Alpha : start.color.a;
    if (pose.HasActive && pose.Active)
      if (Node* node = target.node.Get()) {
        node->SetActive(true);
        // What was switched on may have played another state from its OnEnable: that one stands.
        if (m_transition != transition) return;
      }
  }
  // Without a duration there is nothing to blend, so the target is entered in the same step.
  if (Transitions[static_cast<std::size_t>(transition)].Duration <= 0.0f) Finish();
}

void Animator::Finish() {
  if (!IsTransition(m_transition)) return;
  // Entering applies the poses in full, which removes any rounding left from the blend and
  // switches off nodes whose pose has Active false.
  Enter(m_links[static_cast<std::size_t>(m_transition)].to);
}

float Animator::Eased(AnimatorEase ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  // The part still to run. At t = 0.5, EaseOut gives 1 - 0.125 = 0.875.
  const float u = 1.0f - t;
  switch (ease) {
    case AnimatorEase::EaseOut: return 1.0f - u * u * u;
    case AnimatorEase::BackOut: {
      // The usual back ease: overshoots by about 10 % a little after two thirds of the way.
      constexpr float kBack = 1.70158f;
      // At t = 0.5 the bracket is 1.35079 - 1.70158 = -0.35079, so the result is 1 + 0.25 *
      // 0.35079, about 1.088. At t = 0 the bracket is 1 and the result 0.
      return 1.0f - u * u * ((kBack + 1.0f) * u - kBack);
    }
    case AnimatorEase::Linear:
    case AnimatorEase::Count: break;
  }
  return t;
}

void Animator::ApplyPoses(int state, float blend, bool full) {
  if (!IsState(state)) return;
  const AnimatorState& s = States[static_cast<std::size_t>(state)];
  const auto& targets = m_poseTargets[static_cast<std::size_t>(state)];
  // Blending from the starts caught at the transition's beginning; a full pose needs none.
  for (std::size_t i = 0; i < s.Poses.size() && i < targets.size() && i < m_starts.size(); ++i) {
    const AnimatorPose& pose = s.Poses[i];
    const Target& target = targets[i];
    Node* node = target.node.Get();
    // The path matched nothing, or the node has gone since the lookup.
    if (!node) continue;
    const Start& start = m_starts[i];
    if (pose.HasScale) node->SetLocalScale(full ? pose.Scale : Mix(start.scale, pose.Scale, blend));
    if (pose.HasPosition)
      if (RectTransform* rect = target.rect.Get())
        rect->AnchoredPosition = full ? pose.Position : Mix(start.position, pose.Position, blend);
    Graphic* graphic = target.graphic.Get();
    if (pose.HasColor && graphic) graphic->Color = full ? pose.Color : Mix(start.color, pose.Color, blend);
    // Comes after the colour, which writes its own alpha: a pose with both ends up with this one.
    // The min and max below order the limits for fades either way, so going from 1 to 0 at blend
    // 1.09 gives 0 and not -0.09.
    if (pose.HasAlpha) {
      // An ease that overshoots must not fade past the pose's ends.
      const float alpha = full ? pose.Alpha
                               : std::clamp(Mix(start.alpha, pose.Alpha, blend), std::min(start.alpha, pose.Alpha),
                                            std::max(start.alpha, pose.Alpha));
      if (CanvasGroup* group = target.group.Get()) {
        group->Alpha = alpha;
      } else if (graphic) {
        graphic->Color.a = alpha;
      }
    }
    // During a blend only true is applied; false waits for the full pose, or the node would vanish
    // before fading out.
    if (pose.HasActive && (pose.Active || full)) node->SetActive(pose.Active);
  }
}

void Animator::ApplyTracks(int state) {
  if (!IsState(state)) return;
  const AnimatorState& s = States[static_cast<std::size_t>(state)];
  const auto& targets = m_trackTargets[static_cast<std::size_t>(state)];
  for (std::size_t i = 0; i < s.Tracks.size() && i < targets.size(); ++i) {
    const AnimatorTrack& track = s.Tracks[i];
    Node* node = targets[i].node.Get();
    if (!node || track.Curve.Keys.empty()) continue;
    // The last key's time is the track's length, so tracks of one state may loop at different
    // periods.
    const float length = track.Curve.Keys.back().Time;
    float t = m_stateTime;
    // With a length of 1 and 2.25 seconds run, a looping track is read at 0.25 and any other at 1.
    // A length of zero skips this, as fmod by zero gives NaN.
    if (length > 0.0f) t = s.Loop ? std::fmod(t, length) : std::min(t, length);
    const float value = track.Curve.Evaluate(t);
    // Read first so that the axes a track does not drive keep their present scale.
    Vec3 scale = node->LocalScale();
    RectTransform* rect = targets[i].rect.Get();
    switch (track.Property) {
      case AnimatedProperty::Scale: node->SetLocalScale(Vec3(value, value, scale.z)); break;
      case AnimatedProperty::ScaleX: node->SetLocalScale(Vec3(value, scale.y, scale.z)); break;
      case AnimatedProperty::ScaleY: node->SetLocalScale(Vec3(scale.x, value, scale.z)); break;
      case AnimatedProperty::PositionX:
        if (rect) rect->AnchoredPosition.x = value;
        break;
      case AnimatedProperty::PositionY:
        if (rect) rect->AnchoredPosition.y = value;
        break;
      case AnimatedProperty::Alpha:
        if (CanvasGroup* group = targets[i].group.Get()) {
          group->Alpha = value;
        } else if (Graphic* graphic = targets[i].graphic.Get()) {
          graphic->Color.a = value;
        }
        break;
      case AnimatedProperty::Rotation: node->SetLocalRotation(Math::AngleAxis(value, Dir::Forward)); break;
      case AnimatedProperty::Count: break;
    }
  }
}

void Animator::LateUpdate() {
  if (!IsBound()) {
    // States or transitions given from code since the tables were built.
    Bind();
    if (m_current < 0) EnterDefault();
  }
  if (m_current < 0) return;
  const Time& time = GetTime();
  const float dt = UpdateMode == AnimatorUpdateMode::UnscaledTime ? time.UnscaledDeltaTime() : time.DeltaTime();
  if (m_transition >= 0) {
    m_transitionTime += dt;
    const AnimatorTransition& transition = Transitions[static_cast<std::size_t>(m_transition)];
    const float duration = transition.Duration;
    // The fraction run: 0.1 s of 0.25 s gives 0.4. The test keeps a zero duration, which code may
    // set midway, from dividing by zero.
    const float run = duration > 0.0f ? std::min(m_transitionTime / duration, 1.0f) : 1.0f;
    if (run >= 1.0f) {
      Finish();
    } else {
      // Short of the end the pose is never full (which also settles Active), even where an
      // overshooting ease passes 1.
      ApplyPoses(m_links[static_cast<std::size_t>(m_transition)].to, Eased(transition.Ease, run), false);
    }
    // Returns before the triggers are cleared, which is how one set during a transition waits for
    // its end. The new state's own links are first looked at in the next step.
    return;
  }
  m_stateTime += dt;
  ApplyTracks(m_current);
  for (std::size_t i = 0; i < m_links.size(); ++i) {
    const Link& link = m_links[i];
    // "Any" leaves out the current state, so a repeated trigger does not restart it. A transition
    // that names the same state as From and To does restart it.
    const bool fromHere = link.from == -1 ? link.to != m_current : link.from == m_current;
    if (link.to < 0 || !fromHere) continue;
    // A link with a trigger goes by its flag alone; its ExitTime is not looked at.
    const bool ready =
        link.trigger >= 0 ? m_triggers[static_cast<std::size_t>(link.trigger)] : m_stateTime >= Transitions[i].ExitTime;
    if (!ready) continue;
    Begin(static_cast<int>(i));
    // The first ready link in list order wins; later ones are not tried.
    break;
  }
  // A trigger that started nothing now is dropped: a stale one must not fire in some later state.
  std::fill(m_triggers.begin(), m_triggers.end(), false);
}

}  // namespace qw
