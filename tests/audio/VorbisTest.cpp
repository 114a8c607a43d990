// Ogg Vorbis sounds: decoded whole to 16-bit samples of exactly the stream's length, and refused
// with the file's name and the problem when damaged, cut short or not Vorbis at all.
//
// tests/data/audio/StereoTones.ogg is a tenth of a second at 22050 Hz, 440 Hz on the left and 660 Hz
// on the right at amplitude 12000 under a half-sine swell (sample i of 2205: 12000 sin(pi i / 2205)
// sin(2 pi f i / 22050)), written as a WAV and stored with `oggenc --quality=6 --serial=1`.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <string>

#include "audio/AudioClip.h"
#include "core/Files.h"
#include "support/TempAssets.h"

using namespace qw;

namespace {

constexpr int kFrames = 2205, kRate = 22050;

std::string Tones() {
  std::optional<std::string> bytes =
      Files::ReadText(std::filesystem::path(QW_TEST_DATA_DIR) / "audio" / "StereoTones.ogg");
  EXPECT_TRUE(bytes.has_value()) << "tests/data/audio/StereoTones.ogg";
  return bytes.value_or("");
}

double Expected(int frame, int channel) {
  const double f = channel == 0 ? 440.0 : 660.0;
  return 12000.0 * std::sin(std::numbers::pi * frame / kFrames) * std::sin(2.0 * std::numbers::pi * f * frame / kRate);
}

struct BadCase {
  const char* what;
  std::string bytes;
  const char* problem;
};

}  // namespace

TEST(VorbisDecoding, GivesEveryFrameOfBothChannelsCloseToWhatWasEncoded) {
  std::string error;
  auto clip = AudioClip::DecodeVorbis(Tones(), "Tones", error);
  ASSERT_NE(nullptr, clip) << error;
  EXPECT_EQ("Tones", clip->Name());
  EXPECT_EQ(kRate, clip->SampleRate());
  EXPECT_EQ(2, clip->Channels());
  EXPECT_EQ(16, clip->BitsPerSample());
  ASSERT_EQ(static_cast<std::size_t>(kFrames), clip->FrameCount()) << "no padding, nothing lost";
  // Lossy, but the same wave on each side, in time: the error is far below the signal.
  for (int channel = 0; channel < 2; ++channel) {
    double signal = 0, noise = 0;
    for (int i = 0; i < kFrames; ++i) {
      const double want = Expected(i, channel), got = clip->Samples()[static_cast<std::size_t>(2 * i + channel)];
      signal += want * want;
      noise += (got - want) * (got - want);
    }
    EXPECT_GT(10.0 * std::log10(signal / noise), 25.0) << "channel " << channel;
  }
}

using VorbisAssets = test::TempAssetsTest;

TEST_F(VorbisAssets, AnOggFileServesTheSoundAndTheAssetsFolderStillWinsOverAFallback) {
  const std::filesystem::path generated = root.parent_path() / "generated";
  resources->AddFallbackRoot(generated);
  std::filesystem::create_directories(generated / "audio");
  std::ofstream(generated / "audio" / "Tones.ogg", std::ios::binary) << Tones();
  AudioClip& clip = resources->Load<AudioClip>("audio/Tones");
  EXPECT_EQ(static_cast<std::size_t>(kFrames), clip.FrameCount());
  EXPECT_EQ(2, clip.Channels());

  // A designer's WAV in the assets folder replaces the generated sound.
  WriteFile("audio/Other.wav", std::string("RIFF") + std::string(4, '\0') + "WAVE");
  std::ofstream(generated / "audio" / "Other.ogg", std::ios::binary) << Tones();
  try {
    resources->Load<AudioClip>("audio/Other");
    FAIL() << "the broken WAV in the assets folder should have been read, not the fallback's sound";
  } catch (const AssetError& e) {
    EXPECT_EQ(0u, std::string(e.what()).find("assets/audio/Other.wav: ")) << e.what();
  }
}

TEST_F(VorbisAssets, ADamagedOrShortFileIsRefusedWithItsNameAndTheProblem) {
  const std::string good = Tones();
  ASSERT_GT(good.size(), 1000u);
  const std::size_t lastPage = good.rfind("OggS");
  std::string damagedSetup = good;
  for (std::size_t i = 200; i < 400 && i < damagedSetup.size(); ++i) damagedSetup[i] = static_cast<char>(i * 37);
  std::string sevenChannels = good;
  sevenChannels[28 + 11] = 7;  // the identification header's channel count (first page, after "\x01vorbis" + version)
  const BadCase cases[] = {
      {"not a sound", "hello, I am a text file", "not an Ogg Vorbis file"},
      {"empty", "", "not an Ogg Vorbis file"},
      {"a WAV named .ogg", std::string("RIFF") + std::string(4, '\0') + "WAVEfmt ", "not an Ogg Vorbis file"},
      {"only the capture pattern", "OggS", "truncated"},
      {"cut in half", good.substr(0, good.size() / 2), "truncated"},
      {"cut before its last page", good.substr(0, lastPage), "truncated"},
      {"cut inside its last page", good.substr(0, good.size() - 20), "truncated"},
      {"damaged set-up", damagedSetup, "damaged"},
      {"seven channels", sevenChannels, "channels"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = std::string("audio/") + c.what;
    WriteFile(path + ".ogg", c.bytes);
    try {
      resources->Load<AudioClip>(path);
      ADD_FAILURE() << "loaded";
    } catch (const AssetError& e) {
      EXPECT_EQ(AssetError::Kind::Invalid, e.GetKind());
      EXPECT_EQ(0u, std::string(e.what()).find("assets/" + path + ".ogg: ")) << e.what();
      EXPECT_NE(std::string::npos, std::string(e.what()).find(c.problem)) << e.what();
    }
  }
}
