# Entry points: `make run` runs the app on the sample bundle, `make test` installs
# what is missing, builds with sanitizers and runs every test, `make bench` builds
# optimised and runs the benchmarks.

JOBS        ?= $(shell nproc 2>/dev/null || echo 2)
BUILD       := build/test
BENCH_BUILD := build/bench
BUNDLE      ?= examples/bundle
SCENARIO    ?= examples/start.scenario

# ccache: paths are made relative to the source root so that a clone in another
# folder reuses the same cache entries.
export CCACHE_BASEDIR  := $(CURDIR)
export CCACHE_NOHASHDIR := true
export CCACHE_SLOPPINESS := pch_defines,time_macros,include_file_mtime,include_file_ctime

.PHONY: all deps configure build test run bench clean

all: build

deps:
	@scripts/install-deps

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOVIMAR_SANITIZE=ON -DTOVIMAR_WERROR=ON

configure: $(BUILD)/build.ninja

build: deps configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

run: build
	$(BUILD)/src/host/tovimar run --bundle $(BUNDLE) --home $(BUILD)/run-home --script $(SCENARIO)

$(BENCH_BUILD)/build.ninja: | deps
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOVIMAR_BENCH=ON -DTOVIMAR_TESTS=OFF

bench: deps $(BENCH_BUILD)/build.ninja
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	cd $(BENCH_BUILD) && ctest -L bench --verbose -j 1

clean:
	rm -rf build
