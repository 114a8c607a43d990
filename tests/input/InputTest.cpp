#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "input/Input.h"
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
  if (pressed && released) return input.IsScreenHeld() ? 'B' : 'T';
  if (pressed) return 'P';
  if (released) return 'R';
  return input.IsScreenHeld() ? 'H' : '.';
}

// A world with an 800 x 600 screen's input as its system and service. The world goes first.
struct Rig {
  Input input;
  World world;
  Rig() {
    input.SetScreenSize(800, 600);
    world.AddSystem(input);
    world.SetService(&input);
  }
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
  void Script(const char* text) {
    std::string error;
    std::optional<HoldScript> script = HoldScript::Parse(text, error);
    ASSERT_TRUE(script) << error;
    input.SetHoldScript(std::move(*script));
  }
};

const Vec2 kCentre{400, 300};
const Vec2 kA{10, 20}, kB{30, 40}, kC{50, 60}, kD{70, 80};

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
  EXPECT_EQ(kC, rig.input.PointerPosition()) << "the remaining finger takes over";
  rig.input.FingerMove(22, kD);
  rig.input.FingerUp(22, kA);
  EXPECT_EQ("up released", rig.Step());
  EXPECT_EQ(kA, rig.input.ReleasePosition());
  EXPECT_EQ(kA, rig.input.PointerPosition());
}

TEST(Input, StrayRepeatedAndExtraFingersChangeNothing) {
  Rig rig;
  rig.input.MouseUp(kA);
  rig.input.FingerUp(5, kA);
  rig.input.FingerMove(5, kA);
  EXPECT_EQ("up", rig.Step());

  rig.input.FingerDown(5, kA);
  rig.input.FingerDown(5, kB);  // a repeated down is one finger
  EXPECT_EQ("held pressed", rig.Step());
  rig.input.FingerUp(5, kB);
  EXPECT_EQ("up released", rig.Step());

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
    rig.Script("0-0.05, 0.3-0.32");
    EXPECT_EQ("T.T.", rig.Trace(4, 0.125f));
  }
  {
    SCOPED_TRACE("set during play: past holds are not replayed; clearing lets go");
    Rig rig;
    EXPECT_EQ("..........", rig.Trace(10));
    rig.Script("0-4, 4.5-6, 7-20");
    EXPECT_EQ("PR.P", rig.Trace(4));
    rig.input.ClearHoldScript();
    EXPECT_EQ("R.", rig.Trace(2));
  }
  {
    SCOPED_TRACE("a finger bridges the gap between two holds");
    Rig rig;
    rig.Script("0-1, 2-3");
    std::string trace = rig.Trace(1);
    rig.input.FingerDown(1, kA);
    trace += rig.Trace(6);
    rig.input.FingerUp(1, kA);
    trace += rig.Trace(2);
    EXPECT_EQ("PHHHHHHR.", trace);
  }
}

TEST(Input, ComponentsSeeTheFramesLatchedState) {
  Rig rig;
  auto& reader = rig.world.CreateNode("Reader").AddComponent<InputReader>();
  rig.input.MouseDown(kA);
  reader.releaseMouse = &rig.input;
  rig.world.Step(0.1f);
  EXPECT_EQ("held pressed", reader.before);
  EXPECT_EQ("held pressed", reader.after) << "feeding during the frame waits for the next one";
  reader.releaseMouse = nullptr;
  rig.world.Step(0.1f);
  EXPECT_EQ("up released", reader.before);
  EXPECT_EQ(kD, rig.input.ReleasePosition());

  World bare;
  auto& idleReader = bare.CreateNode("Reader").AddComponent<InputReader>();
  bare.Step(0.1f);
  EXPECT_EQ("up", idleReader.before) << "a world without input reads as never held";
  EXPECT_EQ(&Input::Of(bare), &Input::Of(World()));
}

TEST(Input, FeedingAndFramesAllocateNothing) {
  Rig rig;
  rig.Script("0-0.3, 0.5-0.6, 1-1.1, 2-3");
  rig.world.Step(0.01f);
  const std::int64_t before = AllocationCount();
  for (int frame = 0; frame < 300; ++frame) {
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
}
