#pragma once
// stb_image trusts the sizes a PNG declares: a chunk length past the end of the file makes it
// allocate that much before it notices, and an empty first IDAT chunk makes it copy from a null
// buffer. Before the bytes are handed over, CheckPng walks the chunk list itself: the signature,
// a sane IHDR (size within the largest texture the renderer promises, a known bit depth for the
// colour type), every chunk's declared length within what is left of the file, image data that
// is present and not empty at its start, and an IEND. The compressed data and the CRCs are left
// to stb_image.

#include <string>
#include <string_view>

namespace qw {

// The largest side of a texture read from a file: what OpenGL ES 3.0 and WebGL 2 promise.
inline constexpr int kMaxPngSide = 2048;

// "" when the bytes may be handed to stb_image, else what is wrong with them, for an error line.
std::string CheckPng(std::string_view bytes);

}  // namespace qw
