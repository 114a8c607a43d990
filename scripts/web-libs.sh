#!/usr/bin/env bash
# Builds the browser build's libraries (SDL2 and Bullet) with emscripten from Debian's source
# packages, once: they are kept in a cache folder outside every build tree, named after the source
# versions, the emscripten version and the recipe (web/libs/CMakeLists.txt), so a second `make web`
# finds them and a change to any of the four builds them anew.
#
# Usage: scripts/web-libs.sh          prints the cache folder (include/, lib/) on its last line
#   QW_WEB_CACHE   where the cache lives (default: ${XDG_CACHE_HOME:-~/.cache}/quillwave/web)
#   JOBS           parallel compile jobs (default: all cores)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cache="${QW_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quillwave/web}"
jobs="${JOBS:-$(nproc 2>/dev/null || echo 4)}"
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"

say() { echo "web-libs: $*" >&2; }

# The source packages come through apt, which needs deb-src lines beside the deb ones. Debian 12
# keeps its sources in deb822 files; older images in sources.list.
has_deb_src() {
  grep -rqsE '^[[:space:]]*(deb-src[[:space:]]|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/
}
as_root() {
  if ((EUID == 0)); then "$@"; else sudo -n "$@"; fi
}
if ! has_deb_src; then
  say "adding deb-src entries (/etc/apt/sources.list.d/quillwave-src.sources) and updating apt"
  entry=/etc/apt/sources.list.d/quillwave-src.sources
  if [[ -f /etc/apt/sources.list.d/debian.sources ]]; then
    # The same mirrors and suites as the binary packages, for sources.
    sed -E 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | as_root tee "$entry" >/dev/null
  else
    grep -E '^[[:space:]]*deb[[:space:]]' /etc/apt/sources.list | sed -E 's/^([[:space:]]*)deb /\1deb-src /' |
      as_root tee /etc/apt/sources.list.d/quillwave-src.list >/dev/null
  fi
  as_root apt-get update -qq
fi

# The newest source version apt knows for a package.
source_version() {
  apt-cache showsrc "$1" 2>/dev/null | awk '/^Version:/ {print $2}' | sort -V | tail -n 1
}
sdl_version="$(source_version libsdl2)"
bullet_version="$(source_version bullet)"
if [[ -z $sdl_version || -z $bullet_version ]]; then
  say "apt knows no source packages yet; updating its lists"
  as_root apt-get update -qq
  sdl_version="$(source_version libsdl2)"
  bullet_version="$(source_version bullet)"
fi
if [[ -z $sdl_version || -z $bullet_version ]]; then
  say "apt knows no source package for libsdl2 or bullet (apt-get update, and deb-src entries, needed)"
  exit 1
fi
emcc_version="$(dpkg-query -W -f='${Version}' emscripten 2>/dev/null || emcc -dumpversion)"
recipe="$(sha256sum "$root/web/libs/CMakeLists.txt" | cut -c1-12)"
key="sdl2-${sdl_version}_bullet-${bullet_version}_emscripten-${emcc_version}_${recipe}"
key="${key//[^A-Za-z0-9._+-]/_}"
prefix="$cache/$key"

if [[ -f $prefix/.complete ]]; then
  say "cached: $prefix"
  echo "$prefix"
  exit 0
fi

say "building SDL2 $sdl_version and Bullet $bullet_version with emscripten $emcc_version into $prefix"
work="$(mktemp -d "${TMPDIR:-/tmp}/quillwave-web-libs.XXXXXX")"
trap 'rm -rf "$work"' EXIT
(
  cd "$work"
  # As root apt cannot hand the download to its _apt user in a private folder; that warning is harmless.
  apt-get source -qq "libsdl2=$sdl_version" "bullet=$bullet_version" 2>&1 | grep -v "unsandboxed as root" >&2 || true
)
sdl_dir="$(find "$work" -maxdepth 1 -type d -name 'libsdl2-*' -o -maxdepth 1 -type d -name 'SDL2-*' | head -n 1)"
bullet_dir="$(find "$work" -maxdepth 1 -type d -name 'bullet-*' -o -maxdepth 1 -type d -name 'bullet3-*' | head -n 1)"
if [[ -z $sdl_dir || -z $bullet_dir ]]; then
  say "apt-get source did not unpack libsdl2 and bullet into $work"
  exit 1
fi
emcmake cmake -S "$root/web/libs" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DSDL_SOURCE_DIR="$sdl_dir" -DBULLET_SOURCE_DIR="$bullet_dir" -DCMAKE_INSTALL_PREFIX="$work/out" >/dev/null
cmake --build "$work/build" -j "$jobs" >&2
cmake --install "$work/build" >/dev/null
# Header-only libraries from the host's packages, beside them, so the browser build never puts the
# host's /usr/include (and its C library) on the compiler's path.
for dir in glm nlohmann stb; do
  cp -r "/usr/include/$dir" "$work/out/include/$dir"
done
mkdir -p "$cache"
rm -rf "$prefix"
mv "$work/out" "$prefix"
touch "$prefix/.complete"
say "built: $prefix"
echo "$prefix"
