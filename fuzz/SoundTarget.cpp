/*
 * Decodes the bytes as WAV or Vorbis sound and checks the clip's channel count, whole frames and
 * size. The two targets differ in the decoder and in the size limit.
 */
#include <string>

#include "audio/AudioClip.h"
#include "fuzz/FuzzTargets.h"

namespace qw::fuzz {

Outcome WavSound(std::string_view bytes) {
  std::string error;
  std::unique_ptr<AudioClip> clip = AudioClip::DecodeWav(bytes, "Input", error);
  if (!clip) {
    Expect(!error.empty(), "a refused sound says why");
    return Outcome::Refused;
  }
  // Checked first, as the channel count is the divisor in the next check.
  Expect(clip->Channels() == 1 || clip->Channels() == 2, "a sound is mono or stereo");
  Expect(clip->Samples().size() % static_cast<std::size_t>(clip->Channels()) == 0, "a sound holds whole frames");
  // Holds as long as each sample takes at least one byte of the file.
  Expect(clip->Samples().size() <= bytes.size(), "a sound holds no more samples than its file has bytes");
  return Outcome::Accepted;
}

Outcome VorbisSound(std::string_view bytes) {
  std::string error;
  std::unique_ptr<AudioClip> clip = AudioClip::DecodeVorbis(bytes, "Input", error);
  if (!clip) {
    Expect(!error.empty(), "a refused sound says why");
    return Outcome::Refused;
  }
  Expect(clip->Channels() == 1 || clip->Channels() == 2, "a sound is mono or stereo");
  Expect(clip->Samples().size() % static_cast<std::size_t>(clip->Channels()) == 0, "a sound holds whole frames");
  // Vorbis is compressed, so the file's length gives no such limit; the bound is a fixed
  // 33,554,432 samples.
  Expect(clip->Samples().size() <= (32u << 20), "a sound holds at most 32 Mi samples");
  return Outcome::Accepted;
}

}  // namespace qw::fuzz
