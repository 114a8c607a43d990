# The two commands that matter: `make play` builds and starts the game, `make test` builds and runs
# every test. Both install missing Debian packages first, so a new machine needs nothing else.
#
#   make play [ARGS="--frames 600 --seed 7"]   release build, then the game
#   make test                                  sanitizer build (address + undefined), then CTest
#   make bench [BENCH_ARGS=...]                release build, then the benchmarks
#   make fuzz [FUZZ_SECONDS=10] [FUZZ_TARGETS=] clang fuzz build, then the fuzz targets (docs/fuzzing.md)
#   make web / test-web / serve-web [PORT=8080] the browser build; its test in headless Chromium; a local server
#   make format                                clang-format over our sources
#   make clean                                 removes the preset build folders

SHELL := /bin/bash
.SHELLFLAGS := -eu -o pipefail -c

JOBS ?= $(shell nproc 2>/dev/null || echo 4)
ARGS ?=
BENCH_ARGS ?=

# No sound card and no display on CI: OpenAL gets its silent device and SDL its offscreen driver, so
# tests that touch them run the real code paths. UBSan stops at the first report, with a stack.
# GCC 12's sanitizer runtime can misread a dynamic TLS block (the GL driver's, loaded at run time) as
# an old glibc header, and the leak checker's tracer then crashes at exit ("Tracer caught signal 11")
# after a test has passed; not intercepting __tls_get_addr avoids that misreading.
TEST_ENV := ALSOFT_DRIVERS=null SDL_VIDEODRIVER=offscreen UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
            ASAN_OPTIONS=intercept_tls_get_addr=0

FORMAT_DIRS := engine game tests bench tools

FUZZ_SECONDS ?= 10
FUZZ_JOBS ?=
FUZZ_ARGS ?=
FUZZ_TARGETS ?=

.PHONY: help deps play test bench fuzz web test-web serve-web format clean
.PRECIOUS: build/%/build.ninja

help:
	@sed -n '1,10s/^# \{0,1\}//p' $(firstword $(MAKEFILE_LIST))

deps:
	@bash scripts/install-deps.sh

# Configure a preset only when its folder is new or the presets changed; after that Ninja re-runs
# CMake by itself whenever a CMakeLists.txt changes, which keeps a no-change `make test` quick.
build/%/build.ninja: CMakePresets.json | deps
	cmake --preset $*
	@touch $@

play: build/release/build.ninja
	cmake --build build/release -j $(JOBS) --target quillwave
	build/release/game/quillwave $(ARGS)

test: build/asan/build.ninja
	cmake --build build/asan -j $(JOBS)
	cd build/asan && env $(TEST_ENV) ctest --output-on-failure --no-tests=error -j $(JOBS)

bench: build/release/build.ninja
	cmake --build build/release -j $(JOBS) --target quillwave_bench
	build/release/bench/quillwave_bench $(BENCH_ARGS)

# The fuzz build needs clang's libFuzzer; the other builds do not.
build/fuzz/build.ninja: CMakePresets.json
	@bash scripts/install-deps.sh --fuzz
	cmake --preset fuzz
	@touch $@

fuzz: build/fuzz/build.ninja
	cmake --build build/fuzz -j $(JOBS) --target qw_fuzz_all
	FUZZ_SECONDS='$(FUZZ_SECONDS)' FUZZ_JOBS='$(FUZZ_JOBS)' FUZZ_ARGS='$(FUZZ_ARGS)' bash scripts/fuzz.sh $(FUZZ_TARGETS)

# The browser build: Debian's emscripten, with SDL2 and Bullet built once from Debian's source
# packages into a cache outside the build tree (scripts/web-libs.sh prints where). The page is
# build/web/game/index.html beside quillwave.js, .wasm and .data.
PORT ?= 8080
WEB_ENV := NODE_PATH=/usr/share/nodejs
web:
	@bash scripts/install-deps.sh --web
	@libs="$$(env $(WEB_ENV) JOBS=$(JOBS) bash scripts/web-libs.sh | tail -n 1)"; \
	  if [[ ! -f build/web/build.ninja ]]; then \
	    env $(WEB_ENV) cmake --preset web -DQW_WEB_LIBS="$$libs"; \
	  elif ! grep -qxF "QW_WEB_LIBS:PATH=$$libs" build/web/CMakeCache.txt; then \
	    env $(WEB_ENV) cmake build/web -DQW_WEB_LIBS="$$libs"; \
	  fi
	env $(WEB_ENV) cmake --build build/web -j $(JOBS) --target quillwave

# npm's playwright-core drives Debian's Chromium; no browser is downloaded.
tests/web/node_modules/.package-lock.json: tests/web/package.json tests/web/package-lock.json
	cd tests/web && npm ci --no-audit --no-fund
	@touch $@

test-web: web tests/web/node_modules/.package-lock.json
	node tests/web/browser-test.mjs build/web/game build/web/test

serve-web: web
	node web/serve.mjs build/web/game $(PORT)

format:
	@command -v clang-format >/dev/null || bash scripts/install-deps.sh clang-format
	find $(FORMAT_DIRS) -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | xargs -0 -r clang-format -i

clean:
	rm -rf build/debug build/release build/asan build/fuzz build/web
