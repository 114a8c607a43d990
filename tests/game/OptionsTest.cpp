// The home panel's options menu in the shipped main scene (sound and vibration toggles, the menu
// animation) and the tutorial hint's spray.

#include "audio/AudioSystem.h"
#include "flow/GameSettings.h"
#include "game/UiSceneSupport.h"
#include "gui/Animator.h"
#include "gui/Button.h"
#include "gui/Image.h"
#include "particles/ParticleEmitter.h"
#include "ui/GameOptions.h"
#include "ui/Tutorial.h"

using namespace qw;

namespace {

class Options : public test::UiScene {
 protected:
  // Looked up again on each call, so no reference to the menu is kept when a test launches the
  // scene anew.
  GameOptions& Menu() { return *Child(PanelType::Home, "Options")->GetComponent<GameOptions>(); }
  // The result is compared by pointer with the sprites in the settings, so the button must show
  // that very asset and not a lookalike.
  const Sprite* Icon(Button* button) { return button->TargetImage()->ActiveSprite(); }
  const GameSettings& Settings() { return GameSettings::Instance(GetWorld()); }
  float Volume() { return AudioSystem::Of(GetWorld()).MasterVolume(); }
};

}  // namespace

TEST_F(Options, TheButtonsShowTheStoredOptionsAndTheVibrationToggleIsNotOffered) {
  // The fourth field of the record is the sound option and the fifth the vibration option. In the
  // last case they differ, so swapping the two would be noticed.
  struct Case {
    const char* record;
    bool sound, haptic;
  } cases[] = {{"0,0,0,True,True,False,", true, true},
               {"0,0,0,False,False,False,", false, false},
               {"0,0,0,False,True,False,", false, true}};
  for (const Case& c : cases) {
    Launch(c.record);
    Frames(1);  // the options set themselves up before their first frame
    EXPECT_EQ(c.sound ? Settings().SoundOn.Get() : Settings().SoundOff.Get(), Icon(Menu().SoundButton())) << c.record;
    EXPECT_EQ(c.haptic ? Settings().HapticOn.Get() : Settings().HapticOff.Get(), Icon(Menu().HapticButton()))
        << c.record;
    EXPECT_EQ(c.sound ? 1.0f : 0.0f, Volume()) << c.record;
    // The button stays hidden whatever is stored, even though its icon is still kept up to date.
    EXPECT_FALSE(Menu().HapticButton()->GetNode().ActiveSelf()) << c.record;
    EXPECT_FALSE(main->PlayerData().IsDirty()) << "showing the options changes nothing stored";
  }
  // If the sprites were missing or the same for on and off, the icon checks above would pass
  // without proving anything.
  EXPECT_NE(nullptr, Settings().SoundOn.Get());
  EXPECT_NE(Settings().SoundOn.Get(), Settings().SoundOff.Get());
}

TEST_F(Options, ToggleSoundFlipsTheIconTheStoredOptionAndTheMasterVolume) {
  // Starts muted, so the first toggle has to turn the sound on and the second one off again.
  Launch("0,0,0,False,True,False,");
  Frames(1);
  ASSERT_EQ(0.0f, Volume());
  Operations& operations = GetWorld().GetOperations();
  ASSERT_TRUE(operations.Invoke("GameOptions.ToggleSound"));
  EXPECT_EQ(Settings().SoundOn.Get(), Icon(Menu().SoundButton()));
  EXPECT_TRUE(main->PlayerData().SoundOn());
  EXPECT_TRUE(main->PlayerData().IsDirty());
  EXPECT_EQ(1.0f, Volume());
  ASSERT_TRUE(operations.Invoke("GameOptions.ToggleSound"));
  EXPECT_EQ(Settings().SoundOff.Get(), Icon(Menu().SoundButton()));
  EXPECT_FALSE(main->PlayerData().SoundOn());
  EXPECT_EQ(0.0f, Volume());
}

TEST_F(Options, ToggleHapticFlipsTheIconAndTheStoredOptionOnly) {
  // No Launch with a record here: the scene starts with vibration on, so a single toggle must
  // store false.
  Frames(1);
  ASSERT_TRUE(GetWorld().GetOperations().Invoke("GameOptions.ToggleHaptic"));
  EXPECT_FALSE(main->PlayerData().HapticOn());
  EXPECT_TRUE(main->PlayerData().IsDirty());
  EXPECT_EQ(Settings().HapticOff.Get(), Icon(Menu().HapticButton()));
  EXPECT_EQ(1.0f, Volume()) << "vibration has nothing to do with sound";
  EXPECT_FALSE(Menu().HapticButton()->GetNode().ActiveSelf());
}

TEST_F(Options, TheMenuOpensAndClosesAndIgnoresTogglesWhileItMoves) {
  Frames(1);
  const Animator& animator = *Menu().GetComponent<Animator>();
  Node& menu = *Child(PanelType::Home, "Options/Menu");
  ASSERT_EQ("OptionsClosed", animator.CurrentStateName());
  EXPECT_FALSE(menu.ActiveSelf());
  Operations& operations = GetWorld().GetOperations();

  operations.Invoke("GameOptions.ToggleOptions");
  Frames(3);
  // Makes sure the next toggle really falls within the animation; with the animation already over
  // it would be obeyed, and the test would check something else.
  ASSERT_TRUE(animator.IsInTransition());
  EXPECT_TRUE(menu.ActiveSelf()) << "shown while it opens";
  operations.Invoke("GameOptions.ToggleOptions");  // between closed and open: ignored
  // Long enough for the opening to finish. Had the second toggle been obeyed or kept for later,
  // the menu would be closed or closing by now.
  Frames(30);
  EXPECT_EQ("OptionsOpen", animator.CurrentStateName());
  EXPECT_TRUE(menu.ActiveSelf());

  operations.Invoke("GameOptions.ToggleOptions");
  Frames(3);
  ASSERT_TRUE(animator.IsInTransition());
  // The same on the way back: if this toggle counted, the menu would end up open.
  operations.Invoke("GameOptions.ToggleOptions");
  Frames(30);
  EXPECT_EQ("OptionsClosed", animator.CurrentStateName());
  EXPECT_FALSE(menu.ActiveSelf());
}

// The tutorial on its own: a hand and a spray whose rate follows the hand's scale.
TEST(TutorialSpray, RunsOnlyWhileTheHandIsScaledBelowOne) {
  World world;
  auto tree = Node::NewTemplate("Tutorial");
  tree->AddChild(Node::NewTemplate("HandIcon"));
  auto& spray = tree->AddChild(Node::NewTemplate("Spray")).AddComponent<ParticleEmitter>();
  // The limit of 40 and the starting rate of 7 differ on purpose: a rate of 40 below shows that
  // the running spray takes its rate from MaxParticles, not from the value it was built with.
  spray.MaxParticles = 40;
  spray.RateOverTime = 7;
  tree->AddComponent<Tutorial>();
  Node& live = world.Adopt(std::move(tree));
  // Children keep the order in which they were added: the hand is 0 and the spray is 1.
  Node& liveHand = *live.Child(0);
  const ParticleEmitter& emitter = *live.Child(1)->GetComponent<ParticleEmitter>();
  // The cases run one after another on the same tutorial, so the spray is switched on and off
  // again. The limit is strict: 0.999 runs it, exactly 1 does not, and neither does 1.2.
  struct Case {
    float scaleX;
    float rate;
  } cases[] = {{1.0f, 0.0f}, {0.999f, 40.0f}, {0.5f, 40.0f}, {1.2f, 0.0f}, {1.0f, 0.0f}};
  for (const Case& c : cases) {
    liveHand.SetLocalScale(Vec3(c.scaleX, 1.0f, 1.0f));
    // The new scale has no effect until a step lets the tutorial read it.
    world.Step(1.0f / 60.0f);
    EXPECT_EQ(c.rate, emitter.RateOverTime) << "hand scale " << c.scaleX;
  }
}
