/*
 * Splits label text into runs of plain text and inline sprite tags, and decodes UTF-8 one code
 * point at a time. Parse searches for each '<' and offers it to ReadTag, which either accepts a
 * whole tag or returns 0 so that the character stays text. The runs are views into the caller's
 * string, so no characters are copied. Nothing here reports an error: bad tags remain text and bad
 * bytes decode to kReplacement.
 */
#include "gui/RichText.h"

namespace qw::RichText {

namespace {

constexpr std::string_view kOpen = "<sprite=";

bool IsSpace(char c) { return c == ' ' || c == '\t'; }
bool EndsBareName(char c) { return IsSpace(c) || c == '>' || c == '"' || c == '<' || c == '\n'; }

// Reads a tag starting at text[pos] ("<sprite="). On success fills the run and returns the
// length of the tag; 0 when it is not a complete, well-formed tag.
std::size_t ReadTag(std::string_view text, std::size_t pos, Run& run) {
  if (text.substr(pos, kOpen.size()) != kOpen) return 0;
  std::size_t i = pos + kOpen.size();
  std::size_t nameStart = i, nameEnd = i;
  if (i < text.size() && text[i] == '"') {
    nameStart = ++i;
    while (i < text.size() && text[i] != '"' && text[i] != '>' && text[i] != '<' && text[i] != '\n') ++i;
    if (i >= text.size() || text[i] != '"') return 0;
    nameEnd = i++;
  } else {
    while (i < text.size() && !EndsBareName(text[i])) ++i;
    nameEnd = i;
  }
  if (nameEnd == nameStart) return 0;

  int index = 0;
  std::size_t afterName = i;
  while (i < text.size() && IsSpace(text[i])) ++i;
  // The index counts only after a space or tab: in <sprite="a"index=3> i stays on the 'i' and the
  // check for '>' below rejects the tag.
  if (i > afterName && text.substr(i, 6) == "index=") {
    i += 6;
    const std::size_t digits = i;
    long long value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      value = value * 10 + (text[i] - '0');
      // Tested after each digit, so value is at most 99999 before a step and 999999 after it,
      // however long the number is.
      if (value > kMaxSpriteIndex) return 0;
      ++i;
    }
    if (i == digits) return 0;  // "index=" with no number, or a sign
    index = static_cast<int>(value);
    while (i < text.size() && IsSpace(text[i])) ++i;
  }
  if (i >= text.size() || text[i] != '>') return 0;
  ++i;
  run.kind = Run::Kind::Sprite;
  run.source = text.substr(pos, i - pos);
  run.spriteSet = text.substr(nameStart, nameEnd - nameStart);
  run.spriteIndex = index;
  return i - pos;
}

}  // namespace

void Parse(std::string_view text, std::vector<Run>& runs) {
  runs.clear();
  std::size_t textStart = 0;
  auto flushText = [&](std::size_t end) {
    if (end > textStart) runs.push_back(Run{Run::Kind::Text, text.substr(textStart, end - textStart), {}, 0});
  };
  std::size_t pos = 0;
  while (pos < text.size()) {
    pos = text.find('<', pos);
    if (pos == std::string_view::npos) break;
    Run tag;
    const std::size_t length = ReadTag(text, pos, tag);
    if (length == 0) {
      // textStart stays behind, so the '<' joins the text run flushed later: "a<b" gives one run.
      ++pos;  // not a tag: the '<' is text
      continue;
    }
    flushText(pos);
    runs.push_back(tag);
    pos += length;
    textStart = pos;
  }
  flushText(text.size());
}

// pos must be below text.size(): the lead byte is read without a check.
char32_t NextCodePoint(std::string_view text, std::size_t& pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  int extra = 0;
  char32_t value = 0, minimum = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1, value = lead & 0x1Fu, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2, value = lead & 0x0Fu, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3, value = lead & 0x07u, minimum = 0x10000;
  } else {
    ++pos;  // a continuation byte, or a lead that can only start an overlong or too-large form
    return kReplacement;
  }
  // pos + extra is the index of the sequence's last byte, so the loop below stays inside the text.
  if (pos + static_cast<std::size_t>(extra) >= text.size()) {
    ++pos;  // cut short by the end of the text
    return kReplacement;
  }
  for (int k = 1; k <= extra; ++k) {
    const unsigned char next = byte(pos + static_cast<std::size_t>(k));
    if ((next & 0xC0u) != 0x80u) {
      ++pos;
      return kReplacement;
    }
    value = (value << 6) | (next & 0x3Fu);
  }
  // Well-formed bytes can still spell a bad value: E0 80 80 gives 0, below the minimum 0x800, and
  // ED A0 80 gives the surrogate 0xD800.
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    ++pos;
    return kReplacement;
  }
  pos += static_cast<std::size_t>(extra) + 1;
  return value;
}

}  // namespace qw::RichText
