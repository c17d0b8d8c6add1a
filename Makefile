# make run: install what is missing, build, start Ulvaro from the current folder.
# make test: install what is missing, build, run every test.
# make package: the Debian package build/ulvaro_<version>_amd64.deb.
# make test-asan: the same tests built with AddressSanitizer and UndefinedBehaviorSanitizer.
# make format / make format-check: apply / check .clang-format.
# make lint: clang-tidy (.clang-tidy) over the program's sources.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all deps configure build run test test-asan package bench fuzz format format-check lint clean \
        shrink-tool test262-engine real-program compare-minifiers

all: build

deps:
	@scripts/install-deps

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

configure: $(BUILD)/CMakeCache.txt

build: deps configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@if [ -z "$${DISPLAY:-}" ] && [ -z "$${WAYLAND_DISPLAY:-}" ] && [ -z "$${QT_QPA_PLATFORM:-}" ]; then \
	    echo "No display found: start it under Xvfb with  xvfb-run -a $(BUILD)/ulvaro"; exit 1; fi
	$(BUILD)/ulvaro

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

package: build
	cd $(BUILD) && cpack -G DEB

bench: build
	cmake --build $(BUILD) -j $(JOBS) --target benchmarks

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)

# The core and window tests once more, built at -O1 with line tables only (enough for
# the reports' file and line) with AddressSanitizer and UndefinedBehaviorSanitizer in
# $(ASAN_BUILD); any report fails the test that caused it. Left out are the long tests
# the sanitizers add nothing to: the real libraries (they run ulvaro-shrink, which the
# core tests cover), the package (built without sanitizers), and the two kill tests,
# whose children are killed before they could report anything. .ci/run runs it after
# make test.
ASAN_BUILD ?= build-asan
ASAN_ENV = ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ASAN_SKIP = ^(corpus_real_libraries|PackageTest|CrashRestartTest|CompressWorkerCrashTest\..*)$$

test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DULVARO_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && $(ASAN_ENV) QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) -E '$(ASAN_SKIP)'

# Sources checked by format-check and lint: everything tracked except generated files.
FORMAT_SOURCES = $(shell git ls-files '*.cpp' '*.h')
LINT_DIRS ?= platform util engine filelist jobs app cli
LINT_SOURCES = $(shell git ls-files $(foreach d,$(LINT_DIRS),'$(d)/*.cpp'))
LINT_HEADERS = ^$(CURDIR)/($(shell echo $(LINT_DIRS) | tr ' ' '|'))/

format:
	clang-format -i $(FORMAT_SOURCES)

format-check:
	clang-format --dry-run --Werror $(FORMAT_SOURCES)

lint: configure
	run-clang-tidy -quiet -p $(BUILD) -j $(JOBS) -header-filter='$(LINT_HEADERS)' $(LINT_SOURCES)

# make fuzz [FUZZ_SECONDS=600]: every libFuzzer target of fuzz/ (one per fuzz/*.cpp) built
# with clang, AddressSanitizer and UndefinedBehaviorSanitizer in $(FUZZ_BUILD), each run for
# FUZZ_SECONDS seconds from the seeds in fuzz/seeds and the words of fuzz/javascript.dict;
# crashing inputs are written to $(FUZZ_BUILD)/fuzz/<name>/. Then the differential fuzzer
# (fuzz/differential.mjs) runs for FUZZ_SECONDS seconds with $(BUILD)/ulvaro-shrink: random
# and mutated programs are minified and run by node before and after; each difference is
# reduced and saved in $(FUZZ_BUILD)/fuzz/differential/diff-*/ (FUZZ_SEED=N repeats a run).
FUZZ_SECONDS ?= 600
FUZZ_BUILD ?= build-fuzz
FUZZ_DIFF_JOBS ?= 4

fuzz: shrink-tool
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	    -DULVARO_FUZZ=ON -DULVARO_GUI=OFF -DBUILD_TESTING=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers
	@set -u; for src in fuzz/*.cpp; do \
	    name=$$(basename "$$src" .cpp); out=$(FUZZ_BUILD)/fuzz/$$name; mkdir -p "$$out/corpus"; \
	    echo "== $$name ($(FUZZ_SECONDS) s)"; \
	    $(FUZZ_BUILD)/fuzz/fuzz-$$name -max_total_time=$(FUZZ_SECONDS) -max_len=4096 -timeout=10 \
	        -dict=fuzz/javascript.dict -artifact_prefix="$$out/" "$$out/corpus" fuzz/seeds || exit 1; \
	done
	@echo "== differential ($(FUZZ_SECONDS) s)"; mkdir -p $(FUZZ_BUILD)/fuzz/differential && \
	    JOBS=$(FUZZ_DIFF_JOBS) node fuzz/differential.mjs $(BUILD)/ulvaro-shrink $(FUZZ_BUILD)/fuzz/differential \
	        $(FUZZ_SECONDS) fuzz/seeds

# The command-line minifier alone, for the long runs below.
shrink-tool: deps configure
	cmake --build $(BUILD) -j $(JOBS) --target ulvaro-shrink

# make test262-engine [TEST262_MODES=both] [TEST262_FILTER=regex]: every test file of the
# conformance suite's test/language, test/built-ins and test/annexB that passes on node is
# minified with ulvaro-shrink and run again with its harness; counts passed, broken (fails
# after exit 0) and refused, and whether the syntax errors among the files are refused.
# The suite is unpacked into ~/.cache/ulvaro-test262; node's verdicts on the originals,
# and on each output by its hash, are cached there, so that a run stopped part-way or
# made again after a change of the engine runs only the outputs node has not seen (JOBS,
# at most 5, processes at a time). The report is $(TEST262_OUT)/report.md. About 50
# minutes on 5 processes of a loaded machine the first time, 15 minutes afterwards.
TEST262_OUT ?= $(BUILD)/test262-engine

test262-engine: shrink-tool
	@set -u; suite=$$(tests/conformance/unpack-test262.sh) || exit 1; \
	    node tests/conformance/test262-engine.mjs "$$suite" $(BUILD)/ulvaro-shrink $(TEST262_OUT)

# make real-program: eslint 9 with its dependencies and the TypeScript compiler
# (tests/realprogram/package-lock.json, installed into ~/.cache/ulvaro-real-program) are
# copied, every .js/.cjs/.mjs file of the copy (742) is minified in place with ulvaro-shrink,
# and eslint (lint, fix dry run, configuration, help), tsc (a check of eslint's sources as
# JavaScript, with their declarations), acorn and js-yaml do the same work with the original
# and the copy; the results must be the same byte for byte. About two and a half minutes;
# the report is $(REAL_PROGRAM_OUT)/report.txt.
REAL_PROGRAM_OUT ?= $(CURDIR)/$(BUILD)/real-program

real-program: shrink-tool
	tests/realprogram/run-real-program.sh $(BUILD)/ulvaro-shrink $(REAL_PROGRAM_OUT)

# make compare-minifiers: esbuild and terser (tests/minifiers/package-lock.json, installed
# into ~/.cache/ulvaro-minifiers) minify every UTF-8 library of the corpus, and
# ulvaro-shrink --check judges each output by its meaning; every refusal is printed with
# its first difference, then the accepted and refused outputs per minifier. About two
# minutes; refused outputs stay in $(COMPARE_OUT), written anew by each run.
COMPARE_OUT ?= $(CURDIR)/$(BUILD)/compare-minifiers

compare-minifiers: shrink-tool
	tests/minifiers/run-comparison.sh $(BUILD)/ulvaro-shrink $(COMPARE_OUT)
