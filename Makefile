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

# make fuzz [FUZZ_SECONDS=600]: the engine's libFuzzer target built with clang,
# AddressSanitizer and UndefinedBehaviorSanitizer, run for FUZZ_SECONDS seconds from the
# seeds in fuzz/seeds and the words of fuzz/javascript.dict; crashing inputs are written to $(BUILD)/fuzz/.
FUZZ_SECONDS ?= 600
FUZZ_SOURCES = fuzz/ShrinkFuzz.cpp $(wildcard engine/*.cpp) platform/CString.cpp platform/CFile.cpp platform/Exceptions.cpp

fuzz:
	mkdir -p $(BUILD)/fuzz/corpus
	clang++ -std=c++20 -O1 -g -I. -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
	    $(FUZZ_SOURCES) -o $(BUILD)/fuzz/shrink-fuzz
	$(BUILD)/fuzz/shrink-fuzz -max_total_time=$(FUZZ_SECONDS) -max_len=4096 -timeout=10 \
	    -dict=fuzz/javascript.dict -artifact_prefix=$(BUILD)/fuzz/ $(BUILD)/fuzz/corpus fuzz/seeds
