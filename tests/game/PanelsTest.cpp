// The UI manager and its four panels in the shipped main scene: one panel open at a time, what each
// panel shows, in-game requests reaching only the in-game panel, and the position labels.

#include <array>
#include <limits>
#include <string>
#include <vector>

#include "core/Log.h"
#include "flow/Game.h"
#include "game/UiSceneSupport.h"
#include "gui/Canvas.h"
#include "gui/Image.h"
#include "level/Level.h"
#include "players/Player.h"
#include "presentation/AttractedCoinsEffect.h"
#include "render/Camera.h"
#include "render/RenderScene.h"
#include "support/AllocationCounter.h"
#include "ui/CountUp.h"
#include "ui/LevelCompletePanel.h"

using namespace qw;

namespace {

// A racer standing where it is put, its colour and label switch set by the test.
class LabelledRacer : public Player {
  QW_COMPONENT(LabelledRacer)

 public:
  bool Labelled = true;
  void SetColor(const RGBA& color) { m_color = color; }
  // Overrides the base so that one racer can withdraw its label between two updates; the label
  // test flips this flag on the third racer and back.
  bool ShowPosition() const override { return Labelled; }
  void OnBoatCollision() override {}
  // Moves nothing, so a racer stays at the spot Racers gave it and a screen position worked out
  // after some frames still matches.
  void Update() override {}
};

// None and Count are left out because no panel stands behind them. The order matters: the set-up
// test pairs these entries by index with its list of node names.
constexpr std::array<PanelType, 4> kPanels = {PanelType::Home, PanelType::Game, PanelType::GameOver,
                                              PanelType::LevelComplete};
// Includes the trailing space. The count-up test cuts off exactly this many characters before it
// reads the number.
const std::string kCoinPrefix = "<sprite=\"coin_icon\" index=0> ";
// Frames at 60 a second for a panel's numbers to finish counting up, with a frame to spare.
const int kCountFrames = static_cast<int>((CountUp::kDelay + CountUp::kDuration) * 60.0f) + 2;

// Adds readers for the scene's own nodes to the shared UI fixture, so a test can compare what is
// really active or written there with what the manager reports.
class Panels : public test::UiScene {
 protected:
  // Reads each panel node's own active flag instead of asking ActivePanel, so a panel left active
  // by mistake turns up as an extra entry. The result is in kPanels order.
  std::vector<PanelType> OpenNodes() {
    std::vector<PanelType> open;
    for (PanelType p : kPanels)
      if (Ui().Panel(p)->Transform().ActiveSelf()) open.push_back(p);
    return open;
  }

  // Racers in front of the main camera, leader first.
  std::vector<Player*> Racers(int count) {
    const Node& eye = RenderScene::Of(GetWorld()).MainCamera()->GetNode();
    std::vector<Player*> racers;
    for (int i = 0; i < count; ++i) {
      Node& node = GetWorld().CreateNode("Racer");
      // Twelve units ahead of the camera and two apart sideways: racer 0 stands at -4, racer 2 in
      // the middle at 0, racer 4 at +4. Different places let a label that follows the wrong racer
      // fail the position check.
      node.SetPosition(eye.Position() + eye.Forward() * 12.0f + eye.Right() * (static_cast<float>(i) - 2.0f) * 2.0f);
      auto& racer = node.AddComponent<LabelledRacer>();
      // Red grows by 0.1 per racer, so neighbours differ in colour, and the low values leave room
      // for the doubling that the label test expects.
      racer.SetColor(RGBA(0.1f * static_cast<float>(i), 0.2f, 0.3f, 0.5f));
      racers.push_back(&racer);
    }
    return racers;
  }

  Node& Labels() { return *Child(PanelType::Game, "PlayerPositions"); }
  // Gives the child indices of the active labels. An index is also the racer's place counted from
  // 0, so 1 stands for the racer in second place.
  std::vector<int> ShownLabels() {
    std::vector<int> shown;
    for (std::size_t i = 0; i < Labels().ChildCount(); ++i)
      if (Labels().Child(i)->ActiveSelf()) shown.push_back(static_cast<int>(i));
    return shown;
  }
};

}  // namespace

TEST_F(Panels, SetupMakesFourClosedPanelsAndLeavesNoneOpen) {
  ASSERT_EQ(PanelType::Home, Ui().ActivePanel()) << "start-up opens the home panel";
  // A second set-up on a scene that is already running: it has to close the home panel that
  // start-up opened, not just build panels for a fresh scene.
  Ui().Setup(*main);
  EXPECT_EQ(PanelType::None, Ui().ActivePanel());
  EXPECT_TRUE(OpenNodes().empty());
  // Paired by index with kPanels, so both lists must keep the same order.
  const std::array<std::string, 4> nodes = {"HomePanel", "GamePanel", "GameOverPanel", "LevelCompletePanel"};
  for (std::size_t i = 0; i < kPanels.size(); ++i) EXPECT_EQ(nodes[i], Ui().Panel(kPanels[i])->Transform().Name());

  // With nothing open, every request is harmless and changes nothing.
  Ui().UpdateCoins(9);
  Ui().UpdateScore(9);
  Ui().ShowPerfect(true);
  Ui().ShowPickupCoin(Vec3(0.0f), Dir::Up, 1.0f, true);
  // With no panel open there is no coin counter to point at, and the answer is the origin.
  EXPECT_EQ(Vec3(0.0f), Ui().CurrencyCoinPosition());
  EXPECT_EQ(0, Ui().ShownCoins());
  EXPECT_EQ("0", Shown(PanelType::Game, "Score"));
  EXPECT_FALSE(Child(PanelType::Game, "PerfectPanel")->ActiveSelf());
  EXPECT_EQ(0, GetWorld().Find("PickupCoinsEffect")->GetComponent<AttractedCoinsEffect>()->CoinsInFlight());
  // Two frames give anything put off until the next update the chance to open a panel before the
  // nodes are read again.
  Frames(2);
  EXPECT_TRUE(OpenNodes().empty());
}

TEST_F(Panels, AtMostOnePanelIsOpenAndNoneClosesIt) {
  for (PanelType first : kPanels)
    for (PanelType second : kPanels) {
      // The two loops run through all sixteen ordered pairs, including a panel followed by itself,
      // where the second request must leave it open. Comparing with a one-element list checks both
      // that the second is open and that the first has closed.
      Ui().ShowPanel(first);
      Ui().ShowPanel(second);
      EXPECT_EQ(std::vector<PanelType>{second}, OpenNodes()) << EnumName(first) << " then " << EnumName(second);
      EXPECT_EQ(second, Ui().ActivePanel());
    }
  for (PanelType none : {PanelType::None, PanelType::Count}) {
    // Opens a panel first, so that there is something for the next request to close. Both None and
    // Count must then be reported as None.
    Ui().ShowPanel(PanelType::GameOver);
    Ui().ShowPanel(none);
    EXPECT_TRUE(OpenNodes().empty()) << static_cast<int>(none);
    EXPECT_EQ(PanelType::None, Ui().ActivePanel());
  }
}

TEST_F(Panels, OpeningTheOpenPanelAgainShowsTheNewRecord) {
  HomePanelInitialiser first(10), second(2345);
  Ui().ShowPanel(PanelType::Home, &first);
  // The panel is already open, so a shortcut that skipped the request would still show 10.
  Ui().ShowPanel(PanelType::Home, &second);
  EXPECT_EQ("2345", Shown(PanelType::Home, "BestScore"));
  GameOverPanelInitialiser over(1234, 5678);
  Ui().ShowPanel(PanelType::GameOver, &over);
  Frames(kCountFrames);  // the score has counted up
  EXPECT_EQ("1234", Shown(PanelType::GameOver, "Score"));
  EXPECT_EQ("5678", Shown(PanelType::GameOver, "BestScore"));
  // No frame runs between this call and the check, so a count started afresh would be caught
  // showing a lower number than 1234.
  Ui().ShowPanel(PanelType::GameOver);
  EXPECT_EQ("1234", Shown(PanelType::GameOver, "Score")) << "opened without a record it keeps what it showed";
}

TEST_F(Panels, InGameRequestsReachOnlyTheInGamePanel) {
  // Made once and shared by all rounds. The closed in-game panel isn't reset between rounds
  // either, so a request that leaked through in one would still show in the next.
  const std::vector<Player*> racers = Racers(3);
  for (PanelType other : {PanelType::Home, PanelType::GameOver, PanelType::LevelComplete, PanelType::None}) {
    Ui().ShowPanel(other);
    Ui().UpdateScore(77);
    Ui().UpdateLevelProgress(4, 0.5f);
    Ui().ShowPerfect(true);
    Ui().ShowHoldToFlip(true);
    Ui().ShowLevelStart(false);
    Ui().UpdatePlayerPositions(racers);
    Ui().ShowPickupCoin(racers[0]->PositionTextPos(), Dir::Up, 1.0f, false);
    EXPECT_EQ("0", Shown(PanelType::Game, "Score")) << EnumName(other);
    EXPECT_EQ("1", Shown(PanelType::Game, "LevelProgress/Left/Text")) << EnumName(other);
    EXPECT_EQ(0.0f, Child(PanelType::Game, "BarFill")->GetComponent<Image>()->FillAmount) << EnumName(other);
    EXPECT_FALSE(Child(PanelType::Game, "PerfectPanel")->ActiveSelf()) << EnumName(other);
    EXPECT_FALSE(Child(PanelType::Game, "HoldFlipPanel")->ActiveSelf()) << EnumName(other);
    // The request above asked for this one to be hidden, so here being active is the sign that
    // nothing got through; for the two banners before it, the sign is being inactive.
    EXPECT_TRUE(Child(PanelType::Game, "LevelStartPanel")->ActiveSelf()) << EnumName(other);
    EXPECT_TRUE(ShownLabels().empty()) << EnumName(other);
    EXPECT_EQ(0, GetWorld().Find("PickupCoinsEffect")->GetComponent<AttractedCoinsEffect>()->CoinsInFlight());
  }

  // The same kind of requests with the in-game panel open. They must take effect now, which shows
  // that the silence above came from the closed panel and not from calls that do nothing.
  Ui().ShowPanel(PanelType::Game);
  Ui().UpdateScore(77);
  Ui().ShowPerfect(true);
  Ui().ShowHoldToFlip(true);
  Ui().ShowLevelStart(false);
  EXPECT_EQ("77", Shown(PanelType::Game, "Score"));
  EXPECT_TRUE(Child(PanelType::Game, "PerfectPanel")->ActiveSelf());
  EXPECT_TRUE(Child(PanelType::Game, "HoldFlipPanel")->ActiveSelf());
  EXPECT_FALSE(Child(PanelType::Game, "LevelStartPanel")->ActiveSelf());
  Ui().ShowPerfect(false);
  EXPECT_FALSE(Child(PanelType::Game, "PerfectPanel")->ActiveSelf());
}

TEST_F(Panels, TheProgressBarShowsTheCurrentAndNextLevelCountedFromOne) {
  Ui().ShowPanel(PanelType::Game);
  // The level is passed counted from 0 and shown counted from 1: level 4 puts 5 on the left and 6
  // on the right. Level 9 takes both texts to two digits.
  struct Case {
    int level;
    float progress;
    const char *left, *right;
  } cases[] = {{0, 0.0f, "1", "2"}, {4, 0.5f, "5", "6"}, {9, 1.0f, "10", "11"}};
  for (const Case& c : cases) {
    Ui().UpdateLevelProgress(c.level, c.progress);
    EXPECT_EQ(c.left, Shown(PanelType::Game, "LevelProgress/Left/Text")) << c.level;
    EXPECT_EQ(c.right, Shown(PanelType::Game, "LevelProgress/Right/Text")) << c.level;
    // An exact comparison is fine here because 0, 0.5 and 1 have exact float values and the fill
    // is expected to be the progress unchanged.
    EXPECT_EQ(c.progress, Child(PanelType::Game, "LevelProgress/BarFill")->GetComponent<Image>()->FillAmount);
  }
}

TEST_F(Panels, CoinCountsCarryTheCoinSpriteThenASpace) {
  Ui().ShowPanel(PanelType::Game);
  // Goes through the game's main object rather than the UI manager, so the label must follow a
  // change in the balance by itself.
  main->AddCoins(57);
  EXPECT_EQ(kCoinPrefix + "57", Shown(PanelType::Game, "Currency/Text"));
  LevelCompletePanelInitialiser complete(1200, 30, 0);
  Ui().ShowPanel(PanelType::LevelComplete, &complete);
  EXPECT_EQ(kCoinPrefix + "0", Shown(PanelType::LevelComplete, "Currency/Text")) << "counting starts at 0";
  Frames(kCountFrames);
  EXPECT_EQ(kCoinPrefix + "1200", Shown(PanelType::LevelComplete, "Currency/Text"));
  // A value that could not be mistaken for the balance: if this panel took live coin updates, the
  // text would change to -3.
  Ui().UpdateCoins(-3);
  EXPECT_EQ(kCoinPrefix + "1200", Shown(PanelType::LevelComplete, "Currency/Text"))
      << "the level-complete panel shows its record's balance";

  // Laid out, the tag is the coin sprite, not text.
  Ui().ShowPanel(PanelType::Game);
  // Quads come from layout, so a frame has to run after the panel opens before they can be read.
  Frames(1);
  const auto& quads = Label(PanelType::Game, "Currency/Text")->Quads();
  ASSERT_FALSE(quads.empty());
  EXPECT_EQ(Text::Quad::Kind::Sprite, quads.front().kind);
  ASSERT_NE(nullptr, quads.front().sprite);
  EXPECT_EQ("coin_icon", quads.front().sprite->Name());
  // The balance is still 57. The space after the tag makes no quad, which leaves the sprite and
  // two digits.
  EXPECT_EQ(3, static_cast<int>(quads.size())) << "the sprite, then 5 and 7";
}

TEST_F(Panels, LevelCompleteShowsPositionCountedFromOneWithItsOrdinal) {
  struct Case {
    int position;  // counted from 1
    const char* suffix;
  } cases[] = {{1, "st"}, {2, "nd"},  {3, "rd"},  {4, "th"},  {5, "th"},  {6, "th"},  {7, "th"},  {8, "th"},
               {9, "th"}, {10, "th"}, {11, "th"}, {12, "th"}, {13, "th"}, {21, "th"}, {22, "th"}, {23, "th"}};
  for (const Case& c : cases) {
    // The record takes the place counted from 0, so the case for place 1 passes 0. The place and
    // its suffix are read before a frame has run, as they don't count up; the bonus does and needs
    // the frames below.
    LevelCompletePanelInitialiser complete(57, 30, c.position - 1);
    Ui().ShowPanel(PanelType::LevelComplete, &complete);
    EXPECT_EQ(std::to_string(c.position), Shown(PanelType::LevelComplete, "Left"));
    EXPECT_EQ(c.suffix, Shown(PanelType::LevelComplete, "Right")) << c.position;
    Frames(kCountFrames);
    EXPECT_EQ("30", Shown(PanelType::LevelComplete, "Bonus/Value"));
  }
}

TEST_F(Panels, PositionLabelsFollowEveryRacerButTheLeader) {
  main->Game()->SetEnabled(false);  // the demo race's own racers stay out of these labels
  Ui().ShowPanel(PanelType::Game);
  Frames(1);  // the canvas and its camera laid out
  ASSERT_GE(Labels().ChildCount(), 10u) << "a label for the user and the most computer racers";
  // Racer 0 leads and gets no label, so five racers show labels 1 to 4.
  std::vector<Player*> racers = Racers(5);
  Ui().UpdatePlayerPositions(racers);
  EXPECT_EQ((std::vector<int>{1, 2, 3, 4}), ShownLabels());

  // More racers than labels: the labels there are show, in order.
  const std::size_t labels = Labels().ChildCount();
  // With ten labels this passes thirteen racers. Label 0 stays hidden for the leader, labels 1 to
  // 9 show, and the racers left over must not reach past the last child.
  Ui().UpdatePlayerPositions(Racers(static_cast<int>(labels) + 3));
  std::vector<int> allShown(labels - 1);
  for (std::size_t i = 0; i < allShown.size(); ++i) allShown[i] = static_cast<int>(i) + 1;
  EXPECT_EQ(allShown, ShownLabels());

  // Goes back to the first five racers and drops the last two, so labels switched on by the longer
  // list have to be switched off again.
  std::vector<Player*> three(racers.begin(), racers.begin() + 3);
  Ui().UpdatePlayerPositions(three);
  EXPECT_EQ((std::vector<int>{1, 2}), ShownLabels()) << "labels beyond the racers are put away";
  // The cast holds because Racers adds no other kind of player.
  static_cast<LabelledRacer*>(three[2])->Labelled = false;
  Ui().UpdatePlayerPositions(three);
  EXPECT_EQ((std::vector<int>{1}), ShownLabels()) << "a racer may hide its label";
  static_cast<LabelledRacer*>(three[2])->Labelled = true;
  Ui().UpdatePlayerPositions(three);
  Frames(1);  // laid out

  const Camera& mainCamera = *RenderScene::Of(GetWorld()).MainCamera();
  const Canvas& canvas = *Ui().GetComponent<Canvas>();
  for (int i : {1, 2}) {
    const Node& label = *Labels().Child(static_cast<std::size_t>(i));
    // Label 1 belongs to the second racer, so its text is 2.
    EXPECT_EQ(std::to_string(i + 1), label.GetComponent<Text>()->GetText());
    const RGBA expected = three[static_cast<std::size_t>(i)]->PrimaryColor() * 2.0f;
    EXPECT_EQ(expected, label.GetComponent<Text>()->Color) << "the racer's colour, every channel doubled";
    // The racer's point goes through the main camera and the label's through the canvas. Both end
    // in screen coordinates, where they may differ by half a unit at most.
    const Vec3 over = mainCamera.WorldToScreenPoint(three[static_cast<std::size_t>(i)]->PositionTextPos());
    const Vec2 shown = canvas.WorldToScreenPoint(label.Position());
    EXPECT_NEAR(over.x, shown.x, 0.5f) << i;
    EXPECT_NEAR(over.y, shown.y, 0.5f) << i;
  }
}

TEST_F(Panels, APickupCoinStartsAtThePickupOnScreenAndIsCreditedWhenItLands) {
  Ui().ShowPanel(PanelType::Game);
  Frames(1);
  const Vec3 pickup = Racers(1)[0]->PositionTextPos();
  // A diagonal, about (0.71, 0.71, 0), so the check on the effect's up direction can't pass by an
  // untouched default.
  const Vec3 up = Math::Normalized(Vec3(1, 1, 0));
  Ui().ShowPickupCoin(pickup, up, 1.0f, true);
  Node& effect = *GetWorld().Find("PickupCoinsEffect");
  const Vec3 onScreen = RenderScene::Of(GetWorld()).MainCamera()->WorldToScreenPoint(pickup);
  const Canvas& canvas = *Ui().GetComponent<Canvas>();
  EXPECT_NEAR(onScreen.x, canvas.WorldToScreenPoint(effect.Position()).x, 0.5f);
  EXPECT_NEAR(onScreen.y, canvas.WorldToScreenPoint(effect.Position()).y, 0.5f);
  // In the canvas's own space the plane is z = 0, so the depth is checked there and not in world
  // space.
  EXPECT_NEAR(0.0f, canvas.GetNode().InverseTransformPoint(effect.Position()).z, 1e-3f) << "on the canvas's plane";
  EXPECT_TRUE(Math::Approximately(up, effect.Up()));
  EXPECT_EQ(1, effect.GetComponent<AttractedCoinsEffect>()->CoinsInFlight());

  // These two waits bracket the landing: after 50 frames the coin is still in flight, after 70 it
  // has been credited. A change to the flight time has to keep the landing between them, or the
  // counts must move with it.
  Frames(50);
  EXPECT_EQ(0, main->PlayerData().Coins()) << "not on contact: when the coin reaches the counter";
  Frames(20);
  EXPECT_EQ(1, main->PlayerData().Coins());
  EXPECT_EQ(kCoinPrefix + "1", Shown(PanelType::Game, "Currency/Text"));
}

TEST_F(Panels, TheNextLevelControlRaisesTheStoredLevelAndStartsARealRun) {
  LevelCompletePanelInitialiser complete(0, 0, 0);
  Ui().ShowPanel(PanelType::LevelComplete, &complete);
  // Invoked by its operation name, with no click on the screen, so the test doesn't depend on
  // where the control sits.
  ASSERT_TRUE(GetWorld().GetOperations().Invoke("Game.PlayNextLevel"));
  EXPECT_EQ(1, main->PlayerData().LevelProgress());
  EXPECT_EQ(1, main->Game()->LevelNumber());
  EXPECT_EQ(GameMode::LevelStart, main->Game()->Mode());
  EXPECT_EQ(PanelType::Game, Ui().ActivePanel());
}

TEST_F(Panels, ThePanelFlagOpensThatPanelWithSampleValues) {
  struct Case {
    const char* name;
    PanelType panel;
    const char* path;
    std::string shown;
  } cases[] = {{"Home", PanelType::Home, "BestScore", "5678"},
               {"Game", PanelType::Game, "Score", "1234"},
               {"GameOver", PanelType::GameOver, "Score", "1234"},
               {"LevelComplete", PanelType::LevelComplete, "Right", "nd"}};
  for (const Case& c : cases) {
    // Each case launches the game anew, so the open panel comes from the flag and not from the
    // case before.
    Launch("", {{"--panel", c.name}});
    Frames(kCountFrames);
    EXPECT_EQ(c.panel, Ui().ActivePanel()) << c.name;
    EXPECT_EQ(c.shown, Shown(c.panel, c.path)) << c.name;
  }
  Launch("", {{"--panel", "Game"}});
  Frames(1);
  // The leader has no label, so labels 1 to 3 fit four racers.
  EXPECT_EQ((std::vector<int>{1, 2, 3}), ShownLabels()) << "stand-in racers behind the labels";
}

TEST_F(Panels, AnUnknownPanelNameEndsTheRunWithStatusTwo) {
  // Starts capturing before the launch, so a message logged while the flag is being read is caught
  // too.
  LogCapture log;
  Launch("", {{"--panel", "Options"}});
  // The return value tells whether to go on: the first frame still runs and answers true, the
  // second call answers false, and the status is read after that.
  EXPECT_TRUE(app->RunOneFrame());
  EXPECT_FALSE(app->RunOneFrame()) << "the run ends after its first frame";
  EXPECT_EQ(2, app->Status());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "--panel needs Home, Game, GameOver or LevelComplete (not \"Options\")"));
}

// A curve strip reports a perfect curve to its level, which passes it to the game: the banner shows.
TEST_F(Panels, APerfectCurveReportedThroughTheLevelShowsThePerfectBanner) {
  Ui().ShowPanel(PanelType::Game);
  ASSERT_FALSE(Child(PanelType::Game, "PerfectPanel")->ActiveSelf());
  Level& level = GetWorld().CreateNode("Level").AddComponent<Level>();
  level.Setup(0, main->Game(), nullptr);
  // Called directly in place of a curve strip, which leaves only the way from the level through
  // the game to the banner under test.
  level.OnPerfectCurve();
  EXPECT_TRUE(Child(PanelType::Game, "PerfectPanel")->ActiveSelf());
  level.Destroy();
}

TEST_F(Panels, TheEndPanelsNumbersCountUpFromZeroSettleOnTheirValuesAndATapShowsThemAtOnce) {
  struct Case {
    PanelType panel;
    const char* path;
    std::string prefix;
    int value;
  } cases[] = {{PanelType::GameOver, "Score", "", 1234},
               {PanelType::LevelComplete, "Currency/Text", kCoinPrefix, 1200},
               {PanelType::LevelComplete, "Bonus/Value", "", 30}};
  // The record is a local that is gone when this returns, while the count runs on for many frames.
  // The panel can therefore use it only during ShowPanel.
  const auto open = [&](PanelType panel) {
    if (panel == PanelType::GameOver) {
      GameOverPanelInitialiser over(1234, 5678);
      Ui().ShowPanel(panel, &over);
    } else {
      LevelCompletePanelInitialiser complete(1200, 30, 1);
      Ui().ShowPanel(panel, &complete);
    }
  };
  // Checks the prefix, then reads the rest as a number. A text that holds no number makes stoi
  // throw, which fails the test.
  const auto value = [&](const Case& c) {
    const std::string shown = Shown(c.panel, c.path);
    EXPECT_EQ(c.prefix, shown.substr(0, c.prefix.size())) << c.path;
    return std::stoi(shown.substr(c.prefix.size()));
  };
  const int delayFrames = static_cast<int>(CountUp::kDelay * 60.0f);
  // Half the duration in seconds times 60 frames is the duration times 30.
  const int halfFrames = static_cast<int>(CountUp::kDuration * 30.0f);
  for (const Case& c : cases) {
    open(c.panel);
    EXPECT_EQ(0, value(c)) << c.path << ": at the start";
    // Stops one frame short of the delay, the last moment at which the number must still be 0.
    Frames(delayFrames - 1);
    EXPECT_EQ(0, value(c)) << c.path << ": still waiting for the panel's way in";
    // Halfway through the count it is well past half the value (quick at first), and not there yet.
    int last = 0;
    // The extra frame uses up the rest of the delay, and the others then take the count to its
    // halfway point.
    for (int i = 0; i < halfFrames + 1; ++i) {
      Frames(1);
      const int now = value(c);
      EXPECT_GE(now, last) << c.path << ": never counts back";
      EXPECT_LE(now, c.value) << c.path << ": never past its value";
      last = now;
    }
    // At half time the eased count stands near seven eighths: about 1079 of 1234, against a bound
    // of 925. A steady count would be near 617 and fail.
    EXPECT_GT(last, c.value * 3 / 4) << c.path << ": halfway";
    EXPECT_LT(last, c.value) << c.path << ": halfway";
    // Brings the total since opening to kCountFrames, whatever the delay and duration are.
    Frames(kCountFrames - delayFrames - halfFrames);
    EXPECT_EQ(c.value, value(c)) << c.path << ": at the end";
    Frames(30);
    EXPECT_EQ(c.value, value(c)) << c.path << ": it stays";

    // Opened again, a tap (anywhere: here the top-left corner, clear of the panel's control) shows
    // the value at once.
    open(c.panel);
    // Three frames into the count. The check below makes sure the value isn't reached yet,
    // otherwise the tap would have nothing to skip.
    Frames(delayFrames + 3);
    ASSERT_LT(value(c), c.value) << c.path;
    app->GetInput().MouseDown(Vec2(4, 4));
    // Press and release both arrive before the next frame, so a tap that short must still be
    // noticed.
    app->GetInput().MouseUp(Vec2(4, 4));
    Frames(1);
    EXPECT_EQ(c.value, value(c)) << c.path << ": after a tap";
    EXPECT_EQ(c.panel, Ui().ActivePanel()) << c.path << ": the tap only skipped the count";
  }

  // Counting writes its texts from fixed buffers: once the labels have shown these values, a second
  // count allocates nothing.
  for (PanelType panel : {PanelType::GameOver, PanelType::LevelComplete}) {
    open(panel);
    Frames(1);
    const std::int64_t before = AllocationCount();
    // Ticks the panel alone instead of running whole frames, so allocations elsewhere in the game
    // don't enter the count.
    for (int i = 0; i < kCountFrames; ++i) Ui().Panel(panel)->Tick();
    EXPECT_EQ(0, AllocationCount() - before) << EnumName(panel);
  }
}

TEST(CountUp, ValuesRiseFromZeroAfterTheDelayAndReachTheTargetAtTheEnd) {
  const float end = CountUp::kDelay + CountUp::kDuration;
  const float half = CountUp::kDelay + CountUp::kDuration / 2;
  // The eased share at half time is 1 - 0.5 cubed = 0.875, and the product is cut towards zero: 7
  // gives 6.125 and shows 6, -41 gives -35.875 and shows -35. The largest int has no exact float,
  // so the end value must be the target itself and not a rounded product.
  struct Case {
    int target;
    float elapsed;
    int value;
  } cases[] = {
      {1001, 0, 0},        {1001, CountUp::kDelay, 0},  // nothing before the delay has passed
      {1001, half, 875},  // eased out: seven eighths at half time (875.875, never rounded past)
      {1001, end, 1001},   {1001, end + 5, 1001},
      {1001, -1, 0},       {7, half, 6},
      {1, end - 0.01f, 0}, {1, end, 1},      // a small count reaches its value only at the end
      {-41, half, -35},    {-41, end, -41},  // a negative value counts down the same way
      {0, half, 0},        {2147483647, end, 2147483647},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.value, CountUp::ValueAt(c.target, c.elapsed)) << c.target << " after " << c.elapsed;
}

TEST(CountUp, ACounterWithoutALabelStillCountsAndFinishesOrEndsOnABadFrameTime) {
  CountUp count;
  count.Start(500);
  EXPECT_TRUE(count.Running());
  EXPECT_EQ(0, count.Shown());
  count.Advance(CountUp::kDelay + CountUp::kDuration / 2);
  // 500 times 0.875 is 437.5, cut to 437.
  EXPECT_EQ(437, count.Shown());
  count.Advance(-3);  // time never runs back
  EXPECT_EQ(437, count.Shown());
  count.Finish();
  EXPECT_FALSE(count.Running());
  EXPECT_EQ(500, count.Shown());

  count.Start(0);
  EXPECT_FALSE(count.Running()) << "nothing to count";
  count.Start(80);
  // Comparisons with NaN are false, so an elapsed time that became NaN would never reach the end.
  // The counter must stop at its target instead of running forever.
  count.Advance(std::numeric_limits<float>::quiet_NaN());
  EXPECT_FALSE(count.Running());
  EXPECT_EQ(80, count.Shown());
}
