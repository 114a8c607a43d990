/*
 * Checks how presses from mouse, fingers, space bar, code and scripts merge into one held state
 * with press and release edges. Calls on Input between frames only queue up; World::Step latches
 * them, and the tests then read the frame's state as a short text (Seen) or one letter per frame
 * (Mark). Rig ties an Input to a World so that both advance together. Later tests record a mixed
 * run through a listener, replay it into a second rig and compare the latched frames, then check
 * that feeding and stepping allocate nothing.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "input/Input.h"
#include "input/InputRecorder.h"
#include "support/AllocationCounter.h"

using namespace qw;

namespace {

// What a frame latched: "held" or "up", then " pressed" / " released".
std::string Seen(const Input& input) {
  std::string seen = input.IsScreenHeld() ? "held" : "up";
  if (input.WasPressedThisFrame()) seen += " pressed";
  if (input.WasReleasedThisFrame()) seen += " released";
  return seen;
}

// One character per frame for traces: P pressed, R released, T tap (both, not held), H held, . up.
char Mark(const Input& input) {
  const bool pressed = input.WasPressedThisFrame(), released = input.WasReleasedThisFrame();
  // B is a release and a new press within one frame that ends held, as opposed to T, which ends
  // up.
  if (pressed && released) return input.IsScreenHeld() ? 'B' : 'T';
  if (pressed) return 'P';
  if (released) return 'R';
  return input.IsScreenHeld() ? 'H' : '.';
}

// A world with an 800 x 600 screen's input as its system and service. The world goes first.
struct Rig {
  // Members are destroyed in reverse order, so input has to stay declared before world: the world
  // is given references to it and must be gone first.
  Input input;
  World world;
  Rig() {
    input.SetScreenSize(800, 600);
    world.AddSystem(input);
    world.SetService(&input);
  }
  // The default steps 0.125 and 0.5 are exact in binary, so game times add up without rounding and
  // script edges fall on the expected frames.
  std::string Step(float dt = 0.125f) {
    world.Step(dt);
    return Seen(input);
  }
  std::string Trace(int frames, float dt = 0.5f) {
    std::string trace;
    for (int i = 0; i < frames; ++i) {
      world.Step(dt);
      trace += Mark(input);
    }
    return trace;
  }
  // ASSERT needs a function returning void and leaves only this helper, so after a bad pattern the
  // test carries on without a script.
  void Script(const char* text) {
    std::string error;
    std::optional<HoldScript> script = HoldScript::Parse(text, error);
    ASSERT_TRUE(script) << error;
    input.SetHoldScript(std::move(*script));
  }
  void Touches(const char* text) {
    std::string error;
    std::optional<TouchScript> script = TouchScript::Parse(text, error);
    ASSERT_TRUE(script) << error;
    input.SetTouchScript(*script);
  }
};

const Vec2 kCentre{400, 300};
const Vec2 kA{10, 20}, kB{30, 40}, kC{50, 60}, kD{70, 80};

// Notes the state before and after an optional MouseUp fed from inside Update, to show whether
// feeding in the middle of a frame can alter what that frame sees.
class InputReader : public Component {
  QW_COMPONENT(InputReader)

 public:
  std::string before, after;
  Input* releaseMouse = nullptr;
  void Update() override {
    before = Seen(Input::Of(GetWorld()));
    if (releaseMouse) releaseMouse->MouseUp(kD);
    after = Seen(Input::Of(GetWorld()));
  }
};

}  // namespace

TEST(Input, EverySourceHoldsAndReportsEachEdgeOnce) {
  struct Source {
    const char* name;
    std::function<void(Input&)> down, up;
    Vec2 pressAt, releaseAt;
  };
  // Space and code have no position of their own, so they report the centre of the screen: 800 x
  // 600 gives (400, 300).
  const Source sources[] = {
      {"mouse", [](Input& in) { in.MouseDown(kA); }, [](Input& in) { in.MouseUp(kB); }, kA, kB},
      {"finger", [](Input& in) { in.FingerDown(7, kA); }, [](Input& in) { in.FingerUp(7, kB); }, kA, kB},
      {"space", [](Input& in) { in.SpaceDown(); }, [](Input& in) { in.SpaceUp(); }, kCentre, kCentre},
      {"code", [](Input& in) { in.SetScriptedHold(true); }, [](Input& in) { in.SetScriptedHold(false); }, kCentre,
       kCentre},
  };
  for (const Source& source : sources) {
    SCOPED_TRACE(source.name);
    Rig rig;
    EXPECT_EQ("up", rig.Step());
    source.down(rig.input);
    EXPECT_EQ("up", Seen(rig.input)) << "nothing changes until the frame latches";
    EXPECT_EQ("held pressed", rig.Step());
    EXPECT_EQ(source.pressAt, rig.input.PressPosition());
    EXPECT_EQ("held", rig.Step());
    source.up(rig.input);
    EXPECT_EQ("up released", rig.Step());
    EXPECT_EQ(source.releaseAt, rig.input.ReleasePosition());
    EXPECT_EQ(source.pressAt, rig.input.PressPosition()) << "kept until the next press";
    EXPECT_EQ("up", rig.Step());
  }
}

TEST(Input, QuickTapsBetweenFramesAreNeverLost) {
  Rig rig;
  rig.input.MouseDown(kA);
  rig.input.MouseUp(kB);
  // Comparing the held state at the two frame ends would miss this tap, as both are up. The edges
  // therefore have to be collected as the calls arrive.
  EXPECT_EQ("up pressed released", rig.Step());
  EXPECT_EQ(kA, rig.input.PressPosition());
  EXPECT_EQ(kB, rig.input.ReleasePosition());
  EXPECT_EQ("up", rig.Step());

  // Two taps in one frame count as one, at the positions of the last.
  rig.input.FingerDown(1, kA);
  rig.input.FingerUp(1, kB);
  rig.input.FingerDown(2, kC);
  rig.input.FingerUp(2, kD);
  EXPECT_EQ("up pressed released", rig.Step());
  EXPECT_EQ(kC, rig.input.PressPosition());
  EXPECT_EQ(kD, rig.input.ReleasePosition());

  // Let go and press again within a frame: both edges, still held.
  rig.input.MouseDown(kA);
  EXPECT_EQ("held pressed", rig.Step());
  rig.input.MouseUp(kB);
  rig.input.MouseDown(kC);
  // The same holds the other way round: both frame ends are held, yet the release and the new
  // press are reported, each with its own position.
  EXPECT_EQ("held pressed released", rig.Step());
  EXPECT_EQ(kB, rig.input.ReleasePosition());
  EXPECT_EQ(kC, rig.input.PressPosition());
}

TEST(Input, HeldUntilTheLastSourceLetsGo) {
  Rig rig;
  rig.input.MouseDown(kA);
  rig.input.FingerDown(3, kB);
  rig.input.SpaceDown();
  EXPECT_EQ("held pressed", rig.Step());
  // The mouse was the first to press, but its release gives no edge while the finger and the space
  // bar still hold. The finger leaves last and so supplies the release position.
  rig.input.MouseUp(kA);
  EXPECT_EQ("held", rig.Step());
  rig.input.SpaceUp();
  EXPECT_EQ("held", rig.Step());
  rig.input.FingerUp(3, kC);
  EXPECT_EQ("up released", rig.Step());
  EXPECT_EQ(kC, rig.input.ReleasePosition());
}

TEST(Input, TheFirstFingerDownIsThePointer) {
  Rig rig;
  rig.input.MouseMove(kD);
  EXPECT_EQ("up", rig.Step());
  EXPECT_EQ(kD, rig.input.PointerPosition()) << "hover";

  rig.input.FingerDown(11, kA);
  rig.input.FingerDown(22, kB);
  rig.input.FingerMove(22, kC);
  EXPECT_EQ("held pressed", rig.Step());
  EXPECT_EQ(kA, rig.input.PressPosition());
  EXPECT_EQ(kA, rig.input.PointerPosition()) << "the second finger does not move the pointer";

  rig.input.FingerMove(11, kB);
  rig.Step();
  EXPECT_EQ(kB, rig.input.PointerPosition());

  rig.input.FingerUp(11, kB);
  EXPECT_EQ("held", rig.Step());
  // Finger 22 moved to kC while finger 11 was the pointer, so positions have to be kept for the
  // waiting fingers too.
  EXPECT_EQ(kC, rig.input.PointerPosition()) << "the remaining finger takes over";
  rig.input.FingerMove(22, kD);
  rig.input.FingerUp(22, kA);
  EXPECT_EQ("up released", rig.Step());
  EXPECT_EQ(kA, rig.input.ReleasePosition());
  EXPECT_EQ(kA, rig.input.PointerPosition());
}

TEST(Input, StrayRepeatedAndExtraFingersChangeNothing) {
  Rig rig;
  // Ups and moves with no matching down are ignored, so no release edge appears without a press.
  rig.input.MouseUp(kA);
  rig.input.FingerUp(5, kA);
  rig.input.FingerMove(5, kA);
  EXPECT_EQ("up", rig.Step());

  rig.input.FingerDown(5, kA);
  rig.input.FingerDown(5, kB);  // a repeated down is one finger
  EXPECT_EQ("held pressed", rig.Step());
  rig.input.FingerUp(5, kB);
  EXPECT_EQ("up released", rig.Step());

  // Fills all the slots. Finger 999 finds none, is not tracked, and its later move and up leave
  // the pointer at kC, where the last tracked finger lifted.
  for (int i = 0; i < Input::MaxFingers; ++i) rig.input.FingerDown(100 + i, kA);
  rig.input.FingerDown(999, kB);  // one too many
  EXPECT_EQ("held pressed", rig.Step());
  for (int i = 0; i < Input::MaxFingers; ++i) rig.input.FingerUp(100 + i, kC);
  EXPECT_EQ("up released", rig.Step());
  rig.input.FingerMove(999, kD);
  rig.input.FingerUp(999, kD);
  EXPECT_EQ("up", rig.Step());
  EXPECT_EQ(kC, rig.input.PointerPosition());

  rig.input.FingerDown(999, kB);  // the slots are free again
  EXPECT_EQ("held pressed", rig.Step());
}

TEST(Input, ReleaseAllLetsGoOfEveryDevice) {
  Rig rig;
  rig.input.MouseDown(kA);
  rig.input.FingerDown(1, kB);
  rig.input.SpaceDown();
  EXPECT_EQ("held pressed", rig.Step());
  // Lets go of mouse, finger and space bar in one call and gives a single release edge. The
  // devices' own ups may still come afterwards and must not produce a second one.
  rig.input.ReleaseAll();
  EXPECT_EQ("up released", rig.Step());
  EXPECT_EQ(kB, rig.input.ReleasePosition()) << "where the pointer was";
  rig.input.MouseUp(kC);
  rig.input.FingerUp(1, kC);
  rig.input.SpaceUp();
  EXPECT_EQ("up", rig.Step()) << "the ups that arrive late do nothing";

  rig.input.SetScriptedHold(true);
  rig.input.MouseDown(kA);
  EXPECT_EQ("held pressed", rig.Step());
  rig.input.ReleaseAll();
  EXPECT_EQ("held", rig.Step()) << "a code hold is not a device";
}

TEST(Input, TheScriptFollowsGameTime) {
  {
    Rig rig;
    // Held at 0.5 to 2.0, released on the frame ending at 2.5, pressed again at 3.0 and released
    // at 6.0, followed by two idle frames.
    rig.Script("0.0-2.5, 3.0-6.0");
    // Frames end at game time 0.5, 1.0, ... 7.0.
    EXPECT_EQ("PHHHRPHHHHHR..", rig.Trace(14));
    EXPECT_EQ(kCentre, rig.input.PressPosition());
  }
  {
    SCOPED_TRACE("time scale 0 stops the script");
    Rig rig;
    rig.Script("1-2");
    std::string trace = rig.Trace(2);
    // Game time stands at 1.0 here, inside the hold, so the four frozen frames stay held. At scale
    // 1 the next two frames end at 1.5 and 2.0, and the release comes on the second.
    rig.world.GetTime().SetTimeScale(0);
    trace += rig.Trace(4);
    rig.world.GetTime().SetTimeScale(1);
    trace += rig.Trace(2);
    rig.world.GetTime().SetTimeScale(0);
    trace += rig.Trace(3);
    EXPECT_EQ(".PHHHHHR...", trace);
  }
  {
    SCOPED_TRACE("holds shorter than a frame are taps");
    Rig rig;
    // Frames end at 0.125, 0.25, 0.375 and 0.5. Both holds begin and end between two frame ends,
    // so the script has to look at the whole span it passed and not just at the time it reached.
    rig.Script("0-0.05, 0.3-0.32");
    EXPECT_EQ("T.T.", rig.Trace(4, 0.125f));
  }
  {
    SCOPED_TRACE("set during play: past holds are not replayed; clearing lets go");
    Rig rig;
    EXPECT_EQ("..........", rig.Trace(10));
    // Game time is 5 when the script arrives: 0-4 is past and gives nothing, 4.5-6 is under way
    // and presses on the next frame, 6.0 releases and 7.0 presses again.
    rig.Script("0-4, 4.5-6, 7-20");
    EXPECT_EQ("PR.P", rig.Trace(4));
    rig.input.ClearHoldScript();
    EXPECT_EQ("R.", rig.Trace(2));
  }
  {
    SCOPED_TRACE("a finger bridges the gap between two holds");
    Rig rig;
    // The script lets go at 1 and at 3, but the finger is down from before 1.0 until after 3.5, so
    // neither gives an edge. The one release comes when the finger lifts.
    rig.Script("0-1, 2-3");
    std::string trace = rig.Trace(1);
    rig.input.FingerDown(1, kA);
    trace += rig.Trace(6);
    rig.input.FingerUp(1, kA);
    trace += rig.Trace(2);
    EXPECT_EQ("PHHHHHHR.", trace);
  }
}

TEST(Input, ScriptedTouchesLandWhereTheyAreAimed) {
  {
    // Fractions from the top-left as a player sees the screen; input's pixels run from the bottom-left.
    Rig rig;
    // The pattern is x,y@start-end. Here x is 0.25 * 800 = 200 and y is flipped, (1 - 0.1) * 600 =
    // 540.
    rig.Touches("0.25,0.1@0.5-1.5");
    EXPECT_EQ("PHR..", rig.Trace(5));
    EXPECT_EQ(Vec2(200, 540), rig.input.PressPosition());
    EXPECT_EQ(Vec2(200, 540), rig.input.ReleasePosition());
    EXPECT_EQ(Vec2(200, 540), rig.input.PointerPosition());
  }
  {
    SCOPED_TRACE("the corners");
    Rig rig;
    // Semicolons separate touches. Each of these starts and ends within one 0.5 s frame and so
    // shows as a tap; the bottom-right fraction 1,1 becomes (800, 0).
    rig.Touches("0,0@0-0.1;1,1@1.1-1.2");
    EXPECT_EQ("T.T", rig.Trace(3));
    EXPECT_EQ(Vec2(800, 0), rig.input.PressPosition());
    rig.Touches("0,0@2-2.1");
    rig.Trace(3);
    EXPECT_EQ(Vec2(0, 600), rig.input.PressPosition());
  }
  {
    SCOPED_TRACE("overlapping touches are two fingers; the first down is the pointer");
    Rig rig;
    // The touch listed second starts first, so start time and not list order decides the pointer:
    // 0.1 * 800 = 80. It lifts at 2, and the other finger holds on until 3 and gives the release
    // at 0.9 * 800 = 720.
    rig.Touches("0.9,0.5@1-3;0.1,0.5@0.5-2");
    EXPECT_EQ("PH", rig.Trace(2));
    EXPECT_EQ(Vec2(80, 300), rig.input.PointerPosition());
    EXPECT_EQ("HHHR.", rig.Trace(5));
    EXPECT_EQ(Vec2(720, 300), rig.input.ReleasePosition());
  }
  {
    SCOPED_TRACE("one touch lifting where the next lands: two presses");
    Rig rig;
    // The lift at 1 has to be applied before the landing at 1. The other way round the two fingers
    // would overlap and the frame would read H instead of B. Touching pieces of a hold script, in
    // contrast, merge into one hold.
    rig.Touches("0.5,0.5@0.5-1;0.5,0.5@1-1.5");
    EXPECT_EQ("PBR", rig.Trace(3));
  }
  {
    SCOPED_TRACE("set during play: a touch under way lands at once, past ones are skipped");
    Rig rig;
    rig.Trace(4);  // game time 2
    // From time 2 the first touch is past, the second lands at 2.5 and lifts by 3.0, and the third
    // lands by 4.0 and lifts by 5.0.
    rig.Touches("0.5,0.5@0-1;0.5,0.5@1.5-2.6;0.5,0.5@3.6-4.6");
    EXPECT_EQ("PR.PHR.", rig.Trace(7));
  }
  {
    SCOPED_TRACE("replacing the script lifts its fingers");
    Rig rig;
    rig.Touches("0.5,0.5@0.5-9");
    EXPECT_EQ("PH", rig.Trace(2));
    rig.Touches("");
    EXPECT_EQ("R.", rig.Trace(2));
  }
  {
    SCOPED_TRACE("a hold and a touch together hold until both let go");
    Rig rig;
    rig.Script("0.5-2");
    // The hold presses at 0.5 and ends at 2 without an edge, as the touch is still down until 3.
    // The release is then at the touch, with y = (1 - 0.2) * 600 = 480.
    rig.Touches("0.5,0.2@1-3");
    EXPECT_EQ("PHHHHR.", rig.Trace(7));
    EXPECT_EQ(Vec2(400, 480), rig.input.ReleasePosition());
  }
}

namespace {

// What a frame latched, in full: edges, held, and the three positions.
struct Latched {
  std::string seen;
  Vec2 press, release, pointer;
  // Compares positions as well as edges, which lets whole runs be compared as vectors further
  // down.
  bool operator==(const Latched&) const = default;
};
Latched LatchedOf(const Input& input) {
  return {Seen(input), input.PressPosition(), input.ReleasePosition(), input.PointerPosition()};
}

// Feeds a mixed run: devices between frames, a component feeding during its Update (as a bot
// would), a code hold, a hold script and touches, a focus loss and a resize.
class Feeder : public Component {
  QW_COMPONENT(Feeder)

 public:
  int frame = 0;
  void Update() override {
    // Counts its own updates, with the finger down on the 3rd of each seven and up on the 5th.
    // These calls come during a step, so they show in the frame after.
    if (++frame % 7 == 3) GetWorld().GetService<Input>()->FingerDown(40, kD);
    if (frame % 7 == 5) GetWorld().GetService<Input>()->FingerUp(40, kC);
  }
};

// Callers have to pass at least 40 frames for the full schedule. With frame times of 0.05 to 0.09,
// five frames take 0.35 s, so 40 end at about 2.8, after the last touch lifts at 2.6. The resize
// before frame 18 comes at about 1.2, so the touch at 2 is placed on the 1024 x 768 screen.
std::vector<Latched> RunMixed(Rig& rig, int frames, const std::function<float(int)>& frameTime) {
  rig.world.CreateNode("Feeder").AddComponent<Feeder>();
  rig.Script("0.3-0.5, 1.2-1.9");
  rig.Touches("0.5,0.9@0.7-0.72;0.1,0.1@2-2.6");
  std::vector<Latched> latched;
  for (int f = 0; f < frames; ++f) {
    if (f == 2) rig.input.MouseDown(kA);
    if (f == 3) rig.input.MouseMove(kB);
    if (f == 4) rig.input.MouseUp(kC);
    if (f == 6) rig.input.SpaceDown();
    if (f == 9) rig.input.SpaceUp();
    if (f == 11) rig.input.SetScriptedHold(true);
    if (f == 13) rig.input.SetScriptedHold(false);
    if (f == 15) {
      rig.input.FingerDown(1, kA);
      rig.input.FingerMove(1, kB);
    }
    if (f == 17) rig.input.ReleaseAll();
    if (f == 18) rig.input.SetScreenSize(1024, 768);
    rig.world.Step(frameTime(f));
    latched.push_back(LatchedOf(rig.input));
  }
  return latched;
}

}  // namespace

TEST(Input, ARecordingReplaysTheSameFrames) {
  // The step length changes from frame to frame, so a recorded time stored under the wrong frame
  // would show.
  auto frameTime = [](int f) { return 0.05f + 0.01f * static_cast<float>(f % 5); };
  Rig recorded;
  InputRecorder recorder(RecordingHeader{});
  recorded.input.SetListener(&recorder);
  const std::vector<Latched> original = RunMixed(recorded, 40, frameTime);
  const InputRecording& recording = recorder.Recording();
  ASSERT_EQ(original.size(), recording.Frames.size());
  EXPECT_EQ(frameTime(7), recording.Frames[7].FrameTime);

  // The replay ignores whatever else feeds it (devices, scripts, a bot) and takes the recording only.
  Rig replayed;
  // From here on input accepts events through Replay alone. The rig needs the same 800 x 600 start
  // as the recorded one, since positions at the centre depend on the size; the later resize
  // arrives as a recorded event.
  replayed.input.SetReplaying(true);
  replayed.world.CreateNode("Feeder").AddComponent<Feeder>();
  replayed.Script("0-100");
  replayed.Touches("0.5,0.5@0-100");
  std::vector<Latched> again;
  for (const RecordedFrame& frame : recording.Frames) {
    replayed.input.MouseDown(kD);
    replayed.input.SpaceDown();
    // A frame's events go in before its step, the same order in which they were heard while
    // recording. Script holds and touches are among them as plain events.
    for (std::uint32_t i = 0; i < frame.EventCount; ++i) replayed.input.Replay(recording.Events[frame.FirstEvent + i]);
    replayed.world.Step(frame.FrameTime);
    again.push_back(LatchedOf(replayed.input));
  }
  ASSERT_EQ(original.size(), again.size());
  std::string trace, traceAgain;
  for (std::size_t f = 0; f < original.size(); ++f) {
    // The states are joined so that a failure prints both runs in full, while positions are
    // compared frame by frame to name the first frame that differs.
    trace += original[f].seen + "|";
    traceAgain += again[f].seen + "|";
    EXPECT_EQ(original[f].press, again[f].press) << "frame " << f;
    EXPECT_EQ(original[f].release, again[f].release) << "frame " << f;
    EXPECT_EQ(original[f].pointer, again[f].pointer) << "frame " << f;
  }
  EXPECT_EQ(trace, traceAgain);
  // Every source took part, so the comparison means something.
  for (const char* part : {"held pressed", "released"}) EXPECT_NE(std::string::npos, trace.find(part)) << part;

  // One event changed: the replay differs from then on.
  InputRecording changed = recording;
  for (InputEvent& event : changed.Events)
    if (event.Kind == InputEventKind::MouseDown) event.Position = kD;
  Rig other;
  other.input.SetReplaying(true);
  std::vector<Latched> differing;
  for (const RecordedFrame& frame : changed.Frames) {
    for (std::uint32_t i = 0; i < frame.EventCount; ++i) other.input.Replay(changed.Events[frame.FirstEvent + i]);
    other.world.Step(frame.FrameTime);
    differing.push_back(LatchedOf(other.input));
  }
  // Without this check the comparison above could pass even if replay ignored positions.
  EXPECT_NE(original, differing);
}

TEST(Input, TheListenerHearsEveryCallerAndEveryScriptChange) {
  struct Heard final : InputListener {
    std::string kinds;
    void OnInputEvent(const InputEvent& event) override {
      // Turns the kind's number into a letter, 0 to a, 1 to b and so on, and a bar marks each
      // latch, so one string shows which events belong to which frame.
      kinds += static_cast<char>('a' + static_cast<int>(event.Kind));
    }
    void OnInputLatched(float) override { kinds += '|'; }
  } heard;
  Rig rig;
  rig.input.SetListener(&heard);
  rig.Script("0.4-0.6");
  rig.Touches("0.5,0.5@0.5-0.55");
  // The rig's constructor set this same size before the listener was attached, so neither call is
  // heard.
  rig.input.SetScreenSize(800, 600);  // no change: no event
  rig.input.MouseDown(kA);
  // Script events are sent during the step and not when the script is set, which is why l follows
  // the a of MouseDown although Script was called first.
  rig.world.Step(0.25f);  // the fresh hold script's state at 0
  rig.world.Step(0.25f);  // the hold starts, the touch lands
  rig.world.Step(0.25f);  // the hold ends, the touch lifts
  rig.input.ReleaseAll();
  rig.input.SetScreenSize(640, 480);
  rig.world.Step(0.25f);
  // a MouseDown, l ScriptHold, d FingerDown, f FingerUp, i ReleaseAll, j ScreenSize.
  EXPECT_EQ("al|ld|lf|ij|", heard.kinds);
}

TEST(Input, ComponentsSeeTheFramesLatchedState) {
  Rig rig;
  auto& reader = rig.world.CreateNode("Reader").AddComponent<InputReader>();
  rig.input.MouseDown(kA);
  reader.releaseMouse = &rig.input;
  rig.world.Step(0.1f);
  EXPECT_EQ("held pressed", reader.before);
  // The MouseUp made inside Update is held back, so components that run before and after it in one
  // frame agree on the input.
  EXPECT_EQ("held pressed", reader.after) << "feeding during the frame waits for the next one";
  reader.releaseMouse = nullptr;
  rig.world.Step(0.1f);
  EXPECT_EQ("up released", reader.before);
  EXPECT_EQ(kD, rig.input.ReleasePosition());

  World bare;
  auto& idleReader = bare.CreateNode("Reader").AddComponent<InputReader>();
  bare.Step(0.1f);
  EXPECT_EQ("up", idleReader.before) << "a world without input reads as never held";
  // Worlds with no input service share one idle Input, so Of can be called without checking for a
  // service first.
  EXPECT_EQ(&Input::Of(bare), &Input::Of(World()));
}

TEST(Input, FeedingAndFramesAllocateNothing) {
  Rig rig;
  rig.Script("0-0.3, 0.5-0.6, 1-1.1, 2-3");
  rig.Touches("0.5,0.5@0.2-0.4;0.1,0.9@0.3-2;0.5,0.5@2.5-2.6");
  InputRecorder recorder(RecordingHeader{});  // recording too: its room is reserved at the start
  rig.input.SetListener(&recorder);
  // One step before the count is taken keeps any first-frame setup out of the measurement. It is
  // also why 301 frames are expected below and not 300.
  rig.world.Step(0.01f);
  const std::int64_t before = AllocationCount();
  for (int frame = 0; frame < 300; ++frame) {
    // Thirteen finger ids take turns and are lifted on every third frame only, so downs repeat for
    // fingers already down. ReleaseAll clears them every 50 frames.
    const std::int64_t finger = frame % 13;
    rig.input.FingerDown(finger, kA);
    rig.input.FingerMove(finger, kB);
    if (frame % 3 == 0) rig.input.FingerUp(finger, kC);
    rig.input.MouseDown(kA);
    rig.input.MouseMove(kB);
    rig.input.MouseUp(kC);
    rig.input.SpaceDown();
    rig.input.SetScriptedHold(frame % 2 == 0);
    if (frame % 50 == 0) rig.input.ReleaseAll();
    rig.world.Step(0.01f);
    (void)Input::Of(rig.world).IsScreenHeld();
  }
  EXPECT_EQ(0, AllocationCount() - before);
  EXPECT_EQ(301u, recorder.Recording().Frames.size());
  // Seven calls are made on each of the 300 frames, 2100 in all, with the finger lifts and
  // ReleaseAll on top. SpaceDown is never followed by SpaceUp, so the total also relies on
  // repeated downs being recorded.
  EXPECT_GT(recorder.Recording().Events.size(), 300u * 7) << "every feeding call was recorded";
}
