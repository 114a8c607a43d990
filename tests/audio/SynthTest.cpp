// The sounds the synthesiser writes at build time: the format the game expects, lengths that fit
// their use, peaks at -3 dBFS, one-shots that start and end in silence, loops that join without a
// click, and the same bytes on every run.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "audio/AudioClip.h"
#include "core/Files.h"

using namespace qw;

namespace {

struct SoundCase {
  const char* name;
  double shortest, longest;  // seconds
  bool loops;
};

constexpr SoundCase kSounds[] = {
    {"Flip", 0.2, 0.8, false}, {"Upgrade", 0.3, 1.2, false}, {"Coin", 0.2, 0.8, false},  {"Smash", 0.3, 1.0, false},
    {"Sink", 0.4, 1.5, false}, {"Motor", 0.2, 2.0, true},    {"Music", 8.0, 16.0, true},
};

// The synthesiser's own WAVs; the build stores the shipped copies as Ogg Vorbis (GeneratedSoundsTest.cpp).
const std::filesystem::path kFolder = QW_SYNTH_WAV_DIR;

std::unique_ptr<AudioClip> Read(const std::filesystem::path& file) {
  std::optional<std::string> bytes = Files::ReadText(file);
  if (!bytes) return nullptr;
  std::string error;
  auto clip = AudioClip::DecodeWav(*bytes, file.stem().string(), error);
  EXPECT_NE(nullptr, clip) << file << ": " << error;
  return clip;
}

double Magnitude(std::int16_t s) { return std::abs(static_cast<double>(s)) / 32768.0; }

}  // namespace

TEST(Synth, EverySoundIsSixteenBitMonoAtCdRateWithItsPeakAtMinusThreeDecibels) {
  for (const SoundCase& c : kSounds) {
    SCOPED_TRACE(c.name);
    auto clip = Read(kFolder / (std::string(c.name) + ".wav"));
    ASSERT_NE(nullptr, clip) << "missing after the build";
    EXPECT_EQ(44100, clip->SampleRate());
    EXPECT_EQ(1, clip->Channels());
    EXPECT_EQ(16, clip->BitsPerSample());
    EXPECT_GE(clip->Length(), c.shortest);
    EXPECT_LE(clip->Length(), c.longest);
    const auto samples = clip->Samples();
    double peak = 0;
    for (std::int16_t s : samples) peak = std::max(peak, Magnitude(s));
    EXPECT_NEAR(-3.0, 20.0 * std::log10(peak), 0.1);
    if (!c.loops) {
      EXPECT_LT(Magnitude(samples.front()), 0.001) << "starts in silence";
      EXPECT_LT(Magnitude(samples.back()), 0.001) << "ends in silence";
    }
  }
}

TEST(Synth, LoopsJoinAsSmoothlyAsTheyRun) {
  constexpr std::size_t kSide = 32;  // samples looked at on each side of the join
  for (const SoundCase& c : kSounds) {
    if (!c.loops) continue;
    SCOPED_TRACE(c.name);
    auto clip = Read(kFolder / (std::string(c.name) + ".wav"));
    ASSERT_NE(nullptr, clip);
    // The end of the clip followed by its start, as a looping voice plays them.
    const auto s = clip->Samples();
    std::vector<double> join(s.end() - kSide, s.end());
    join.insert(join.end(), s.begin(), s.begin() + kSide);
    std::vector<double> step(join.size() - 1), bend(join.size() - 2);
    for (std::size_t i = 0; i < step.size(); ++i) step[i] = join[i + 1] - join[i];
    for (std::size_t i = 0; i < bend.size(); ++i) bend[i] = std::abs(step[i + 1] - step[i]);
    const std::size_t across = kSide - 1;  // step[across] goes from the last sample to the first
    double nearbyStep = 0, nearbyBend = 0;
    for (std::size_t i = 0; i < step.size(); ++i)
      if (i != across) nearbyStep = std::max(nearbyStep, std::abs(step[i]));
    for (std::size_t i = 0; i < bend.size(); ++i)
      if (i + 1 != across && i != across) nearbyBend = std::max(nearbyBend, bend[i]);
    EXPECT_LE(std::abs(step[across]), 1.5 * nearbyStep) << "the wave jumps at the join: a click";
    EXPECT_LE(std::max(bend[across - 1], bend[across]), 1.5 * nearbyBend) << "the wave kinks at the join";
  }
}

TEST(Synth, TheSameSoundsComeOutOnEveryRun) {
  const std::filesystem::path again =
      std::filesystem::temp_directory_path() / ("qw-synth-" + std::to_string(::getpid()));
  std::filesystem::remove_all(again);
  ASSERT_EQ(0, std::system(("\"" QW_SYNTH "\" \"" + again.string() + "\"").c_str()));
  for (const SoundCase& c : kSounds) {
    SCOPED_TRACE(c.name);
    const std::string file = std::string(c.name) + ".wav";
    EXPECT_EQ(Files::ReadText(kFolder / file), Files::ReadText(again / file));
  }
  std::filesystem::remove_all(again);
}
