# The two commands of the Quick start. Both install what is missing first.
PRESET ?= default
BUILD  := build/$(PRESET)

.PHONY: all setup build test test-asan fuzz run bench clean

all: build

setup:
	@bash scripts/setup.sh

build: setup
	@test -f $(BUILD)/build.ninja || cmake --preset $(PRESET)
	@cmake --build --preset $(PRESET)

test: build
	@ctest --preset $(PRESET)

run: build
	@$(BUILD)/cli/sgtin96 --help

# The whole suite again with AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan:
	@$(MAKE) --no-print-directory test PRESET=asan

# Each libFuzzer target for FUZZ_SECONDS over its seed corpus.
FUZZ_SECONDS ?= 60
fuzz: setup
	@bash scripts/fuzz.sh $(FUZZ_SECONDS)

bench: build
	@$(BUILD)/bench/orvanel_bench

clean:
	rm -rf build
