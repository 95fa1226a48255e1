# The commands a person types. Everything else is CMake's.
#
# build, demo and install need a C++20 compiler, CMake and make, nothing else;
# each other target checks what it needs besides (GoogleTest and tmux for the
# tests, Google Benchmark, clang) and says what is missing.
BUILD ?= build
PREFIX ?= /usr/local
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all build demo test sanitize-test fuzz screenshots install bench clean

all: build

# The tests are built too where GoogleTest is found; warnings are not errors
# unless this build directory was configured by `make test`.
build:
	@tools/check_prerequisites.sh build
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

# A demo game directory with a few generated saves, and the editor started in it.
demo: build
	$(BUILD)/make_demo_saves $(BUILD)/demo
	cd $(BUILD)/demo && ../savedit

# Every test, the end-to-end tests in tmux included, with warnings as errors.
test:
	@tools/check_prerequisites.sh test
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DSAVEDIT_TESTS=ON -DSAVEDIT_WERROR=ON
	cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The whole suite again, built with the address and undefined-behaviour sanitizers.
sanitize-test:
	$(MAKE) test BUILD=build-sanitize CMAKE_FLAGS="-DCMAKE_BUILD_TYPE=Debug -DSAVEDIT_SANITIZE=ON"

# Each fuzz target for a short fixed time from a fixed seed, on the seed corpus
# (clang only). New inputs go to $(FUZZ_BUILD)/corpus, findings to $(FUZZ_BUILD)/.
# The whole program's scripts may be long from the start: depth needs keys.
FUZZ_SECONDS ?= 30
FUZZ_BUILD ?= build-fuzz
fuzz:
	@tools/check_prerequisites.sh fuzz
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DSAVEDIT_FUZZ=ON -DSAVEDIT_TESTS=OFF -DSAVEDIT_WERROR=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target key_decoder_fuzz whole_program_fuzz
	mkdir -p $(FUZZ_BUILD)/corpus/key_decoder $(FUZZ_BUILD)/corpus/whole_program
	$(FUZZ_BUILD)/fuzz/key_decoder_fuzz -seed=1 -max_total_time=$(FUZZ_SECONDS) \
		-artifact_prefix=$(FUZZ_BUILD)/key_decoder- -print_final_stats=1 \
		$(FUZZ_BUILD)/corpus/key_decoder fuzz/corpus/key_decoder
	$(FUZZ_BUILD)/fuzz/whole_program_fuzz -seed=1 -max_total_time=$(FUZZ_SECONDS) -timeout=10 \
		-max_len=512 -len_control=0 -artifact_prefix=$(FUZZ_BUILD)/whole_program- -print_final_stats=1 \
		$(FUZZ_BUILD)/corpus/whole_program fuzz/corpus/whole_program

# The README's pictures: the real program in tmux on the demo saves, each
# screen written as docs/screenshots/<screen>.svg.
screenshots: build
	@tools/check_prerequisites.sh screenshots
	tools/take_screenshots.sh $(BUILD)/savedit $(BUILD)/make_demo_saves docs/screenshots

# The program, stripped, as $(PREFIX)/bin/savedit and its manual page as
# $(PREFIX)/share/man/man1/savedit.1; DESTDIR=... stages them elsewhere.
install: build
	cmake --install $(BUILD) --prefix $(PREFIX) --strip

# Every benchmark and measuring tool, each figure against its baseline of the same run.
bench:
	@tools/check_prerequisites.sh bench
	$(MAKE) build BUILD=build-bench \
		CMAKE_FLAGS="-DCMAKE_BUILD_TYPE=Release -DSAVEDIT_BENCHMARKS=ON -DSAVEDIT_TESTS=OFF"
	bench/run_benchmarks.sh build-bench

clean:
	rm -rf build build-sanitize build-bench build-fuzz
