#pragma once
// Which program this is: "<version>-<git commit>[-dirty]-<build type>", made at build time
// (tools/buildid). Replays name the build that recorded them and are refused by any other.

#include <string_view>

namespace qw {

std::string_view BuildIdentity();

}  // namespace qw
