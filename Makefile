# The two commands that do all set-up on a fresh Debian 12 machine:
#   make run   installs what is missing, builds, and opens the sample case
#   make test  installs what is missing, builds, and runs every test
BUILD ?= build
JOBS ?= $(shell nproc)
SAMPLE ?= $(BUILD)/sample-case
CMAKE_GEN := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")

.PHONY: deps configure build run test bench clean

deps:
	@bash scripts/install-deps

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo

configure: deps $(BUILD)/CMakeCache.txt

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@bash scripts/run-program $(BUILD) $(SAMPLE)

# Tests that draw start an X server of their own (scripts/with-own-display).
test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

bench: build
	@bash scripts/run-benches $(BUILD)

clean:
	rm -rf $(BUILD)
