# A thin layer over CMake: `make demo`, `make check` and `make test` are all a
# newcomer needs. Each first installs the Debian packages it lacks
# (tools/packages.sh).
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# How each build is told to run in parallel; `make test` empties it so that its
# builds, run side by side, share one pool of JOBS jobs.
BUILD_JOBS ?= -j $(JOBS)
CMAKE_FLAGS ?=
FUZZ_SECONDS ?= 60
# `make check TEST=regex` runs only the tests whose names match, as ctest -R does.
TEST ?=
export TEST

.PHONY: all build demo check test test-packages test-build test-release test-plain sanitize-build \
        test-sanitize fuzz-build fuzz deb test-deb bench clean

all: build

# Configures and builds the tree $(1) with the options $(2); the recipe line
# that uses it is marked with + so that make's job pool reaches the build.
tree = cmake -S . -B $(1) -DKV_WERROR=ON $(2) $(CMAKE_FLAGS) && cmake --build $(1) $(BUILD_JOBS)

build:
	tools/packages.sh build
	+$(call tree,build,)

# The two programs alone, in a tree of their own, then a demo installation
# under build-demo/demo with kvusers running on it.
demo:
	tools/packages.sh build
	+$(call tree,build-demo,-DKV_TESTS=OFF)
	@echo "make demo built the programs only (build-demo); make check builds and runs the tests in build"
	tools/demo.sh build-demo

test-packages:
	tools/packages.sh test

test-build: test-packages
	+$(call tree,build,-DKV_REQUIRE_TESTS=ON)

# The fast loop: rebuild the plain test tree and run its tests, or with
# TEST=regex only those whose names match.
check: test-build
	ctest --test-dir build --output-on-failure -j $(JOBS) $${TEST:+-R "$$TEST"}

# Every plain test, whatever TEST says.
test-plain: test-build
	ctest --test-dir build --output-on-failure -j $(JOBS)

# The programs as a Release build with GCC here and the fuzz build with Clang
# below, so a warning that only optimisation or the other compiler finds fails the run.
test-release: test-packages
	+$(call tree,build-release,-DCMAKE_BUILD_TYPE=Release -DKV_TESTS=OFF)

sanitize-build: test-packages
	+$(call tree,build-sanitize,-DKV_REQUIRE_TESTS=ON -DKV_SANITIZE=ON)

test-sanitize: sanitize-build
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir build-sanitize --output-on-failure -j $(JOBS)

fuzz-build: test-packages
	+$(call tree,build-fuzz,-DCMAKE_CXX_COMPILER=clang++ -DKV_FUZZ=ON -DKV_TESTS=OFF)

# Each libFuzzer target for FUZZ_SECONDS, all at once, from its seed corpus in tests/fuzz/corpus.
fuzz: fuzz-build
	tests/fuzz/run.sh build-fuzz $(FUZZ_SECONDS)

# The Debian package of the Release build, in build-release.
deb:
	tools/packages.sh package
	+$(call tree,build-release,-DCMAKE_BUILD_TYPE=Release -DKV_TESTS=OFF)
	cd build-release && cpack -G DEB

# Builds the package, checks it with lintian, installs it, runs it and removes it.
test-deb: deb test-packages
	tests/package/deb_test.sh build-release

# The full gate, as CI runs it: the Release build and its package, the plain
# and the sanitized builds and suites, the fuzz build and fuzzing, each a step
# of its own. Steps run side by side as soon as the build they need is there,
# the builds sharing JOBS jobs. Each step's output goes to build-logs/<step>.log;
# one line per step says how long it took and how it ended, and a step that
# fails fails the run once every other step has ended.
LOGS := build-logs
STEPS := release-build package plain-build plain-tests sanitized-build sanitized-tests fuzz-build fuzzing
.PHONY: $(addprefix step-,$(STEPS))
test: test-packages
	@rm -rf $(LOGS) && mkdir -p $(LOGS) && touch $(LOGS)/steps
	@start=$$(date +%s); \
	$(MAKE) --no-print-directory -k -j $(JOBS) BUILD_JOBS= $(addprefix step-,$(STEPS)); status=$$?; \
	echo "make test: the steps, side by side, in $$(($$(date +%s) - start)) s:"; sed 's/^/  /' $(LOGS)/steps; \
	passed=$$(grep -c ': ok in' $(LOGS)/steps); \
	echo "steps: $$passed passed, $$(($(words $(STEPS)) - passed)) failed"; \
	exit $$status

# step-NAME runs `make TARGET` as the step NAME.
step = tools/step.sh $(1) $(LOGS)/$(1).log $(LOGS)/steps $(MAKE) --no-print-directory $(2)
step-release-build:
	+@$(call step,release-build,test-release)
step-package: step-release-build
	+@$(call step,package,test-deb)
step-plain-build:
	+@$(call step,plain-build,test-build)
step-plain-tests: step-plain-build
	+@$(call step,plain-tests,test-plain)
step-sanitized-build:
	+@$(call step,sanitized-build,sanitize-build)
step-sanitized-tests: step-sanitized-build
	+@$(call step,sanitized-tests,test-sanitize)
step-fuzz-build:
	+@$(call step,fuzz-build,fuzz-build)
step-fuzzing: step-fuzz-build
	+@$(call step,fuzzing,fuzz)

# Cost figures, printed and never judged: CPU while waiting, system calls,
# bytes sent to the terminal, start-up time.
bench: test-build
	bench/run.sh build

clean:
	rm -rf build build-demo build-release build-sanitize build-fuzz $(LOGS)
