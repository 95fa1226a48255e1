# The commands a person types. Everything else is CMake's.
BUILD ?= build
PREFIX ?= /usr/local
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all build demo test sanitize-test install bench clean prerequisites

all: build

prerequisites:
	@tools/check_prerequisites.sh

build: prerequisites
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

# A demo game directory with a few generated saves, and the editor started in it.
demo: build
	$(BUILD)/make_demo_saves $(BUILD)/demo
	cd $(BUILD)/demo && ../savedit

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The whole suite again, built with the address and undefined-behaviour sanitizers.
sanitize-test:
	$(MAKE) test BUILD=build-sanitize CMAKE_FLAGS="-DCMAKE_BUILD_TYPE=Debug -DSAVEDIT_SANITIZE=ON"

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

bench:
	$(MAKE) build BUILD=build-bench CMAKE_FLAGS="-DCMAKE_BUILD_TYPE=Release -DSAVEDIT_BENCHMARKS=ON"
	build-bench/bench/structure_scan_bench

clean:
	rm -rf build build-sanitize build-bench
