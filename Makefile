# make demo: build and play the demo game in a window.
# make test: build and run every test.
# make sanitize: the same tests in an AddressSanitizer + UndefinedBehaviorSanitizer build.
# make clang: the whole tree built with clang, and its tests.
# make fuzz: each reader's fuzzer for FUZZ_TIME seconds (FUZZ_READERS: only these), with the
#   sanitizers, in a clang build of its own.
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
ifeq ($(CI),true)
CMAKE_FLAGS += -DMOLVEN_WERROR=ON
endif

FUZZ_TIME ?= 60
FUZZ_READERS ?=

.PHONY: all setup build demo test sanitize clang fuzz clean

all: build

setup:
	sh scripts/setup

build: setup
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	cmake --build build -j $(JOBS)

demo: build
	cmake --build build -j $(JOBS) --target demo_game
	cd build/demo && MOLVEN_GAME_DIR=$$PWD ../molven "" "" Window

test: build
	cd build && ctest --output-on-failure -j $(JOBS)

sanitize: setup
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DMOLVEN_SANITIZE=ON -DMOLVEN_BENCHMARKS=OFF $(CMAKE_FLAGS)
	cmake --build build-asan -j $(JOBS)
	cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 SDL_VIDEODRIVER=dummy ctest --output-on-failure -j $(JOBS)

clang: setup
	CC=clang CXX=clang++ cmake -S . -B build-clang -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	cmake --build build-clang -j $(JOBS)
	cd build-clang && ctest --output-on-failure -j $(JOBS)

# The tools that build the games' seeds run instrumented too; their leaks are no finding.
fuzz: setup
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMOLVEN_FUZZ=ON -DMOLVEN_BENCHMARKS=OFF $(CMAKE_FLAGS)
	ASAN_OPTIONS=detect_leaks=0 cmake --build build-fuzz -j $(JOBS) --target fuzzers fuzz_seeds
	FUZZ_JOBS=$(JOBS) sh tests/fuzz/run-fuzzers build-fuzz $(FUZZ_TIME) $(FUZZ_READERS)

clean:
	rm -rf build build-asan build-clang build-fuzz
