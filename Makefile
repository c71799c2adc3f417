# Tarvik: set-up, build, run and test.
BUILD_DIR ?= build
BUILD_TYPE ?= Release
JOBS ?= $(shell nproc)
# The folder make was called from (also under make -C), where `make run` starts the program.
CALLER_DIR := $(or $(PWD),$(CURDIR))
ARGS ?=

.PHONY: all deps configure build run test bench clean

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@if [ ! -f "$(BUILD_DIR)/build.ninja" ]; then \
	  cmake -S . -B "$(BUILD_DIR)" -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DORVANE_TEST_SANITIZE=ON; \
	fi

build: configure
	@cmake --build "$(BUILD_DIR)" -j $(JOBS)

run: build
	@cd "$(CALLER_DIR)" && "$(abspath $(BUILD_DIR))/bin/tarvik" $(ARGS)

test: build
	@cd "$(BUILD_DIR)" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

bench: build
	@for b in "$(BUILD_DIR)"/bench/tarvik_bench_*; do \
	  [ -f "$$b" ] && [ -x "$$b" ] || continue; echo "== $$(basename $$b)"; QT_QPA_PLATFORM=offscreen "$$b" || exit 1; \
	done

clean:
	@rm -rf "$(BUILD_DIR)"
