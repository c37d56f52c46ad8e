# The two commands of the Quick start. Both install what is missing first.
PRESET ?= default
BUILD  := build/$(PRESET)

.PHONY: all setup build test run bench clean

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

bench: build
	@$(BUILD)/bench/orvanel_bench

clean:
	rm -rf build
