// The real device. Without one (no sound card) the device tests skip; CI runs them on OpenAL
// Soft's silent driver (ALSOFT_DRIVERS=null), which plays, loops and keeps state like a real one.

#include <gtest/gtest.h>

#include "audio/AudioSource.h"
#include "audio/AudioSystem.h"
#include "audio/OpenAlBackend.h"
#include "core/Log.h"
#include "scene/ComponentRegistry.h"

using namespace qw;

namespace {

// A generated clip, read the way the game reads it: the generated folder behind the assets.
struct GeneratedClips : ::testing::Test {
  void SetUp() override { resources.AddFallbackRoot(QW_GENERATED_ASSETS_DIR); }
  ComponentRegistry registry;
  Resources resources{QW_ASSETS_DIR, registry};
};

}  // namespace

TEST_F(GeneratedClips, TheDevicePlaysHoldsAndStopsAClip) {
  std::string error;
  std::unique_ptr<AudioBackend> device = CreateOpenAlBackend(error);
  if (!device) GTEST_SKIP() << "no sound device: " << error;
  const AudioClip& music = resources.Load<AudioClip>("audio/Music");
  const int voice = device->CreateVoice();
  ASSERT_GE(voice, 0);
  device->Play(voice, music, 0.5f, true);
  EXPECT_TRUE(device->IsPlaying(voice));
  device->SetPaused(true);
  EXPECT_TRUE(device->IsPlaying(voice)) << "held, not ended";
  device->SetPaused(false);
  EXPECT_TRUE(device->IsPlaying(voice));
  device->Stop(voice);
  EXPECT_FALSE(device->IsPlaying(voice));
}

TEST_F(GeneratedClips, ASourcePlaysOnTheDeviceThroughTheAudioSystem) {
  std::string error;
  std::unique_ptr<AudioBackend> device = CreateOpenAlBackend(error);
  if (!device) GTEST_SKIP() << "no sound device: " << error;
  EXPECT_NE(std::string::npos, device->Describe().find("OpenAL"));
  World world;
  AudioSystem::Of(world).SetBackend(std::move(device));
  AudioSystem::Of(world).SetMasterVolume(0.2f);
  auto& source = world.CreateNode("Boat").AddComponent<AudioSource>();
  source.SetClip(&resources.Load<AudioClip>("audio/Motor"));
  source.SetLoop(true);
  source.Play();
  source.PlayOneShot(resources.Load<AudioClip>("audio/Coin"));
  world.Step(0.02f);
  EXPECT_TRUE(source.IsPlaying());
  source.Stop();
  EXPECT_FALSE(source.IsPlaying());
}

TEST(AudioBackendChoice, HeadlessRunsAreMutedWithOneLine) {
  LogCapture log;
  std::unique_ptr<AudioBackend> backend = SelectAudioBackend(true);
  ASSERT_NE(nullptr, backend);
  EXPECT_EQ("silent", backend->Describe());
  ASSERT_EQ(1u, log.Lines().size());
  EXPECT_EQ("audio: headless; the game is muted", log.Lines()[0].text);
}
