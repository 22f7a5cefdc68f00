# Front door of the build. Every target installs missing Debian packages first.
BUILD      ?= build
ASAN_BUILD ?= build-asan
RELEASE_BUILD ?= build-release
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=

.PHONY: all deps configure build build-release test test-asan demo demo-files bench clean install package

all: build

deps:
	@sh scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_ARGS) > /dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure

test-asan: deps
	@CC=clang CXX=clang++ cmake -S . -B $(ASAN_BUILD) -DVELCORA_SANITIZE=ON -DVELCORA_BENCH=OFF \
		-DCMAKE_BUILD_TYPE=Debug > /dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
		LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
		ctest --test-dir $(ASAN_BUILD) -j $(JOBS) --output-on-failure

# An optimised GCC build of everything, warnings fatal: what a packager builds.
build-release: deps
	@cmake -S . -B $(RELEASE_BUILD) -DCMAKE_BUILD_TYPE=Release > /dev/null
	@cmake --build $(RELEASE_BUILD) -j $(JOBS)

# What the demo runs: the player, the demo generator and the default
# settings files beside the player.
DEMO_TARGETS = velcora make_demo_files velcora_defaults

demo-files: configure
	@cmake --build $(BUILD) -j $(JOBS) --target $(DEMO_TARGETS)
	@$(BUILD)/make_demo_files $(BUILD)/demo

demo: demo-files
	@sh scripts/run-demo.sh $(BUILD)

# `make demo` looks for a display before anything is built. Without one the
# script prints how to run headless, and make runs nothing and ends with
# status 1 (a failing recipe would give make's own 2): question mode (-q)
# finds the phony goal out of date.
ifeq ($(MAKECMDGOALS),demo)
ifneq ($(shell sh scripts/run-demo.sh --check $(BUILD) && echo found),found)
MAKEFLAGS += -q
endif
endif

# --- install and package: the programs, the default settings files, the
# desktop entry, AppStream metadata, icon and manual pages under PREFIX (and
# DESTDIR, as usual); a Debian package of the same in $(BUILD). -------------
PREFIX ?= /usr/local
INSTALL_TARGETS = velcora lyrstamp lrc2wrd wrd2lrc velcora_defaults velcora_compressed_docs

install: deps
	@cmake -S . -B $(BUILD) -DCMAKE_INSTALL_PREFIX=$(PREFIX) $(CMAKE_ARGS) > /dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target $(INSTALL_TARGETS)
	@cmake --install $(BUILD) --prefix $(PREFIX)

package: configure
	@cmake --build $(BUILD) -j $(JOBS) --target $(INSTALL_TARGETS)
	@cd $(BUILD) && cpack -G DEB
# --- end of install and package ----------------------------------------------

bench: build
	@for b in $(BUILD)/bench/*; do [ -x "$$b" ] && "$$b"; done

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(RELEASE_BUILD)

# The manual's screenshots, docs/*.png: the headless player on the demo files.
.PHONY: docs
docs: build
	@sh scripts/make-docs.sh $(BUILD)

# --- Fuzzing of the readers (fuzz/): configures FUZZ_BUILD with clang and
# libFuzzer, builds every fuzz_NAME and runs each for FUZZ_SECONDS seconds
# over a copy of its corpus, FUZZ_JOBS at a time. ---------------------------
FUZZ_BUILD   ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_JOBS    ?= 8

.PHONY: fuzz
fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DVELCORA_FUZZ=ON -DVELCORA_SANITIZE=ON \
		-DVELCORA_BENCH=OFF > /dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target \
		$(patsubst fuzz/%.cpp,%,$(wildcard fuzz/fuzz_*.cpp))
	@sh fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_JOBS)
# --- end of fuzzing ----------------------------------------------------------

# --- perf: the player against the I/O floor and a peer player --------------
# Each script prints its figures and the spread of its rounds; see
# docs/performance.md. PERF_SECONDS is the measured window of the process
# benchmarks, PERF_ROUNDS their rounds. The start-up benchmark needs root
# (uprobes) and is skipped without it. The playback benchmark installs mpv
# when missing; the window benchmark starts its own X server (PERF_DISPLAY,
# default :91) and sound server, installing them and mpv when missing.
PERF_SECONDS ?= 60
PERF_ROUNDS  ?= 3
.PHONY: perf
perf: build
	@$(BUILD)/bench/bench_library
	-@sh bench/perf_playback.sh $(BUILD) $(PERF_SECONDS) 10 $(PERF_ROUNDS)
	-@sh bench/perf_idle.sh $(BUILD) $(PERF_SECONDS) 8 $(PERF_ROUNDS)
	-@sh bench/perf_window.sh $(BUILD) $(PERF_SECONDS) 10 $(PERF_ROUNDS)
	-@sh bench/perf_audio.sh $(BUILD) 30 10 $(PERF_ROUNDS)
	-@if [ "$$(id -u)" = 0 ] && command -v perf >/dev/null; then sh bench/perf_startup.sh $(BUILD) 5; \
		else echo "perf_startup.sh skipped: needs root and perf"; fi
# --- end of perf -------------------------------------------------------------
