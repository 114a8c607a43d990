#!/usr/bin/env bash
# Installs the Debian packages Quillwave builds, tests and runs with.
#
# `make play`, `make test` and `make bench` call this every time, so the common case (everything is
# already there) must cost one dpkg query and nothing else: apt-get only runs when a package is missing.
#
# Usage: scripts/install-deps.sh [--fuzz | --web] [EXTRA_PACKAGE...]   (extra packages are checked and installed too)
#   --fuzz   also what `make fuzz` needs (clang's libFuzzer); `make test` does not
#   --web    also what `make web` and `make test-web` need (emscripten, Chromium, npm)
set -euo pipefail

packages=(
  # Build tools.
  cmake ninja-build g++ pkg-config make
  # Tests and benchmarks.
  libgtest-dev libgmock-dev libbenchmark-dev
  # Window and input, audio, physics, maths, designer data, images and fonts.
  libsdl2-dev libopenal-dev libbullet-dev libglm-dev nlohmann-json3-dev libstb-dev fonts-dejavu-core
  # The build cuts the fonts down to the UI's characters (fontTools) and stores the sounds as Ogg Vorbis (oggenc).
  python3 python3-fonttools vorbis-tools
  # Software GL (Mesa's llvmpipe) so the renderer runs on machines without a GPU or a display.
  libgl1-mesa-dri libegl-mesa0 libegl1 libgles2 xvfb xauth
)
# Only for `make fuzz`: clang 14 with its libFuzzer and sanitizer runtimes (fontTools, which also
# cuts the small seed fonts out of DejaVu, is in every build's list).
fuzz_packages=(clang-14 libclang-rt-14-dev)
# Only for `make web` and `make test-web`: emscripten (with its node), the tools that unpack
# source packages, brotli for the download's size, and the Chromium the browser test drives.
web_packages=(emscripten dpkg-dev brotli chromium)
if [[ ${1:-} == --fuzz ]]; then
  shift
  packages+=("${fuzz_packages[@]}")
elif [[ ${1:-} == --web ]]; then
  shift
  packages+=("${web_packages[@]}")
  # npm comes with some node installs (NodeSource's) and is a package of its own in Debian's.
  command -v npm >/dev/null 2>&1 || packages+=(npm)
fi
packages+=("$@")

if ! command -v dpkg-query >/dev/null 2>&1; then
  echo "install-deps: this script needs a Debian-based system (dpkg-query not found)." >&2
  echo "install-deps: install these packages with your package manager: ${packages[*]}" >&2
  exit 1
fi

# One query for the whole list. Packages dpkg has never heard of print nothing, so anything not
# reported as installed counts as missing.
declare -A installed=()
while read -r name status; do
  [[ $status == installed ]] && installed[$name]=1
done < <(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${packages[@]}" 2>/dev/null || true)

missing=()
for p in "${packages[@]}"; do
  [[ -n ${installed[$p]:-} ]] || missing+=("$p")
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

command_text="apt-get update && apt-get install -y --no-install-recommends ${missing[*]}"

if ((EUID == 0)); then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  # -n would refuse to ask for a password; let sudo ask when there is a terminal to ask on.
  if [[ -t 0 ]]; then as_root=(sudo); else as_root=(sudo -n); fi
else
  echo "install-deps: missing Debian packages: ${missing[*]}" >&2
  echo "install-deps: not root and sudo is not available; as root, run:" >&2
  echo "  $command_text" >&2
  exit 1
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
if ! "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update ||
  ! "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y --no-install-recommends "${missing[@]}"; then
  echo "install-deps: could not install: ${missing[*]}" >&2
  echo "install-deps: as root, run:" >&2
  echo "  $command_text" >&2
  exit 1
fi
