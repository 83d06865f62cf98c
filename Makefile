# The whole set-up: `make run` and `make test`. Each installs what is missing, builds and does
# its job.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: run test build deps clean

run: build
	@bash scripts/run-sample.sh $(BUILD)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

deps:
	@bash scripts/install-deps.sh

clean:
	rm -rf $(BUILD)
