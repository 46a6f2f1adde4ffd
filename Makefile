# make demo: build and play the demo game in a window.
# make test: build and run every test.
# make sanitize: the same tests in an AddressSanitizer + UndefinedBehaviorSanitizer build.
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
ifeq ($(CI),true)
CMAKE_FLAGS += -DMOLVEN_WERROR=ON
endif

.PHONY: all setup build demo test sanitize clean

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

clean:
	rm -rf build build-asan
