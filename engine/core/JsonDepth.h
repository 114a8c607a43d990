#pragma once
// How deep arrays and objects may nest in any JSON file the game reads (assets, the preference
// file, tool inputs), and the check that enforces it before a file is parsed. The JSON library copies
// and frees trees recursively, and so do our readers: a file nested thousands deep would overflow the
// stack long before it failed for any other reason. No real file comes near the limit (a template
// spends two levels per node generation).

#include <cstddef>
#include <optional>
#include <string_view>

namespace qw::JsonDepth {

inline constexpr int kMax = 256;

// The byte offset of the first '[' or '{' (outside strings) that opens a level deeper than maxDepth,
// or nothing when the text stays within it. One linear pass that allocates nothing; the text need
// not be valid JSON (the parser reports that afterwards).
std::optional<std::size_t> FindTooDeep(std::string_view text, int maxDepth = kMax);

}  // namespace qw::JsonDepth
