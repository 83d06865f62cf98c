# The whole set-up: `make run` and `make test`. Each installs what is missing, builds and does
# its job.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: run test bench build deps clean

run: build
	@bash scripts/run-sample.sh $(BUILD)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The scale benchmark: both scales and the growth series, one table of medians with every
# ratio and target (also written to $(BUILD)/bench/results.csv). Takes about half a minute.
bench: build
	QT_QPA_PLATFORM=offscreen $(BUILD)/bench/bench_editor --csv $(BUILD)/bench/results.csv

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

deps:
	@bash scripts/install-deps.sh

clean:
	rm -rf $(BUILD)
