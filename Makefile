# make run: install what is missing, build, start Ulvaro from the current folder.
# make test: install what is missing, build, run every test.
# make package: the Debian package build/ulvaro_<version>_amd64.deb.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all deps configure build run test package bench fuzz clean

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
	rm -rf $(BUILD)

# make fuzz [FUZZ_SECONDS=600]: every libFuzzer target of fuzz/ (one per fuzz/*.cpp) built
# with clang, AddressSanitizer and UndefinedBehaviorSanitizer in $(FUZZ_BUILD), each run for
# FUZZ_SECONDS seconds from the seeds in fuzz/seeds and the words of fuzz/javascript.dict;
# crashing inputs are written to $(FUZZ_BUILD)/fuzz/<name>/.
FUZZ_SECONDS ?= 600
FUZZ_BUILD ?= build-fuzz

fuzz:
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	    -DULVARO_FUZZ=ON -DULVARO_GUI=OFF -DBUILD_TESTING=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers
	@set -u; for src in fuzz/*.cpp; do \
	    name=$$(basename "$$src" .cpp); out=$(FUZZ_BUILD)/fuzz/$$name; mkdir -p "$$out/corpus"; \
	    echo "== $$name ($(FUZZ_SECONDS) s)"; \
	    $(FUZZ_BUILD)/fuzz/fuzz-$$name -max_total_time=$(FUZZ_SECONDS) -max_len=4096 -timeout=10 \
	        -dict=fuzz/javascript.dict -artifact_prefix="$$out/" "$$out/corpus" fuzz/seeds || exit 1; \
	done
