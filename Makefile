# The two commands of the Quick start, and a few more. Each installs the
# Debian packages it needs first (scripts/setup.sh).
PRESET ?= default
BUILD  := build/$(PRESET)

.PHONY: all setup build test test-asan test-threads abi build-clang format check-format fuzz run package bench bench-schemes bench-epc bench-python docs clean

all: build

setup:
	@bash scripts/setup.sh all

build: setup
	@test -f $(BUILD)/build.ninja || cmake --preset $(PRESET)
	@cmake --build --preset $(PRESET)

# The package tests check the .deb that make package builds in build/package,
# so the default suite builds it first; the sanitizer suite has no such tests.
test: build
	@$(if $(filter default,$(PRESET)),$(MAKE) --no-print-directory package)
	@ctest --preset $(PRESET)

# Builds only the window, in build/run (configured every time, as the package
# below), and opens it; without a display it says so in one line.
run:
	@bash scripts/setup.sh run
	@cmake --preset run >/dev/null
	@cmake --build --preset run
	@if [ -z "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  echo "make run: no display to open the Orvanel window on (DISPLAY and WAYLAND_DISPLAY are both unset)" >&2; \
	  exit 1; \
	fi
	@build/run/ui/orvanel

# The Debian packages orvanel, liborvanel2 and liborvanel-dev (<name>_<version>_<arch>.deb),
# built hardened in build/package: the only place a package is built. Configured every time, so
# that a tree made before the preset last changed still gets all its settings.
package:
	@bash scripts/setup.sh package
	@cmake --preset package >/dev/null
	@cmake --build --preset package
	@ls build/package/*.deb

# The whole suite again with AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan:
	@$(MAKE) --no-print-directory test PRESET=asan

# The threads under ThreadSanitizer: the command line's tests that hand lines to several, and
# the library's threads sharing one GCP table.
test-threads: setup
	@test -f build/tsan/build.ninja || cmake --preset tsan
	@cmake --build --preset tsan
	@build/tsan/tests/cli/cli_tests --gtest_filter='Batches.*:*Threads*'
	@build/tsan/tests/library/library_tests --gtest_filter='Threads.*'

# liborvanel's ABI recorded anew in abi/liborvanel.abi, after a change that make test's
# Library.AbiIsTheOneRecorded reports; refused for a change that breaks it under the same SONAME.
abi: build
	@bash scripts/abi.sh record $(BUILD)/codec/liborvanel.so.2

# Everything built with clang too; warnings are errors in every preset.
build-clang: setup
	@test -f build/clang/build.ninja || cmake --preset clang
	@cmake --build --preset clang

# The C++ sources in the house style (.clang-format), and the check CI runs.
SOURCES = $(shell git ls-files '*.cpp' '*.hpp' '*.c' '*.h')
format:
	@bash scripts/setup.sh format
	@clang-format -i $(SOURCES)
check-format:
	@bash scripts/setup.sh format
	@clang-format --dry-run --Werror $(SOURCES)

# The libFuzzer targets, sharing FUZZ_SECONDS between them over their seed corpora.
FUZZ_SECONDS ?= 240
fuzz: setup
	@bash scripts/fuzz.sh $(FUZZ_SECONDS)

bench: build
	@$(BUILD)/bench/orvanel_bench
	@$(BUILD)/bench/orvanel_bench_window
	@$(BUILD)/bench/orvanel_bench_gcp
	@$(BUILD)/bench/orvanel_bench_library

# The EPC schemes' decode to a tag URI against epc-tds, per scheme, side by side in one run.
bench-schemes: setup
	@test -f $(BUILD)/build.ninja || cmake --preset $(PRESET)
	@cmake --build $(BUILD) --target tds_driver decode_schemes
	@NODE_PATH=build/oracle/node_modules node bench/schemes_vs_epc_tds.js \
	  $(BUILD)/tests/oracle/tds_driver $(BUILD)/bench/decode_schemes

# epc decode against epc-tds on a mixed stream, and against sgtin96 decode on 10 million
# SGTIN-96 lines, side by side in one run.
bench-epc: setup
	@test -f $(BUILD)/build.ninja || cmake --preset $(PRESET)
	@cmake --build $(BUILD) --target epc sgtin96 tds_driver
	@NODE_PATH=build/oracle/node_modules node --expose-gc bench/epc_vs.js $(BUILD)/cli/epc $(BUILD)/cli/sgtin96 \
	  $(BUILD)/tests/oracle/tds_driver

# The Python module's read and convert against a binding call that does no work, epc convert and
# epc-tds, side by side in one run.
bench-python: setup
	@test -f $(BUILD)/build.ninja || cmake --preset $(PRESET)
	@cmake --build $(BUILD) --target orvanel_python orvanel_yardstick epc
	@PYTHONPATH=$(BUILD)/python:$(BUILD)/bench /usr/bin/python3 bench/python_vs.py $(BUILD)/cli/epc \
	  build/oracle/node_modules

# The API reference from the public headers, in build/docs/html; any warning fails it.
docs:
	@bash scripts/setup.sh docs
	@mkdir -p build
	@doxygen docs/Doxyfile

clean:
	rm -rf build
