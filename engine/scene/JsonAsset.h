#pragma once
// Reading an asset stored as JSON ("<path>.json"), the one way every kind of asset file is read:
// templates, materials, meshes. A missing file and text that is not JSON are reported the same way
// for each (the file, and the line and column of the mistake).

#include <cstdint>
#include <string>
#include <string_view>

#include "scene/Fields.h"
#include "scene/Resources.h"

namespace qw {

// The largest asset JSON file read (the shipped ones are a few kilobytes).
inline constexpr std::uintmax_t kMaxJsonAssetBytes = 16u << 20;

// The parsed file; throws AssetError (Missing, or Invalid naming the file, line and column) and
// nothing else: text nested deeper than JsonDepth::kMax is refused before it is parsed, and every
// exception of the JSON library (a number too large for a double, say) becomes the file's error.
Json ReadJsonAsset(const Resources& resources, std::string_view path);

// The last piece of an asset path ("boats/Dinghy" -> "Dinghy"): the name an asset gets.
std::string AssetName(std::string_view path);

}  // namespace qw
