# Entry points: `make run` runs the app on the sample bundle, `make test` installs
# what is missing, builds with sanitizers, runs every test (the live web engine's
# tests start one Xvfb of their own when there is no display) and checks the fuzzing
# build (`fuzz-check`), `make test-full` runs every test with the generated tests in
# full, `make bench` builds optimised and runs the benchmarks, `make fuzz` builds the
# libFuzzer targets with clang and runs each for FUZZ_SECONDS.

JOBS        ?= $(shell nproc 2>/dev/null || echo 2)
BUILD       := build/test
BENCH_BUILD := build/bench
FUZZ_BUILD  := build/fuzz
FUZZ_CHECK_BUILD := build/fuzz-check
FUZZ_SECONDS ?= 30
FUZZ_TARGETS := $(basename $(notdir $(wildcard fuzz/*.cpp)))
BUNDLE      ?= examples/bundle
SCENARIO    ?= examples/start.scenario
# `make run` waits on the virtual clock (the same transcript every run, no real
# waiting); REALTIME=1 waits in real time. PICTURE=FILE draws the last screen
# into the PNG file FILE.
REALTIME    ?=
PICTURE     ?=
RUN_FLAGS   := $(if $(filter-out 0,$(REALTIME)),,--virtual-clock) $(if $(PICTURE),--picture $(PICTURE))
# The web engine of `make run`: recording, or webkit (pages run in a real
# engine; without a display, xvfb-run gives the run one and stops it after).
ENGINE      ?= recording
DISPLAY_FOR_RUN := $(if $(and $(filter webkit,$(ENGINE)),$(if $(DISPLAY),,none)),xvfb-run -a)

# ccache: paths are made relative to the source root so that a clone in another
# folder reuses the same cache entries.
export CCACHE_BASEDIR  := $(CURDIR)
export CCACHE_NOHASHDIR := true
export CCACHE_SLOPPINESS := pch_defines,time_macros

.PHONY: all deps configure build test test-full run bench fuzz fuzz-check clean

all: build

deps:
	@scripts/install-deps

# The sanitized build is made with clang, unoptimised: it compiles in about half the
# time GCC takes for the same instrumented code (see bench/README.md).
CONFIGURE_TEST := cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTOVIMAR_SANITIZE=ON -DTOVIMAR_WERROR=ON

$(BUILD)/build.ninja: | deps
	$(CONFIGURE_TEST)

# A build folder configured earlier with another compiler is configured afresh.
configure: $(BUILD)/build.ninja
	@grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++$$' $(BUILD)/CMakeCache.txt || $(CONFIGURE_TEST) --fresh

build: deps configure
	cmake --build $(BUILD) -j $(JOBS)

test: build fuzz-check
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Every test as `make test` runs them, the generated tests in full where `make test`
# runs a sample of each: every case of the covers over the app walk (and the walk's
# check that it reaches every screen class), of the stores under storage faults and
# of the page work by place. It takes about 20 minutes on 8 cores; each entry's limit
# is the full run's (TOVIMAR_FULL_RUN, tests/TestEntries.cmake).
FULL_RUN := TOVIMAR_FULL_RUN=1 TOVIMAR_EVERY_COVER=1 TOVIMAR_EVERY_STORAGE_FAULT=1 TOVIMAR_EVERY_PAGE_WORK=1
test-full: build
	cd $(BUILD) && $(FULL_RUN) ctest --output-on-failure -j $(JOBS)

# Each run starts as a first launch of a fresh install: a home left by an earlier
# run (another bundle's configuration copy, its defaults, its files) would change
# what the scenario shows.
run: build
	rm -rf $(BUILD)/run-home
	$(DISPLAY_FOR_RUN) $(BUILD)/src/host/tovimar run --engine $(ENGINE) --bundle $(BUNDLE) \
	  --home $(BUILD)/run-home --script $(SCENARIO) $(RUN_FLAGS)

$(BENCH_BUILD)/build.ninja: | deps
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOVIMAR_BENCH=ON -DTOVIMAR_TESTS=OFF

bench: deps $(BENCH_BUILD)/build.ninja
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	cd $(BENCH_BUILD) && ctest -L bench --verbose -j 1

$(FUZZ_BUILD)/build.ninja: | deps
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTOVIMAR_FUZZ=ON -DTOVIMAR_TESTS=OFF

# Each target starts from the seeds in fuzz/corpus/<name> and keeps what it finds
# in build/fuzz/corpus/<name>; a crash stops the run and leaves its input in build/fuzz.
fuzz: deps $(FUZZ_BUILD)/build.ninja
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(addprefix fuzz_,$(FUZZ_TARGETS))
	@set -e; for t in $(FUZZ_TARGETS); do \
	  echo "fuzz: $$t for $(FUZZ_SECONDS) s"; \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$t fuzz/corpus/$$t; \
	  dict=""; [ -f fuzz/$$t.dict ] && dict="-dict=fuzz/$$t.dict"; \
	  $(FUZZ_BUILD)/fuzz/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=4096 \
	    -print_final_stats=1 -artifact_prefix=$(FUZZ_BUILD)/$$t- $$dict \
	    $(FUZZ_BUILD)/corpus/$$t fuzz/corpus/$$t; \
	done

$(FUZZ_CHECK_BUILD)/build.ninja: | deps
	cmake -S . -B $(FUZZ_CHECK_BUILD) -G Ninja -DCMAKE_BUILD_TYPE= \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTOVIMAR_FUZZ=ON -DTOVIMAR_FUZZ_QUICK=ON -DTOVIMAR_TESTS=OFF

# The fuzzing build in its quick form (unoptimised, the libraries instrumented for
# coverage only), so that a change clang or libFuzzer refuses fails `make test`:
# every target built, then run once on each of its saved inputs (the sanitized
# tests feed the same inputs to the same code).
fuzz-check: deps $(FUZZ_CHECK_BUILD)/build.ninja
	cmake --build $(FUZZ_CHECK_BUILD) -j $(JOBS) --target $(addprefix fuzz_,$(FUZZ_TARGETS))
	@set -e; for t in $(FUZZ_TARGETS); do \
	  log=$(FUZZ_CHECK_BUILD)/$$t.log; \
	  if ! $(FUZZ_CHECK_BUILD)/fuzz/fuzz_$$t -timeout=60 fuzz/corpus/$$t/* >$$log 2>&1; then \
	    cat $$log; echo "fuzz-check: $$t failed on its saved inputs"; exit 1; \
	  fi; \
	done; echo "fuzz-check: $(words $(FUZZ_TARGETS)) targets built and run on their saved inputs"

clean:
	rm -rf build
