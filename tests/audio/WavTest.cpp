/*
 * Decoding is tested at two levels, both fed by the byte builder in WavBytes.h. The first test
 * hands built bytes straight to AudioClip::DecodeWav and compares samples and format. The later
 * ones write files into a temporary assets folder and load them through the resources object,
 * where a failure arrives as an AssetError whose kind and text are checked.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "WavBytes.h"
#include "audio/AudioClip.h"
#include "support/TempAssets.h"

using namespace qw;
using namespace qw::test;

namespace {

struct DecodeCase {
  const char* what;
  WavLayout layout;
  std::vector<std::int16_t> samples;
};

}  // namespace

TEST(WavDecoding, ReadsEightAndSixteenBitMonoAndStereo) {
  const std::string listChunk = Chunk("LIST", "abc", 3);  // odd-sized, padded to an even length
  // Samples of 8 bits become (byte - 128) * 256, so 0xFF gives 127 * 256 = 32512 and 0x7F gives
  // -256. Their strings carry explicit lengths because a leading zero byte would otherwise end the
  // literal. In the partial-frame case 6 bytes hold one 4-byte stereo frame, and the third sample
  // is left out.
  const DecodeCase cases[] = {
      {"8-bit mono, unsigned around 128", WavLayout().Bits(8).Data(std::string("\x00\x80\xFF", 3)), {-32768, 0, 32512}},
      {"16-bit mono", WavLayout().Data(Pcm16({-32768, -1, 0, 32767})), {-32768, -1, 0, 32767}},
      {"16-bit stereo", WavLayout().Channels(2).Data(Pcm16({100, -100, 200, -200})), {100, -100, 200, -200}},
      {"8-bit stereo", WavLayout().Channels(2).Bits(8).Data(std::string("\x81\x7F", 2)), {256, -256}},
      {"a chunk ahead of the format", WavLayout().Data(Pcm16({7, 8})).Before(listChunk), {7, 8}},
      {"a partial last frame is dropped", WavLayout().Channels(2).Data(Pcm16({1, 2, 3})), {1, 2}},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    auto clip = AudioClip::DecodeWav(Wav(c.layout), "Beep", error);
    ASSERT_NE(nullptr, clip) << error;
    EXPECT_EQ("Beep", clip->Name());
    EXPECT_EQ(22050, clip->SampleRate());
    EXPECT_EQ(c.layout.channels, clip->Channels());
    EXPECT_EQ(c.layout.bits, clip->BitsPerSample());
    EXPECT_EQ(c.samples, std::vector<std::int16_t>(clip->Samples().begin(), clip->Samples().end()));
    // The expected samples are interleaved, so 4 of them in stereo are 2 frames.
    EXPECT_EQ(c.samples.size() / static_cast<std::size_t>(c.layout.channels), clip->FrameCount());
    EXPECT_DOUBLE_EQ(static_cast<double>(clip->FrameCount()) / 22050.0, clip->Length());
  }
}

namespace {

struct ClipAssets : test::TempAssetsTest {
  // The load error of a clip, or a failure when it loads.
  AssetError LoadError(const std::string& path) {
    try {
      resources->Load<AudioClip>(path);
    } catch (const AssetError& e) {
      return e;
    }
    ADD_FAILURE() << path << " loaded";
    // ADD_FAILURE does not leave the function, so something must be returned; this kind is neither
    // Missing nor Invalid, so the callers' own checks fail too.
    return AssetError(AssetError::Kind::BadReference, "");
  }
};

struct BadCase {
  const char* what;
  std::string bytes;
  const char* problem;
};

}  // namespace

TEST_F(ClipAssets, LoadsAudioPathsFromWavFilesOnce) {
  WriteFile("audio/Horn.wav", Wav(WavLayout().Data(Pcm16({1, 2, 3}))));
  AudioClip& clip = resources->Load<AudioClip>("audio/Horn");
  EXPECT_EQ("Horn", clip.Name());
  EXPECT_EQ(3u, clip.FrameCount());
  // Equal addresses show that the second load hands back the same clip instead of decoding the
  // file again.
  EXPECT_EQ(&clip, &resources->Load<AudioClip>("audio/Horn"));
  EXPECT_NE(clip.Id(), AudioClip("Other", 8000, 1, {}).Id());

  AssetError missing = LoadError("audio/Nope");
  EXPECT_EQ(AssetError::Kind::Missing, missing.GetKind());
  EXPECT_STREQ("missing asset \"audio/Nope\" (no file assets/audio/Nope.wav)", missing.what());
}

TEST_F(ClipAssets, ABadFileIsRefusedWithItsNameAndTheProblem) {
  // Five samples are 10 bytes of data at the end of the file, so dropping 4 leaves the 6 named in
  // the message. The other cut keeps the 12-byte RIFF header, the 8-byte chunk header and 6 of the
  // 16 format bytes.
  const std::string header = Wav(WavLayout().Data(Pcm16({1, 2, 3, 4, 5})));
  const BadCase cases[] = {
      {"not a sound", "hello, I am a text file", "not a WAV file (no RIFF/WAVE header)"},
      {"empty", "", "not a WAV file"},
      {"cut inside the data", header.substr(0, header.size() - 4),
       "truncated: the sound data is 10 bytes but the file holds 6"},
      {"cut inside the format", header.substr(0, 12 + 8 + 6), "truncated format chunk"},
      {"data stated larger than the file", Wav(WavLayout().Data(Pcm16({1})).DeclaredData(1000)), "truncated"},
      {"float samples", Wav(WavLayout().Tag(3).Bits(32).Data(std::string(8, '\0'))), "format 3 is not plain PCM"},
      {"24-bit", Wav(WavLayout().Bits(24).Data(std::string(6, '\0'))), "24-bit samples are not supported"},
      {"six channels", Wav(WavLayout().Channels(6).Data(std::string(12, '\0'))), "6 channels are not supported"},
      {"no sound data", Wav(WavLayout().NoData()), "no sound data"},
      {"no format", "RIFF" + U32(12) + "WAVE" + Chunk("data", "ab", 2), "no format chunk"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = std::string("audio/") + c.what;
    WriteFile(path + ".wav", c.bytes);
    AssetError e = LoadError(path);
    EXPECT_EQ(AssetError::Kind::Invalid, e.GetKind());
    // Position 0 pins the file's path to the start of the message; the problem may stand anywhere
    // in it.
    EXPECT_EQ(0u, std::string(e.what()).find("assets/" + path + ".wav: ")) << e.what();
    EXPECT_NE(std::string::npos, std::string(e.what()).find(c.problem)) << e.what();
  }
}
