// The sounds as the game ships them (generated/audio, stored as Ogg Vorbis by the build) against
// what the synthesiser wrote (QW_SYNTH_WAV_DIR): loaded through the asset store as the game loads
// them, each has the synthesiser's rate and exactly its length, the same loudness overall and
// through its course, no clipped sample, stays close to its wave, and a loop joins no more sharply
// than the sound moves anywhere else.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "audio/AudioClip.h"
#include "core/Files.h"
#include "support/TempAssets.h"

using namespace qw;

namespace {

struct SoundCase {
  const char* name;
  bool loops;
  // How far below the wave the coding error stays. Vorbis keeps noise's loudness and colour, not
  // its every sample, so the whoosh (band-passed noise alone) keeps less of its wave than the rest.
  double minSignalToNoiseDb;
};

constexpr SoundCase kSounds[] = {{"Flip", false, 10.0},  {"Upgrade", false, 25.0}, {"Coin", false, 25.0},
                                 {"Smash", false, 18.0}, {"Sink", false, 25.0},    {"Motor", true, 25.0},
                                 {"Music", true, 25.0}};

double Decibels(double ratio) { return 20.0 * std::log10(ratio); }

double Rms(std::span<const std::int16_t> s) {
  double sum = 0;
  for (std::int16_t x : s) sum += double(x) * x;
  return std::sqrt(sum / double(std::max<std::size_t>(s.size(), 1)));
}

int Peak(std::span<const std::int16_t> s) {
  int peak = 0;
  for (std::int16_t x : s) peak = std::max(peak, std::abs(int(x)));
  return peak;
}

std::unique_ptr<AudioClip> Synthesised(const char* name) {
  const std::filesystem::path file = std::filesystem::path(QW_SYNTH_WAV_DIR) / (std::string(name) + ".wav");
  std::optional<std::string> bytes = Files::ReadText(file);
  if (!bytes) return nullptr;
  std::string error;
  return AudioClip::DecodeWav(*bytes, name, error);
}

// How sharply the wave bends at each sample, played looped: |s[i+1] - 2 s[i] + s[i-1]|.
std::vector<double> Bends(std::span<const std::int16_t> s) {
  const std::size_t n = s.size();
  std::vector<double> bends(n);
  for (std::size_t i = 0; i < n; ++i)
    bends[i] = std::abs(double(s[(i + 1) % n]) - 2.0 * s[i] + double(s[(i + n - 1) % n]));
  return bends;
}

}  // namespace

using GeneratedSounds = test::TempAssetsTest;

TEST_F(GeneratedSounds, EachKeepsTheSynthesisersLengthRateAndLoudnessWithoutClipping) {
  resources->AddFallbackRoot(QW_GENERATED_ASSETS_DIR);
  for (const SoundCase& c : kSounds) {
    SCOPED_TRACE(c.name);
    auto original = Synthesised(c.name);
    ASSERT_NE(nullptr, original) << "the synthesiser's WAV is missing after the build";
    const AudioClip& shipped = resources->Load<AudioClip>(std::string("audio/") + c.name);
    EXPECT_EQ(original->SampleRate(), shipped.SampleRate());
    EXPECT_EQ(original->Channels(), shipped.Channels());
    ASSERT_EQ(original->FrameCount(), shipped.FrameCount()) << "a stored sound must not grow or shrink";
    const std::span<const std::int16_t> want = original->Samples(), got = shipped.Samples();

    EXPECT_NEAR(0.0, Decibels(Rms(got) / Rms(want)), 0.5) << "as loud overall";
    // Through its course, every twentieth of a second that is heard (above -40 dB of full scale).
    const std::size_t window = static_cast<std::size_t>(original->SampleRate() / 20) * original->Channels();
    int heard = 0;
    for (std::size_t at = 0; at + window <= want.size(); at += window) {
      const double level = Rms(want.subspan(at, window));
      if (level < 32767.0 / 100.0) continue;
      ++heard;
      EXPECT_NEAR(0.0, Decibels(Rms(got.subspan(at, window)) / level), 1.0) << "at " << at << " of " << want.size();
    }
    EXPECT_GT(heard, 2);
    EXPECT_NEAR(0.0, Decibels(double(Peak(got)) / Peak(want)), 1.0) << "the same peak";
    EXPECT_LT(Peak(got), 32767) << "a clipped sample";

    double signal = 0, noise = 0;
    for (std::size_t i = 0; i < want.size(); ++i) {
      signal += double(want[i]) * want[i];
      noise += (double(got[i]) - want[i]) * (double(got[i]) - want[i]);
    }
    EXPECT_GT(10.0 * std::log10(signal / std::max(noise, 1.0)), c.minSignalToNoiseDb) << "the same wave, in time";
  }
}

TEST_F(GeneratedSounds, ALoopJoinsNoMoreSharplyThanItMovesElsewhere) {
  resources->AddFallbackRoot(QW_GENERATED_ASSETS_DIR);
  for (const SoundCase& c : kSounds) {
    if (!c.loops) continue;
    SCOPED_TRACE(c.name);
    const AudioClip& shipped = resources->Load<AudioClip>(std::string("audio/") + c.name);
    ASSERT_GT(shipped.FrameCount(), 1000u);
    std::vector<double> bends = Bends(shipped.Samples());
    // The two samples either side of the join: the last one and the first one.
    const double atJoin = std::max(bends.front(), bends.back());
    std::nth_element(bends.begin(), bends.begin() + bends.size() * 99 / 100, bends.end());
    EXPECT_LE(atJoin, bends[bends.size() * 99 / 100]) << "a click at the loop point";
  }
}
