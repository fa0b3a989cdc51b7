# The commands that do all set-up on a fresh Debian 12 machine:
#   make run   installs what is missing, builds, and opens the sample case
#   make test  installs what is missing, builds, and runs every test
#   make test-sanitize  the same under AddressSanitizer and UBSan
BUILD ?= build
JOBS ?= $(shell nproc)
SAMPLE ?= $(BUILD)/sample-case
CMAKE_GEN := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")

.PHONY: deps configure build run test test-sanitize bench clean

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

# Every test built with AddressSanitizer and UndefinedBehaviorSanitizer, in a
# build folder of its own. Leaks inside the system libraries are suppressed
# by cmake/lsan.supp for this run only.
SANITIZE_BUILD ?= build-asan
test-sanitize: deps
	cmake -S . -B $(SANITIZE_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMALVORA_SANITIZE=ON
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	@cd $(SANITIZE_BUILD) && \
	  ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/cmake/lsan.supp:print_suppressions=0 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS)

bench: build
	@bash scripts/run-benches $(BUILD)

clean:
	rm -rf $(BUILD)
