#pragma once
// A small state machine that poses UI nodes: panels that pop in, buttons that pulse, a hand that
// taps. Each state has poses (values it sets on the node itself, Path "", or on named descendants,
// "Panel/Title") and may loop keyframed tracks while it is current. Transitions go From a state (or
// "Any" other state) To a state, on a Trigger or, with no trigger, once From has run ExitTime
// seconds; over Duration seconds the target's poses blend in from wherever the values were, evenly
// or by the transition's Ease.
//
// A pose sets only the values written for it: Scale (local scale), Position (the RectTransform's
// anchored position), Color (the graphic's), Alpha (the node's CanvasGroup if it has one, else its
// graphic's colour alpha) and Active. Active true takes effect when the transition starts, false
// when it ends, so things are shown while they fade in and hidden once faded out.
//
// Transitions are chosen only between transitions, in list order, so a running one goes to its end.
// A trigger set while one runs waits for its end; otherwise a trigger that starts no transition at
// the animator's next step is dropped (as is one that no transition names, at once).
// Enabling the animator puts it in DefaultState at once (the first state when empty). It runs in
// LateUpdate, so triggers set in a frame's Update start their transition that frame. States and
// transitions given from code after it woke (AddComponent wakes it at once) are taken up by the next
// Play, SetTrigger or step; one with no state yet then enters DefaultState.
//
// In a template:
//   { "type": "Animator", "DefaultState": "Hidden",
//     "States": [ { "Name": "Hidden", "Poses": [ { "Path": "Panel", "Scale": [0, 0, 1], "Active": false } ] },
//                 { "Name": "Shown", "Poses": [ { "Path": "Panel", "Scale": [1, 1, 1], "Active": true } ],
//                   "Tracks": [ { "Path": "Panel/Hand", "Property": "Scale",
//                                 "Curve": { "Keys": [ { "Time": 0, "Value": 1 }, { "Time": 0.5, "Value": 1.2 },
//                                                      { "Time": 1, "Value": 1 } ] } } ] } ],
//     "Transitions": [ { "From": "Hidden", "To": "Shown", "Trigger": "Show", "Duration": 0.25 } ] }

#include <string>
#include <string_view>
#include <vector>

#include "anim/AnimationCurve.h"
#include "scene/Component.h"

namespace qw {

class CanvasGroup;
class Graphic;
class RectTransform;

enum class AnimatorUpdateMode { Normal, UnscaledTime, Count };
template <>
struct EnumTraits<AnimatorUpdateMode> {
  static constexpr std::array<std::string_view, 2> Names = {"Normal", "UnscaledTime"};
};

// How a transition's blend runs over its duration: evenly, fast then settling (a cubic ease out), or
// settling with a small overshoot past the target (a back ease out, for things that pop in).
enum class AnimatorEase { Linear, EaseOut, BackOut, Count };
template <>
struct EnumTraits<AnimatorEase> {
  static constexpr std::array<std::string_view, 3> Names = {"Linear", "EaseOut", "BackOut"};
};

enum class AnimatedProperty { Scale, ScaleX, ScaleY, PositionX, PositionY, Alpha, Rotation, Count };
template <>
struct EnumTraits<AnimatedProperty> {
  static constexpr std::array<std::string_view, 7> Names = {"Scale",     "ScaleX", "ScaleY",  "PositionX",
                                                            "PositionY", "Alpha",  "Rotation"};
};

// Values one state sets on one node; the Has flags say which (a key written sets its flag).
struct AnimatorPose {
  std::string Path;
  Vec3 Scale{1.0f};
  Vec2 Position{0.0f};
  RGBA Color{1.0f, 1.0f, 1.0f, 1.0f};
  float Alpha = 1.0f;
  bool Active = true;
  bool HasScale = false, HasPosition = false, HasColor = false, HasAlpha = false, HasActive = false;
};

// Reads the keys that are present and sets their flags; writes only the values the pose sets.
template <>
struct FieldTraits<AnimatorPose> {
  static constexpr std::string_view Name = "pose";
  static void Read(AnimatorPose& field, const Json& value, FieldReadContext& context);
  static Json Write(const AnimatorPose& field);
};

// A value driven by a curve while its state is current ("Scale" scales x and y together;
// "Rotation" turns about z in degrees; positions are the anchored position's).
struct AnimatorTrack {
  std::string Path;
  AnimatedProperty Property = AnimatedProperty::Scale;
  AnimationCurve Curve;

  void VisitFields(FieldVisitor& v) {
    v("Path", Path);
    v("Property", Property);
    v("Curve", Curve);
  }
};

struct AnimatorState {
  std::string Name;
  std::vector<AnimatorPose> Poses;
  std::vector<AnimatorTrack> Tracks;
  bool Loop = true;  // tracks start over after their last key; else they hold it

  void VisitFields(FieldVisitor& v) {
    v("Name", Name);
    v("Poses", Poses);
    v("Tracks", Tracks);
    v("Loop", Loop);
  }
};

struct AnimatorTransition {
  std::string From = "Any";
  std::string To;
  std::string Trigger;  // "": starts by itself once From has run ExitTime seconds
  float Duration = 0.25f;
  float ExitTime = 0.0f;
  AnimatorEase Ease = AnimatorEase::Linear;

  void VisitFields(FieldVisitor& v) {
    v("From", From);
    v("To", To);
    v("Trigger", Trigger);
    v("Duration", Duration);
    v("ExitTime", ExitTime);
    v("Ease", Ease);
  }
};

class Animator : public Component {
  QW_COMPONENT(Animator)

 public:
  // The blend an ease gives a transition at t, the fraction of its duration run (0..1): 0 at 0 and 1
  // at 1; BackOut rises above 1 on the way.
  static float Eased(AnimatorEase ease, float t);

  std::string DefaultState;  // "": the first state
  std::vector<AnimatorState> States;
  std::vector<AnimatorTransition> Transitions;
  AnimatorUpdateMode UpdateMode = AnimatorUpdateMode::UnscaledTime;  // UI keeps moving while the game is paused
  static constexpr std::size_t kMaxStates = 256;
  static constexpr std::size_t kMaxTransitions = 1024;

  void VisitFields(FieldVisitor& v) override {
    v("DefaultState", DefaultState);
    v("States", States);
    v("Transitions", Transitions);
    v("UpdateMode", UpdateMode);
  }
  void CheckFields() const override;

  void SetTrigger(std::string_view trigger);
  void ResetTrigger(std::string_view trigger);
  bool IsTriggerSet(std::string_view trigger) const;
  // The current state's name, or "" while a transition runs.
  const std::string& CurrentStateName() const;
  bool IsInTransition() const { return m_transition >= 0; }
  // The state a running transition goes to, else the current one.
  const std::string& TargetStateName() const;
  // Goes to a state at once (its poses applied in full); an unknown name is logged and ignored.
  void Play(std::string_view state);

  void Awake() override;
  void OnEnable() override;
  void LateUpdate() override;

 private:
  // What a path names, looked up once at creation (again if code changes the states).
  struct Target {
    Ref<Node> node;
    Ref<RectTransform> rect;
    Ref<Graphic> graphic;
    Ref<CanvasGroup> group;
  };
  // Where a pose's values were when a transition towards it began.
  struct Start {
    Vec3 scale{1.0f};
    Vec2 position{0.0f};
    RGBA color;
    float alpha = 1.0f;
  };
  struct Link {
    int from, to, trigger;  // from -1: any state (-2: none); trigger -1: by itself
  };

  // (Re)builds the tables below from States and Transitions; Refresh does it when their sizes moved
  // (an animator made in code wakes before it is given its states).
  void Bind();
  bool IsBound() const;
  void Refresh();
  bool IsState(int state) const;
  bool IsTransition(int transition) const;
  void EnterDefault();
  int StateIndex(std::string_view name) const;
  int TriggerIndex(std::string_view name) const;
  Target Resolve(const std::string& path) const;
  void Begin(int transition);
  void Finish();
  // full: the state's poses exactly (its Active false too); else blend from the starts (may pass 1).
  void ApplyPoses(int state, float blend, bool full);
  void ApplyTracks(int state);
  void Enter(int state);

  std::vector<std::vector<Target>> m_poseTargets;   // [state][pose]
  std::vector<std::vector<Target>> m_trackTargets;  // [state][track]
  std::vector<Start> m_starts;                      // one per pose of the largest state
  std::vector<Link> m_links;                        // one per transition
  std::vector<std::string> m_triggerNames;
  std::vector<bool> m_triggers;
  int m_current = -1;
  int m_transition = -1;
  float m_stateTime = 0.0f;
  float m_transitionTime = 0.0f;
};

}  // namespace qw
