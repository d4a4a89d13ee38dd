# A thin layer over CMake: `make demo` and `make test` are all a newcomer needs.
# Each first installs the Debian packages it lacks (tools/packages.sh).
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all build demo test test-packages test-build test-release test-plain test-sanitize fuzz bench clean

all: build

build:
	tools/packages.sh build
	cmake -S . -B build -DKV_WERROR=ON $(CMAKE_FLAGS)
	cmake --build build -j $(JOBS)

# Builds, prepares a demo installation under build/demo and runs kvusers on it.
demo: build
	tools/demo.sh build

# Every test, once plainly and once under AddressSanitizer and UndefinedBehaviorSanitizer,
# then each fuzz target for FUZZ_SECONDS. The tests' packages are installed first,
# and a configure that cannot build the tests fails rather than skipping them.
test: test-release test-plain test-sanitize fuzz

test-packages:
	tools/packages.sh test

test-build: test-packages
	cmake -S . -B build -DKV_WERROR=ON -DKV_REQUIRE_TESTS=ON $(CMAKE_FLAGS)
	cmake --build build -j $(JOBS)

# The programs as a Release build with GCC here and the fuzz build with Clang
# below, so a warning that only optimisation or the other compiler finds fails the run.
test-release: test-packages
	cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DKV_TESTS=OFF -DKV_WERROR=ON $(CMAKE_FLAGS)
	cmake --build build-release -j $(JOBS)

test-plain: test-build
	ctest --test-dir build --output-on-failure -j $(JOBS)

test-sanitize: test-packages
	cmake -S . -B build-sanitize -DKV_WERROR=ON -DKV_REQUIRE_TESTS=ON -DKV_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build build-sanitize -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir build-sanitize --output-on-failure -j $(JOBS)

# Each libFuzzer target for FUZZ_SECONDS, from its seed corpus in tests/fuzz/corpus.
FUZZ_SECONDS ?= 60
fuzz: test-packages
	cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DKV_FUZZ=ON -DKV_TESTS=OFF -DKV_WERROR=ON $(CMAKE_FLAGS)
	cmake --build build-fuzz -j $(JOBS)
	tests/fuzz/run.sh build-fuzz $(FUZZ_SECONDS)

# Cost figures, printed and never judged: CPU while waiting, system calls,
# bytes sent to the terminal, start-up time.
bench: test-build
	bench/run.sh build

clean:
	rm -rf build build-release build-sanitize build-fuzz
