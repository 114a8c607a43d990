/*
 * Drives AudioSource and AudioSystem through a World whose backend is a NullAudioBackend, so a
 * test can read back the gain and playing state of each voice without a sound card. Playback moves
 * on as the world is stepped, which makes the end of a clip exact. One-shots share the first
 * AudioSystem::OneShotVoices voices, while a source's own sound has a voice above them. The later
 * tests load sources from templates, swap the backend, leave it unset and call Play during
 * instantiation.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "WavBytes.h"
#include "audio/AudioSource.h"
#include "audio/AudioSystem.h"
#include "audio/NullAudioBackend.h"
#include "core/Log.h"
#include "scene/ComponentRegistry.h"
#include "support/TempAssets.h"

using namespace qw;

namespace {

// Clips at 1000 frames a second, so frames count milliseconds.
std::unique_ptr<AudioClip> Silence(const char* name, double seconds) {
  return std::make_unique<AudioClip>(name, 1000, 1,
                                     std::vector<std::int16_t>(static_cast<std::size_t>(seconds * 1000)));
}

struct Audio : ::testing::Test {
  void SetUp() override {
    auto backend = std::make_unique<NullAudioBackend>();
    // Taken before the move, which leaves the local pointer empty.
    device = backend.get();
    AudioSystem::Of(world).SetBackend(std::move(backend));
  }

  // Each call adds another node named "Speaker" and leaves the source stopped, so a test may hold
  // several at once.
  AudioSource& Speaker(AudioClip* clip, bool loop = false) {
    auto& source = world.CreateNode("Speaker").AddComponent<AudioSource>();
    source.SetClip(clip);
    source.SetLoop(loop);
    return source;
  }
  // Frames of a quarter second of real time.
  void Run(double seconds) {
    // Rounds to whole steps: 0.75 gives 3 and 10 gives 40. A quarter is exact in binary, so the
    // steps add up without drift and a 1 s clip ends on the fourth.
    for (int i = 0; i < static_cast<int>(std::lround(seconds * 4)); ++i) world.Step(0.25f);
  }
  // The gains of the one-shot voices that are playing, sorted.
  std::vector<float> OneShotGains() const {
    std::vector<float> gains;
    for (int v = 0; v < AudioSystem::OneShotVoices; ++v)
      if (device->IsPlaying(v)) gains.push_back(device->GetVoice(v).gain);
    // Which voice a one-shot lands on is not part of the expectation, so the order is removed
    // before comparing.
    std::sort(gains.begin(), gains.end());
    return gains;
  }
  AudioSystem& System() { return AudioSystem::Of(world); }

  World world;
  // Borrowed: the world's AudioSystem owns the backend. Don't use it once a test has set another
  // one.
  NullAudioBackend* device = nullptr;
  std::unique_ptr<AudioClip> second = Silence("Second", 1.0);
  std::unique_ptr<AudioClip> minute = Silence("Long", 60.0);
};

}  // namespace

TEST_F(Audio, AClipThatDoesNotLoopEndsAfterItsLengthOfRealTimeWhateverTheTimeScale) {
  // Scale 0 stops game time altogether, yet the clip must still end after four steps.
  for (float scale : {1.0f, 0.0f, 0.5f}) {
    SCOPED_TRACE(scale);
    world.GetTime().SetTimeScale(scale);
    AudioSource& source = Speaker(second.get());
    EXPECT_FALSE(source.IsPlaying());
    source.Play();
    EXPECT_TRUE(source.IsPlaying());
    Run(0.75);
    EXPECT_TRUE(source.IsPlaying());
    Run(0.25);
    EXPECT_FALSE(source.IsPlaying());
  }
}

TEST_F(Audio, PlayRestartsFromTheBeginningAndStopEndsAtOnce) {
  AudioSource& source = Speaker(second.get());
  source.Play();
  Run(0.75);
  source.Play();
  // 1.5 s after the first Play, past the clip's 1 s. It still sounds only because the second Play
  // put it back to 0, leaving it at 0.75 s.
  Run(0.75);
  EXPECT_TRUE(source.IsPlaying()) << "the second Play started the clip again";
  source.Stop();
  EXPECT_FALSE(source.IsPlaying());
  source.Play();
  EXPECT_TRUE(source.IsPlaying());
}

TEST_F(Audio, ALoopKeepsPlayingUntilItIsToldOtherwise) {
  AudioSource& source = Speaker(second.get(), true);
  source.Play();
  Run(10);
  EXPECT_TRUE(source.IsPlaying());
  source.SetLoop(false);
  // Ten laps of 1 s are done, so one more second reaches the next lap's end whatever the rounding
  // at the border.
  Run(1);
  EXPECT_FALSE(source.IsPlaying()) << "it stopped at the end of the lap it was in";
  source.Play();
  source.Loop = true;  // written directly: passed on by the next frame
  Run(3);
  EXPECT_TRUE(source.IsPlaying());
}

TEST_F(Audio, ASourceWithoutAClipOrNotActivePlaysNothing) {
  AudioSource& empty = Speaker(nullptr);
  empty.Play();
  EXPECT_FALSE(empty.IsPlaying());

  AudioSource& playing = Speaker(second.get(), true);
  playing.Play();
  playing.SetClip(minute.get());
  EXPECT_FALSE(playing.IsPlaying()) << "a new clip stops the old one";

  // Must exist before the Play below, whose warning it captures.
  LogCapture log;
  AudioSource& hidden = Speaker(second.get());
  hidden.GetNode().SetActive(false);
  hidden.Play();
  EXPECT_FALSE(hidden.IsPlaying());
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "AudioSource on \"Speaker\" is not active"));
}

TEST_F(Audio, DisablingStopsTheSourceAndPlayOnAwakePlaysOnEachEnable) {
  AudioSource& source = Speaker(minute.get());
  source.PlayOnAwake = true;
  source.GetNode().SetActive(false);
  // Counted before the source first plays. Three rounds may add just one voice; a source that kept
  // its voice when disabled, or took a fresh one each time, would show up in the count.
  const int voices = device->VoiceCount();
  for (int round = 0; round < 3; ++round) {
    source.GetNode().SetActive(true);
    EXPECT_TRUE(source.IsPlaying());
    source.GetNode().SetActive(false);
    EXPECT_FALSE(source.IsPlaying());
  }
  EXPECT_EQ(voices + 1, device->VoiceCount()) << "the voice given back is used again";
  for (int v = 0; v < device->VoiceCount(); ++v) EXPECT_FALSE(device->IsPlaying(v));
}

TEST_F(Audio, VolumeIsClampedWhenSetLoadedAndWrittenDirectly) {
  struct Case {
    float given, kept;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  // NaN needs its own rule: it compares false with everything, so a plain clamp would let it
  // through. Here it becomes 0, while the infinities go to the nearer end.
  const Case cases[] = {{-1, 0}, {0, 0}, {0.3f, 0.3f}, {1, 1}, {1.5f, 1}, {nan, 0}, {inf, 1}, {-inf, 0}};
  AudioSource& source = Speaker(minute.get());
  source.Play();
  // This source is the only one to have played, so its voice is the last one created.
  const int voice = device->VoiceCount() - 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    // Moves the volume off the previous result first. Otherwise {0, 0} would pass after {-1, 0}
    // even if the setter did nothing.
    source.SetVolume(0.5f);
    source.SetVolume(c.given);
    EXPECT_EQ(c.kept, source.Volume);
    EXPECT_EQ(c.kept, device->GetVoice(voice).gain);

    source.SetVolume(0.5f);
    // Writing the field bypasses the setter, so the clamp and the voice's new gain arrive with the
    // next step.
    source.Volume = c.given;
    Run(0.25);
    EXPECT_EQ(c.kept, source.Volume);
    EXPECT_EQ(c.kept, device->GetVoice(voice).gain);

    // Master gain stays apart from voice gains: the {0, 0} round leaves the master at 0, and the
    // next round still expects the voice at 0.3.
    System().SetMasterVolume(c.given);
    EXPECT_EQ(c.kept, System().MasterVolume());
    EXPECT_EQ(c.kept, device->MasterGain());
  }
}

namespace {
struct AudioAssets : test::TempAssetsTest {
  // Templates name the component by the string "AudioSource", which has to be registered before
  // one is loaded.
  void Register(ComponentRegistry& r) override { RegisterAudioComponents(r); }
};
}  // namespace

TEST_F(AudioAssets, ALoadedVolumeIsClampedAndTheClipResolved) {
  WriteFile("audio/Tick.wav", test::Wav(test::WavLayout().Data(test::Pcm16({0, 0}))));
  World world;
  for (auto [given, kept] : {std::pair{-0.5f, 0.0f}, {0.25f, 0.25f}, {1.5f, 1.0f}}) {
    // Gives each case its own template file: -0.5 becomes S50, 0.25 becomes S125 and 1.5 becomes
    // S250. Adding 100 keeps the minus sign out of the name.
    const std::string name = "speakers/S" + std::to_string(static_cast<int>(given * 100 + 100));
    Write(name, R"({"components": [{"type": "AudioSource", "Clip": "audio/Tick", "Loop": true, "Volume": )" +
                    std::to_string(given) + "}]}");
    auto* source = world.Instantiate(resources->LoadTemplate(name)).GetComponent<AudioSource>();
    ASSERT_NE(nullptr, source);
    EXPECT_EQ(kept, source->Volume);
    EXPECT_TRUE(source->Loop);
    ASSERT_TRUE(source->Clip);
    // The clip is named after the last part of its path, without the folder.
    EXPECT_EQ("Tick", source->Clip->Name());
  }
}

TEST_F(Audio, OneShotsMixOnSharedVoicesAndTheOldestIsTakenWhenAllAreBusy) {
  AudioSource& source = Speaker(minute.get());
  source.Play();
  // Sixteenths tell the one-shots apart exactly.
  auto sixteenths = [](int from, int to) {
    std::vector<float> gains;
    for (int i = from; i <= to; ++i) gains.push_back(static_cast<float>(i) / 16);
    return gains;
  };
  // Gains rise in starting order, so the sorted list also tells which one-shots were dropped. The
  // checks below count on OneShotVoices being 8.
  for (float gain : sixteenths(1, AudioSystem::OneShotVoices)) source.PlayOneShot(*minute, gain);
  EXPECT_EQ(sixteenths(1, 8), OneShotGains());
  source.PlayOneShot(*minute, 9.0f / 16);
  source.PlayOneShot(*minute, 10.0f / 16);
  // The ninth and tenth one-shots pushed out the two oldest, 1/16 and 2/16.
  EXPECT_EQ(sixteenths(3, 10), OneShotGains());
  EXPECT_TRUE(source.IsPlaying()) << "one-shots never take the source's own voice";

  source.Stop();
  source.GetNode().SetActive(false);
  EXPECT_EQ(8u, OneShotGains().size()) << "one-shots play out whatever their source does";
}

TEST_F(Audio, AOneShotTakesAFinishedVoiceBeforeStealingAndIsScaledByTheSourceVolume) {
  AudioSource& source = Speaker(minute.get());
  source.SetVolume(0.5f);
  for (int i = 0; i < AudioSystem::OneShotVoices - 1; ++i) source.PlayOneShot(*minute, 0.5f);
  source.PlayOneShot(*second, 1.0f);  // the newest; it ends first
  // Ends the 1 s clip alone and frees its voice; the seven minute-long ones play on.
  Run(1);
  EXPECT_EQ(7u, OneShotGains().size());
  source.PlayOneShot(*minute, 4.0f);
  // 4.0 times the source's 0.5 is 2, clamped to 1; clamping before scaling would give 0.5. All
  // seven gains of 0.25 are still there, so the free voice was used although it was the newest.
  EXPECT_EQ((std::vector<float>{0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 1.0f}), OneShotGains());
}

TEST_F(Audio, PauseHoldsEverySoundWhereItIs) {
  AudioSource& source = Speaker(second.get());
  source.Play();
  source.PlayOneShot(*second);
  Run(0.25);
  System().SetPaused(true);
  EXPECT_TRUE(device->Paused());
  // Five times the clip's length: without the hold, both sounds would be long over.
  Run(5);
  EXPECT_TRUE(source.IsPlaying()) << "held, not ended";
  EXPECT_EQ(1u, OneShotGains().size());
  System().SetPaused(false);
  Run(0.5);
  EXPECT_TRUE(source.IsPlaying());
  // 0.25 s before the pause plus 0.75 s after it make up the clip's 1 s.
  Run(0.25);
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_TRUE(OneShotGains().empty());
}

TEST_F(Audio, ANewBackendGetsTheMasterVolumeAndPauseAndSourcesPlayOnIt) {
  AudioSource& source = Speaker(minute.get());
  source.Play();
  System().SetMasterVolume(0.4f);
  System().SetPaused(true);
  auto replacement = std::make_unique<NullAudioBackend>();
  // The reference outlives the move because only ownership passes to the system.
  NullAudioBackend& next = *replacement;
  System().SetBackend(std::move(replacement));
  EXPECT_EQ(0.4f, next.MasterGain());
  EXPECT_TRUE(next.Paused());
  EXPECT_FALSE(source.IsPlaying()) << "the old device's sound is gone";
  source.Play();
  EXPECT_TRUE(next.IsPlaying(next.VoiceCount() - 1));
}

TEST(AudioWorld, AWorldWithoutABackendPlaysSilently) {
  World world;
  auto clip = Silence("Second", 1.0);
  auto& source = world.CreateNode("Speaker").AddComponent<AudioSource>();
  source.SetClip(clip.get());
  source.Play();
  EXPECT_EQ("silent", AudioSystem::Of(world).Backend().Describe());
  EXPECT_TRUE(source.IsPlaying());
  // The silent default keeps time too, so code waiting for a sound to end isn't left hanging.
  for (int i = 0; i < 4; ++i) world.Step(0.25f);
  EXPECT_FALSE(source.IsPlaying());
}

namespace {
// Plays the speaker below it from its creation hook, before the speaker is enabled, and may put the
// speaker away at once.
class PlaysAtCreation : public Component {
  QW_COMPONENT(PlaysAtCreation)

 public:
  bool putAway = false;
  void VisitFields(FieldVisitor& v) override { v("putAway", putAway); }
  void Awake() override {
    Node* speaker = GetNode().Child(0);
    speaker->GetComponent<AudioSource>()->Play();
    // Comes after Play on purpose: the start already asked for must be dropped, not carried out
    // later.
    if (putAway) speaker->SetActive(false);
  }
};
}  // namespace

// A Play asked before the source is enabled (the game starts its music from the start-up sequence)
// starts with the enable, and never leaves a voice playing on a node put away before that.
TEST_F(Audio, PlayFromACreationHookStartsWhenTheSourceIsEnabled) {
  for (bool putAway : {false, true}) {
    SCOPED_TRACE(putAway ? "put away" : "kept");
    auto rig = Node::NewTemplate("Rig");
    rig->AddComponent<PlaysAtCreation>().putAway = putAway;
    Node& speaker = rig->AddChild(Node::NewTemplate("Speaker"));
    speaker.AddComponent<AudioSource>().Clip = AssetRef<AudioClip>("audio/Long", minute.get());
    Node& copy = world.Instantiate(*rig);
    AudioSource* source = copy.Child(0)->GetComponent<AudioSource>();
    EXPECT_EQ(!putAway, source->IsPlaying());
    int playing = 0;
    // Looks at every voice on the device, since a voice left running might no longer be known to
    // its source.
    for (int v = 0; v < device->VoiceCount(); ++v) playing += device->IsPlaying(v) ? 1 : 0;
    EXPECT_EQ(putAway ? 0 : 1, playing);
    // Clears the kept speaker's minute-long clip, which would otherwise be counted in the next
    // round.
    world.Destroy(copy);
    world.Step(0.1f);
  }
}
