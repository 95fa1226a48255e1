# The commands a person types. Everything else is CMake's.
#
# build, demo and install need a C++20 compiler (GCC or Clang), CMake and make,
# nothing else; each other target checks what it needs besides (GoogleTest for
# the tests and tmux for the end-to-end ones, dpkg-dev for the .deb, Google
# Benchmark, clang, MinGW-w64 and Wine for Windows) and says what is missing.
BUILD ?= build
WINDOWS_BUILD ?= build-windows
BENCH_BUILD ?= build-bench
BENCH_WINDOWS_BUILD ?= build-bench-windows
WEB_BUILD ?= build-web
PREFIX ?= /usr/local
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
WINDOWS_CMAKE = cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake

.PHONY: all build demo test sanitize-test test-windows windows package fuzz screenshots install \
	bench bench-windows web serve-web test-web bench-web clean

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

# Every test, the end-to-end tests in tmux included (reported as skipped where
# tmux is not found), with warnings as errors.
test:
	@tools/check_prerequisites.sh test
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DSAVEDIT_TESTS=ON -DSAVEDIT_WERROR=ON
	cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The whole suite again, built with the address and undefined-behaviour sanitizers.
sanitize-test:
	$(MAKE) test BUILD=build-sanitize CMAKE_FLAGS="-DCMAKE_BUILD_TYPE=Debug -DSAVEDIT_SANITIZE=ON"

# savedit.exe for 64-bit Windows, cross-built with MinGW-w64 and linked
# statically (the tests too where GoogleTest's sources are, as CPack builds
# everything before it packs), and, made by CPack's ZIP generator,
# $(WINDOWS_BUILD)/savedit-VERSION-windows-x86_64.zip: the program stripped,
# README.txt and LICENSE.txt with Windows' line ends. No zip is made of a
# program that needs a DLL but Windows' own (the kernel and the C runtime).
windows:
	@tools/check_prerequisites.sh windows
	$(WINDOWS_CMAKE) $(CMAKE_FLAGS)
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)
	cd $(WINDOWS_BUILD) && cpack

# The packages made by CPack of what `make install` installs, in $(BUILD): on
# Linux savedit-VERSION-linux-x86_64-shared.tar.gz and savedit_VERSION_amd64.deb, the
# .deb's dependencies found by dpkg-shlibdeps.
package:
	@tools/check_prerequisites.sh package
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && cpack

# The unit and flow tests of the Windows build under Wine, then its end-to-end
# scripts: savedit.exe under Wine in tmux, with make_demo_saves and, to compare
# the saves, savedit from the native build in $(BUILD). One Wine server is kept
# up for the run (a prefix of the build's own) and stopped at the end.
test-windows:
	@tools/check_prerequisites.sh test-windows
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target savedit make_demo_saves
	$(WINDOWS_CMAKE) $(CMAKE_FLAGS) -DSAVEDIT_TESTS=ON -DSAVEDIT_WERROR=ON \
		-DSAVEDIT_NATIVE_BUILD_DIR=$(abspath $(BUILD))
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)
	tests/e2e/with_wine.sh $(WINDOWS_BUILD)/wine-prefix \
		ctest --test-dir $(WINDOWS_BUILD) --output-on-failure -j $(JOBS)

# The static Linux program, one file that needs no shared library and runs on
# any Linux of its processor (a Steam Deck, a Raspberry Pi), for x86-64 with
# the host's compiler and for aarch64 with Debian's cross compiler, each
# stripped and packed by CPack with README.md and LICENSE into
# $(LINUX_X86_64_BUILD)/savedit-VERSION-linux-x86_64.tar.gz and
# $(LINUX_AARCH64_BUILD)/savedit-VERSION-linux-aarch64.tar.gz. No archive is
# made of a program with a dynamic section (cmake/check_static_package.cmake).
LINUX_X86_64_BUILD ?= build-linux-x86_64
LINUX_AARCH64_BUILD ?= build-linux-aarch64
LINUX_STATIC_FLAGS = $(CMAKE_FLAGS) -DSAVEDIT_STATIC=ON
AARCH64_CMAKE = cmake -S . -B $(LINUX_AARCH64_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
.PHONY: linux-static test-linux-static test-aarch64 clean-linux-static
linux-static:
	@tools/check_prerequisites.sh linux-static
	cmake -S . -B $(LINUX_X86_64_BUILD) $(LINUX_STATIC_FLAGS)
	cmake --build $(LINUX_X86_64_BUILD) -j $(JOBS)
	cd $(LINUX_X86_64_BUILD) && cpack
	$(AARCH64_CMAKE) $(LINUX_STATIC_FLAGS)
	cmake --build $(LINUX_AARCH64_BUILD) -j $(JOBS)
	cd $(LINUX_AARCH64_BUILD) && cpack

# The whole native suite, end-to-end scripts in tmux included, on the static
# x86-64 build of linux-static.
test-linux-static:
	$(MAKE) test BUILD=$(LINUX_X86_64_BUILD) CMAKE_FLAGS="$(LINUX_STATIC_FLAGS)"

# The unit and flow tests of the static aarch64 build under QEMU's user mode
# (qemu-aarch64-static), then every end-to-end script with the aarch64 savedit
# under QEMU in tmux, with make_demo_saves and, to compare the saves, savedit
# from the native build in $(BUILD).
test-aarch64:
	@tools/check_prerequisites.sh test-aarch64
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target savedit make_demo_saves
	$(AARCH64_CMAKE) $(LINUX_STATIC_FLAGS) -DSAVEDIT_TESTS=ON -DSAVEDIT_WERROR=ON \
		-DSAVEDIT_NATIVE_BUILD_DIR=$(abspath $(BUILD))
	cmake --build $(LINUX_AARCH64_BUILD) -j $(JOBS)
	ctest --test-dir $(LINUX_AARCH64_BUILD) --output-on-failure -j $(JOBS)

clean: clean-linux-static
clean-linux-static:
	rm -rf $(LINUX_X86_64_BUILD) $(LINUX_AARCH64_BUILD)

# The browser edition: the static site in $(WEB_BUILD)/site/, built with
# Emscripten. Its links run Emscripten's JS tools, which need Debian's node
# modules (a node from elsewhere does not look in /usr/share/nodejs).
WEB_ENV = NODE_PATH=/usr/share/nodejs
web:
	@tools/check_prerequisites.sh web
	$(WEB_ENV) emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=MinSizeRel \
		-DSAVEDIT_TESTS=OFF -DSAVEDIT_WERROR=ON
	$(WEB_ENV) cmake --build $(WEB_BUILD) -j $(JOBS)

# The site on http://127.0.0.1:8000/, for this machine only.
serve-web: web
	node tools/serve_site.mjs $(WEB_BUILD)/site 8000

# The page's tests in headless Chromium and Firefox, with puppeteer-core as
# tests/web/package-lock.json pins it; the saves they make are compared with
# those of the native savedit in $(BUILD) on the same keys.
test-web: web
	@tools/check_prerequisites.sh test-web
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target savedit make_demo_saves
	cd tests/web && npm ci --no-audit --no-fund
	tests/web/run_tests.sh $(WEB_BUILD)/site $(BUILD)

# The page's figures in headless Chromium: sizes, the first screen, a key to
# its cells, idle wake-ups, a map save through a folder handle.
bench-web: web
	@tools/check_prerequisites.sh test-web
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target make_demo_saves
	cd tests/web && npm ci --no-audit --no-fund
	SAVEDIT_SITE=$(abspath $(WEB_BUILD))/site SAVEDIT_DEMO=$(abspath $(BUILD))/make_demo_saves \
		node bench/web_bench.mjs

# Each fuzz target for a short fixed time from a fixed seed, from its kept
# corpus in fuzz/corpus (clang only; a source archive leaves the corpus out,
# and the targets start from nothing). New inputs go to $(FUZZ_BUILD)/corpus,
# findings to $(FUZZ_BUILD)/. The whole program's scripts may be long from the
# start: depth needs keys, and fuzz/whole_program.dict gives it the keys, the
# characters' names and the walks into each editor as tokens.
FUZZ_SECONDS ?= 30
FUZZ_BUILD ?= build-fuzz
.PHONY: fuzz-build fuzz-coverage
fuzz-build:
	@tools/check_prerequisites.sh fuzz
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DSAVEDIT_FUZZ=ON -DSAVEDIT_TESTS=OFF -DSAVEDIT_WERROR=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target key_reader_fuzz whole_program_fuzz

fuzz: fuzz-build
	mkdir -p $(FUZZ_BUILD)/corpus/key_reader $(FUZZ_BUILD)/corpus/whole_program
	$(FUZZ_BUILD)/fuzz/key_reader_fuzz -seed=1 -max_total_time=$(FUZZ_SECONDS) \
		-artifact_prefix=$(FUZZ_BUILD)/key_reader- -print_final_stats=1 \
		$(FUZZ_BUILD)/corpus/key_reader $(wildcard fuzz/corpus/key_reader)
	$(FUZZ_BUILD)/fuzz/whole_program_fuzz -seed=1 -max_total_time=$(FUZZ_SECONDS) -timeout=10 \
		-max_len=512 -len_control=0 -dict=fuzz/whole_program.dict \
		-artifact_prefix=$(FUZZ_BUILD)/whole_program- -print_final_stats=1 \
		$(FUZZ_BUILD)/corpus/whole_program $(wildcard fuzz/corpus/whole_program)

# How much of the program each target's kept corpus reaches, file by file,
# with the lines it never reaches: the fuzz build with clang's source-based
# coverage besides, in $(FUZZ_BUILD)-coverage (needs llvm-cov and llvm-profdata).
fuzz-coverage: fuzz-build
	cmake -S . -B $(FUZZ_BUILD)-coverage -DCMAKE_CXX_COMPILER=clang++ \
		-DCMAKE_BUILD_TYPE=RelWithDebInfo -DSAVEDIT_FUZZ=ON -DSAVEDIT_TESTS=OFF -DSAVEDIT_WERROR=ON \
		"-DCMAKE_CXX_FLAGS=-fprofile-instr-generate -fcoverage-mapping" \
		-DCMAKE_EXE_LINKER_FLAGS=-fprofile-instr-generate
	cmake --build $(FUZZ_BUILD)-coverage -j $(JOBS) --target key_reader_fuzz whole_program_fuzz
	fuzz/coverage_report.sh $(FUZZ_BUILD)-coverage $(FUZZ_BUILD)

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
	$(MAKE) build BUILD=$(BENCH_BUILD) \
		CMAKE_FLAGS="-DCMAKE_BUILD_TYPE=Release -DSAVEDIT_BENCHMARKS=ON -DSAVEDIT_TESTS=OFF"
	bench/run_benchmarks.sh $(BENCH_BUILD)

# The same, and beside it savedit.exe's figures under Wine in tmux: cells sent
# per key, start-up, processor time while idle, and the size of the program.
bench-windows:
	@tools/check_prerequisites.sh bench-windows
	$(MAKE) build BUILD=$(BENCH_BUILD) \
		CMAKE_FLAGS="-DCMAKE_BUILD_TYPE=Release -DSAVEDIT_BENCHMARKS=ON -DSAVEDIT_TESTS=OFF"
	$(MAKE) windows WINDOWS_BUILD=$(BENCH_WINDOWS_BUILD) \
		CMAKE_FLAGS="-DCMAKE_BUILD_TYPE=Release -DSAVEDIT_TESTS=OFF"
	tests/e2e/with_wine.sh $(BENCH_WINDOWS_BUILD)/wine-prefix \
		bench/run_benchmarks.sh $(BENCH_BUILD) $(BENCH_WINDOWS_BUILD)

clean:
	rm -rf build build-sanitize build-bench build-fuzz build-windows build-bench-windows build-web
