#pragma once
// stb_vorbis (Debian's, 1.22) trusts much of what a stream's headers say: it multiplies sizes from
// the set-up header into allocations without looking for overflow, indexes a sparse codebook's
// table when the codebook has no codewords, keeps sixteen submaps in arrays of fifteen, reads its
// decibel table with floor values past its range, lets a residue vector run past its partition, and
// sizes its scratch memory too small for residue type 2. Before a sound's bytes are handed over,
// CheckVorbis walks the Ogg pages (each whole inside the file, one logical stream, the
// continued-packet flags consistent, the audio starting on a page of its own, the last page flagged
// as the stream's end and ending the file) and reads the three Vorbis headers bit by bit as the
// decoder will, refusing what stb_vorbis would mishandle and any header cut short.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qw {

// The memory stb_vorbis decodes a sound in (its set-up and its scratch, one buffer); a stream that
// would need more is refused.
constexpr std::size_t kVorbisDecoderMemory = 2u << 20;

// What the check learnt of a stream it accepted.
struct VorbisStream {
  int channels = 0;
  std::uint32_t sampleRate = 0;
  std::uint64_t frames = 0;      // the last page's granule position: the sound's length
  std::size_t headerBytes = 0;   // the pages holding the three headers (the audio starts after them)
  std::size_t scratchBytes = 0;  // the most scratch memory stb_vorbis takes while decoding a packet
};

// "" when the bytes may be handed to stb_vorbis (and stream is filled in), else what is wrong with
// them, for an error line: "not an Ogg Vorbis file ...", "truncated: ...", "damaged ...", or a
// feature the game does not take (more than two channels, floor type 0, chained streams).
std::string CheckVorbis(std::string_view bytes, VorbisStream& stream);

}  // namespace qw
