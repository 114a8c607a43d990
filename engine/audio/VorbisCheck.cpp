#include "audio/VorbisCheck.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <vector>

namespace qw {

namespace {

std::uint32_t Le32(std::string_view bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return v;
}
std::uint64_t Le64(std::string_view bytes, std::size_t at) {
  return std::uint64_t{Le32(bytes, at + 4)} << 32 | Le32(bytes, at);
}

// A piece of an error line: words or a number.
struct Piece {
  Piece(const char* words) : text(words) {}
  Piece(std::uint64_t n) : number(n), isNumber(true) {}
  std::string_view text;
  std::uint64_t number = 0;
  bool isNumber = false;
};

// An error line, put together out of line: the check refuses in many places, and each place would
// otherwise carry its own copy of the string building.
[[gnu::cold, gnu::noinline]] std::string Say(std::initializer_list<Piece> pieces) {
  std::string line;
  for (const Piece& p : pieces) line += p.isNumber ? std::to_string(p.number) : std::string(p.text);
  return line;
}

constexpr const char* kDamaged = "damaged Vorbis stream: ";
constexpr const char* kDamagedOgg = "damaged Ogg stream: ";
constexpr const char* kCutShort = "truncated: the set-up header is cut short";

// Bits needed for n (0 for 0), as Vorbis counts them.
int ILog(std::uint32_t n) {
  int bits = 0;
  for (; n; n >>= 1) ++bits;
  return bits;
}

// base^exponent, or cap + 1 when it is larger than cap.
std::uint64_t PowerUpTo(std::uint64_t base, std::uint32_t exponent, std::uint64_t cap) {
  if (base <= 1) return base == 0 && exponent > 0 ? 0 : 1;
  std::uint64_t value = 1;
  for (std::uint32_t i = 0; i < exponent; ++i) {
    value *= base;
    if (value > cap) return cap + 1;
  }
  return value;
}

// A packet's bits, least significant first, as Vorbis packs them. Past the end a read gives 0 and
// marks the packet overrun (the decoder reads zeros there; the check refuses).
class Bits {
 public:
  Bits(std::string_view data, std::size_t firstByte) : m_data(data), m_bit(firstByte * 8) {}

  // Out of line: the headers are read once per sound, and the check calls this in a hundred places.
  [[gnu::noinline]] std::uint32_t Read(int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i, ++m_bit) {
      if (m_bit >= m_data.size() * 8) {
        m_overrun = true;
        return 0;
      }
      value |= static_cast<std::uint32_t>(static_cast<unsigned char>(m_data[m_bit >> 3]) >> (m_bit & 7) & 1u) << i;
    }
    return value;
  }
  // Moves past count bits without reading them.
  void Skip(std::uint64_t count) {
    if (count > m_data.size() * 8 - m_bit) {
      m_overrun = true;
      m_bit = m_data.size() * 8;
      return;
    }
    m_bit += static_cast<std::size_t>(count);
  }
  bool Overrun() const { return m_overrun; }

 private:
  std::string_view m_data;
  std::size_t m_bit;
  bool m_overrun = false;
};

struct Book {
  std::uint32_t dimensions = 0, entries = 0;
};

// The Ogg pages: the three header packets collected, the stream's length from its last page.
std::string CheckPages(std::string_view bytes, std::array<std::string, 3>& headers, VorbisStream& stream) {
  constexpr std::size_t kHeader = 27;  // "OggS", version, flags, granule, serial, sequence, CRC, segment count
  std::size_t at = 0, page = 0, packets = 0;
  std::uint32_t serial = 0;
  bool inPacket = false, ended = false;
  while (at < bytes.size()) {
    const std::uint64_t number = page + 1;  // for the messages
    if (bytes.size() - at < kHeader) return Say({"truncated: page ", number, " is cut short"});
    if (bytes.substr(at, 4) != "OggS") return Say({kDamagedOgg, "page ", number, " does not start with OggS"});
    if (bytes[at + 4] != 0) return Say({kDamagedOgg, "page ", number, " has an unknown version"});
    const auto flags = static_cast<unsigned char>(bytes[at + 5]);
    const bool continued = flags & 1, first = flags & 2, last = flags & 4;
    if (flags & ~7u) return Say({kDamagedOgg, "page ", number, " has unknown flags"});
    const std::uint64_t granule = Le64(bytes, at + 6);
    const std::uint32_t pageSerial = Le32(bytes, at + 14);
    const std::size_t segments = static_cast<unsigned char>(bytes[at + 26]);
    if (bytes.size() - at - kHeader < segments) return Say({"truncated: page ", number, " is cut short"});
    const std::string_view lacing = bytes.substr(at + kHeader, segments);
    std::size_t body = 0;
    for (char l : lacing) body += static_cast<unsigned char>(l);
    if (bytes.size() - at - kHeader - segments < body)
      return Say({"truncated: page ", number, " runs past the end of the file"});
    const std::size_t end = at + kHeader + segments + body;

    if (page == 0) {
      if (!first) return "not an Ogg Vorbis file (its first page does not begin a stream)";
      // The identification header alone on the first page, as the decoder wants it.
      if (segments != 1 || static_cast<unsigned char>(lacing[0]) != 30)
        return "not an Ogg Vorbis file (its first page holds no Vorbis identification header)";
      serial = pageSerial;
    } else if (first || pageSerial != serial) {
      return "more than one logical stream (chained or multiplexed files are not supported)";
    }
    if (continued != inPacket)
      return Say(
          {kDamagedOgg, "page ", number, continued ? " continues a packet that ended" : " drops an unfinished packet"});

    std::size_t data = at + kHeader + segments;
    for (std::size_t s = 0; s < segments; ++s) {
      const std::size_t length = static_cast<unsigned char>(lacing[s]);
      if (packets < 3) headers[packets].append(bytes.substr(data, length));
      data += length;
      inPacket = length == 255;
      if (inPacket) continue;
      if (++packets == 3) {
        // A Vorbis stream starts its audio on a fresh page; the decoder's first look at
        // the stream (its set-up alone) relies on it.
        if (s + 1 != segments) return Say({kDamaged, "the first audio packet starts on the set-up header's page"});
        stream.headerBytes = end;
      }
    }
    if (last) {
      if (end != bytes.size()) return Say({kDamagedOgg, "data follows the stream's last page"});
      if (inPacket) return "truncated: the last packet is cut short";
      stream.frames = granule;
      ended = true;
    }
    at = end;
    ++page;
  }
  if (packets < 3) return "truncated: the headers are cut short";
  if (!ended) return "truncated: the file does not end with the stream's last page";
  if (stream.frames == ~std::uint64_t{0}) return Say({kDamaged, "the last page gives no length"});
  return "";
}

std::string CheckIdentification(std::string_view id, VorbisStream& stream, int& longBlock) {
  if (id[0] != 1 || id.substr(1, 6) != "vorbis") return "not an Ogg Vorbis file (no identification header)";
  if (Le32(id, 7) != 0) return Say({"Vorbis version ", Le32(id, 7), " is not supported"});
  stream.channels = static_cast<unsigned char>(id[11]);
  stream.sampleRate = Le32(id, 12);
  if (stream.channels == 0) return Say({kDamaged, "no channels"});
  if (stream.channels > 2)
    return Say({static_cast<std::uint64_t>(stream.channels), " channels are not supported; save as mono or stereo"});
  constexpr std::uint32_t kMaxRate = 384000;
  if (stream.sampleRate < 1 || stream.sampleRate > kMaxRate)
    return Say({"sample rate ", stream.sampleRate, " is outside 1..", kMaxRate});
  const int short0 = id[28] & 15, long1 = static_cast<unsigned char>(id[28]) >> 4;
  if (short0 < 6 || short0 > 13 || long1 < 6 || long1 > 13 || short0 > long1)
    return Say({kDamaged, "impossible block sizes"});
  if (!(id[29] & 1)) return Say({kDamaged, "the identification header lacks its framing bit"});
  longBlock = 1 << long1;
  return "";
}

std::string CheckComments(std::string_view comments) {
  const char* const cut = "damaged Vorbis stream: the comment header is cut short";
  if (comments.size() < 7 || comments[0] != 3 || comments.substr(1, 6) != "vorbis")
    return Say({kDamaged, "no comment header"});
  std::size_t at = 7;
  // A length read from the header, which must fit in what is left of it.
  auto length = [&](std::size_t unit, std::uint64_t& value) {
    if (comments.size() - at < 4) return false;
    value = Le32(comments, at);
    at += 4;
    return value <= (comments.size() - at) / unit;
  };
  std::uint64_t vendor = 0, count = 0;
  if (!length(1, vendor)) return cut;
  at += vendor;
  if (!length(4, count)) return cut;
  for (std::uint64_t i = 0; i < count; ++i) {
    std::uint64_t comment = 0;
    if (!length(1, comment)) return cut;
    at += comment;
  }
  if (at >= comments.size() || !(comments[at] & 1)) return Say({kDamaged, "the comment header lacks its framing bit"});
  return "";
}

std::string CheckCodebook(Bits& bits, std::size_t index, std::vector<Book>& books) {
  if (bits.Read(24) != 0x564342)
    return bits.Overrun() ? kCutShort : Say({kDamaged, "codebook ", index, " lacks its sync pattern"});
  Book book;
  book.dimensions = bits.Read(16);
  book.entries = bits.Read(24);
  if (book.dimensions == 0 || book.entries == 0)
    return bits.Overrun() ? kCutShort : Say({kDamaged, "codebook ", index, " has no entries"});
  // The decoder keeps a byte or more per entry and a float per value: past its memory it would fail anyway.
  const std::uint64_t values = std::uint64_t{book.entries} * book.dimensions;
  if (book.entries > kVorbisDecoderMemory || values > kVorbisDecoderMemory / sizeof(float))
    return Say({"codebook ", index, " of ", book.entries, " entries of ", book.dimensions,
                " needs more decoder memory than a sound may have"});
  // The codewords' share of all bit patterns, in 2^-32ths (Kraft's sum: 2^32 for a whole code).
  std::uint64_t used = 0, share = 0, firstLength = 0;
  if (bits.Read(1)) {  // ordered: runs of entries of each length
    std::uint32_t entry = 0, length = bits.Read(5) + 1;
    while (entry < book.entries) {
      const std::uint32_t run = bits.Read(ILog(book.entries - entry));
      if (bits.Overrun()) return kCutShort;
      if (length >= 32 || run > book.entries - entry)
        return Say({kDamaged, "codebook ", index, " has impossible codeword lengths"});
      if (run > 0 && used == 0) firstLength = length;
      used += run;
      share += std::uint64_t{run} << (32 - length);
      entry += run;
      ++length;
    }
  } else {
    const bool sparse = bits.Read(1);
    for (std::uint32_t e = 0; e < book.entries; ++e) {
      if (sparse && !bits.Read(1)) continue;
      const std::uint32_t length = bits.Read(5) + 1;
      if (length == 32) return Say({kDamaged, "codebook ", index, " has a codeword of 32 bits"});
      if (used++ == 0) firstLength = length;
      share += std::uint64_t{1} << (32 - length);
      if (bits.Overrun()) return kCutShort;
    }
  }
  // The decoder looks a sparse codebook's codewords up in a table it never made when there are none.
  if (used == 0) return Say({kDamaged, "codebook ", index, " has no codewords"});
  // Every bit pattern must start a codeword, as the reference decoder requires (a lone codeword of
  // one bit excepted): with a gap or an overlap the code has no meaning, and a small codebook with a
  // 31-bit codeword overflows the decoder's masks.
  if (share != std::uint64_t{1} << 32 && !(used == 1 && firstLength == 1))
    return Say({kDamaged, "codebook ", index, "'s codeword lengths do not make a whole code"});

  const std::uint32_t lookup = bits.Read(4);
  if (lookup > 2) return Say({kDamaged, "codebook ", index, " has an unknown lookup type"});
  if (lookup > 0) {
    bits.Read(32);  // minimum
    bits.Read(32);  // delta
    const int valueBits = static_cast<int>(bits.Read(4)) + 1;
    bits.Read(1);  // sequence
    std::uint64_t stored = values;
    if (lookup == 1) {
      // The largest r with r^dimensions <= entries. The decoder finds it in floating point and
      // then converts (r + 2)^dimensions to an int; that must fit for it to read what this reads.
      auto r = static_cast<std::uint64_t>(std::pow(static_cast<double>(book.entries), 1.0 / book.dimensions));
      r = std::max<std::uint64_t>(r, 1);
      while (r > 1 && PowerUpTo(r, book.dimensions, book.entries) > book.entries) --r;
      while (PowerUpTo(r + 1, book.dimensions, book.entries) <= book.entries) ++r;
      if (PowerUpTo(r + 2, book.dimensions, 0x7FFFFFFF) > 0x7FFFFFFF)
        return Say({kDamaged, "codebook ", index, " has an impossible value table"});
      stored = r;
    }
    bits.Skip(stored * static_cast<std::uint64_t>(valueBits));
  }
  if (bits.Overrun()) return kCutShort;
  books.push_back(book);
  return "";
}

std::string CheckFloor(Bits& bits, std::size_t index, const std::vector<Book>& books) {
  const std::uint32_t type = bits.Read(16);
  if (type == 0) return "the stream uses floor type 0, which is not supported";
  if (type > 1) return Say({kDamaged, "floor ", index, " has an unknown type"});
  const std::uint32_t partitions = bits.Read(5);
  std::array<std::uint32_t, 31> partitionClass{};
  int maxClass = -1;
  for (std::uint32_t p = 0; p < partitions; ++p) {
    partitionClass[p] = bits.Read(4);
    maxClass = std::max(maxClass, static_cast<int>(partitionClass[p]));
  }
  std::array<std::uint32_t, 16> classDimensions{};
  std::vector<std::uint32_t> valueBooks;
  for (int c = 0; c <= maxClass; ++c) {
    classDimensions[static_cast<std::size_t>(c)] = bits.Read(3) + 1;
    const std::uint32_t subclasses = bits.Read(2);
    if (subclasses && bits.Read(8) >= books.size())
      return Say({kDamaged, "floor ", index, " names a codebook that is not there"});
    for (std::uint32_t k = 0; k < 1u << subclasses; ++k) {
      const std::uint32_t book = bits.Read(8);  // less one: 0 is none
      if (book == 0) continue;
      if (book - 1 >= books.size()) return Say({kDamaged, "floor ", index, " names a codebook that is not there"});
      valueBooks.push_back(book - 1);
    }
  }
  const std::uint32_t multiplier = bits.Read(2) + 1;
  const int rangeBits = static_cast<int>(bits.Read(4));
  std::vector<std::uint32_t> xs = {0, 1u << rangeBits};
  for (std::uint32_t p = 0; p < partitions; ++p)
    for (std::uint32_t k = 0; k < classDimensions[partitionClass[p]]; ++k) xs.push_back(bits.Read(rangeBits));
  if (bits.Overrun()) return kCutShort;
  std::sort(xs.begin(), xs.end());
  if (std::adjacent_find(xs.begin(), xs.end()) != xs.end())
    return Say({kDamaged, "floor ", index, " repeats a position"});
  // A value past the range lands past the decoder's decibel table; a book of no more entries than
  // the range cannot code one.
  constexpr std::array<std::uint32_t, 4> kRange = {256, 128, 86, 64};
  for (std::uint32_t book : valueBooks)
    if (books[book].entries > kRange[multiplier - 1])
      return Say({kDamaged, "floor ", index, " codes values past its range (codebook ", book, ")"});
  return "";
}

std::string CheckResidue(Bits& bits, std::size_t index, const std::vector<Book>& books, int longBlock,
                         std::uint64_t& mostPartitions) {
  const std::uint32_t type = bits.Read(16);
  if (type > 2) return Say({kDamaged, "residue ", index, " has an unknown type"});
  const std::uint32_t begin = bits.Read(24), end = bits.Read(24);
  const std::uint32_t partitionSize = bits.Read(24) + 1, classifications = bits.Read(6) + 1;
  if (end < begin) return Say({kDamaged, "residue ", index, " ends before it begins"});
  if (bits.Read(8) >= books.size()) return Say({kDamaged, "residue ", index, " names a codebook that is not there"});
  std::array<std::uint32_t, 64> cascade{};
  for (std::uint32_t c = 0; c < classifications; ++c) {
    const std::uint32_t low = bits.Read(3);
    cascade[c] = (bits.Read(1) ? bits.Read(5) << 3 : 0) | low;
  }
  for (std::uint32_t c = 0; c < classifications; ++c)
    for (int pass = 0; pass < 8; ++pass) {
      if (!(cascade[c] >> pass & 1)) continue;
      const std::uint32_t book = bits.Read(8);
      if (book >= books.size()) return Say({kDamaged, "residue ", index, " names a codebook that is not there"});
      // The decoder's clamp for a vector that crosses the end of the residue is wrong; with whole
      // vectors in every partition no vector crosses it.
      if (partitionSize % books[book].dimensions != 0)
        return Say({kDamaged, "residue ", index, "'s partitions do not hold whole vectors of codebook ", book});
    }
  if (bits.Overrun()) return kCutShort;
  // The partitions of one packet: type 2 interleaves the channels over a whole block.
  const std::uint64_t size = type == 2 ? static_cast<std::uint64_t>(longBlock) : longBlock / 2u;
  mostPartitions = std::max(
      mostPartitions, (std::min<std::uint64_t>(end, size) - std::min<std::uint64_t>(begin, size)) / partitionSize);
  return "";
}

std::string CheckMapping(Bits& bits, std::size_t index, int channels, std::size_t floors, std::size_t residues) {
  if (bits.Read(16) != 0) return Say({kDamaged, "mapping ", index, " has an unknown type"});
  const std::uint32_t submaps = bits.Read(1) ? bits.Read(4) + 1 : 1;
  // The decoder keeps fifteen.
  if (submaps > 15) return Say({kDamaged, "mapping ", index, " has ", submaps, " submaps (the decoder takes 15)"});
  if (bits.Read(1)) {
    const std::uint32_t steps = bits.Read(8) + 1;
    if (steps > static_cast<std::uint32_t>(channels))
      return Say({kDamaged, "mapping ", index, " couples more channels than there are"});
    const int width = ILog(static_cast<std::uint32_t>(channels - 1));
    for (std::uint32_t s = 0; s < steps; ++s) {
      const std::uint32_t magnitude = bits.Read(width), angle = bits.Read(width);
      if (magnitude >= static_cast<std::uint32_t>(channels) || angle >= static_cast<std::uint32_t>(channels) ||
          magnitude == angle)
        return Say({kDamaged, "mapping ", index, " couples impossible channels"});
    }
  }
  if (bits.Read(2) != 0) return Say({kDamaged, "mapping ", index, " sets reserved bits"});
  if (submaps > 1)
    for (int c = 0; c < channels; ++c)
      if (bits.Read(4) >= submaps)
        return Say({kDamaged, "mapping ", index, " sends a channel to a submap that is not there"});
  for (std::uint32_t s = 0; s < submaps; ++s) {
    bits.Read(8);  // unused
    if (bits.Read(8) >= floors || bits.Read(8) >= residues)
      return Say({kDamaged, "mapping ", index, " names a floor or residue that is not there"});
  }
  return bits.Overrun() ? kCutShort : "";
}

std::string CheckSetup(std::string_view setup, const VorbisStream& stream, int longBlock, std::size_t& scratch) {
  if (setup.size() < 7 || setup[0] != 5 || setup.substr(1, 6) != "vorbis") return Say({kDamaged, "no set-up header"});
  Bits bits(setup, 7);
  std::vector<Book> books;
  const std::size_t codebooks = bits.Read(8) + 1;
  for (std::size_t i = 0; i < codebooks; ++i)
    if (std::string problem = CheckCodebook(bits, i, books); !problem.empty()) return problem;

  const std::uint32_t transforms = bits.Read(6) + 1;  // unused by Vorbis I: each must be 0
  for (std::uint32_t i = 0; i < transforms; ++i)
    if (bits.Read(16) != 0) return Say({kDamaged, "an unknown time transform"});

  const std::size_t floors = bits.Read(6) + 1;
  for (std::size_t i = 0; i < floors; ++i)
    if (std::string problem = CheckFloor(bits, i, books); !problem.empty()) return problem;

  const std::size_t residues = bits.Read(6) + 1;
  std::uint64_t mostPartitions = 0;
  for (std::size_t i = 0; i < residues; ++i)
    if (std::string problem = CheckResidue(bits, i, books, longBlock, mostPartitions); !problem.empty()) return problem;

  const std::size_t mappings = bits.Read(6) + 1;
  for (std::size_t i = 0; i < mappings; ++i)
    if (std::string problem = CheckMapping(bits, i, stream.channels, floors, residues); !problem.empty())
      return problem;

  const std::size_t modes = bits.Read(6) + 1;
  for (std::size_t i = 0; i < modes; ++i) {
    bits.Read(1);  // block flag
    if (bits.Read(16) != 0 || bits.Read(16) != 0)
      return Say({kDamaged, "mode ", i, " has an unknown window or transform"});
    if (bits.Read(8) >= mappings) return Say({kDamaged, "mode ", i, " names a mapping that is not there"});
  }
  if (!bits.Read(1)) return bits.Overrun() ? kCutShort : Say({kDamaged, "the set-up header lacks its framing bit"});

  // The decoder's scratch, per packet: the residue's partition classes (a pointer per channel and
  // one per partition), then the inverse transform's half block of floats; 8-byte rounded.
  const auto rounded = [](std::uint64_t n) { return (n + 7) / 8 * 8; };
  const std::uint64_t classes = rounded(static_cast<std::uint64_t>(stream.channels) * (8 + 8 * mostPartitions));
  const std::uint64_t transform = rounded(static_cast<std::uint64_t>(longBlock) / 2 * sizeof(float));
  scratch = static_cast<std::size_t>(std::max(classes, transform));
  return "";
}

}  // namespace

std::string CheckVorbis(std::string_view bytes, VorbisStream& stream) {
  stream = {};
  if (bytes.substr(0, 4) != "OggS") return "not an Ogg Vorbis file (no OggS page)";
  std::array<std::string, 3> headers;
  if (std::string problem = CheckPages(bytes, headers, stream); !problem.empty()) return problem;
  int longBlock = 0;
  if (std::string problem = CheckIdentification(headers[0], stream, longBlock); !problem.empty()) return problem;
  if (std::string problem = CheckComments(headers[1]); !problem.empty()) return problem;
  return CheckSetup(headers[2], stream, longBlock, stream.scratchBytes);
}

}  // namespace qw
