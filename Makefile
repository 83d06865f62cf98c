# The whole set-up: `make run` and `make test`. Each installs what is missing, builds and does
# its job.
BUILD ?= build
JOBS ?= $(shell nproc)
SANITIZE_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 40
WINDOWS_BUILD ?= build-windows
WINDOWS_TESTS_BUILD ?= build-windows-tests
PREFIX ?= /usr/local

.PHONY: run test test-windows test-deb install deb bench bench-windows windows build deps clean

run: build
	@bash scripts/run-sample.sh $(BUILD)

# The tests of oskel_check's SARIF logs need their validator (scripts/install-sarif-validator.sh,
# from the npm registry, outside the repository). After the normal build and its tests,
# `make test` runs every test again under AddressSanitizer
# and UndefinedBehaviorSanitizer, then each fuzz target for FUZZ_SECONDS from its seed corpus,
# then the Debian package installed in a clean root (the stage `make test-deb` runs alone), then
# the Windows build under Wine (the stage `make test-windows` runs alone).
test: build
	@bash scripts/install-sarif-validator.sh
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DEDITOR_SANITIZE=ON \
		-DQSCINTILLA_SOURCE_DIR="$$(bash scripts/qscintilla-source.sh)"
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && ctest --output-on-failure -j $(JOBS)
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
		-DEDITOR_FUZZ=ON -DEDITOR_FUZZ_SECONDS=$(FUZZ_SECONDS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	cd $(FUZZ_BUILD) && ctest --output-on-failure -j $(JOBS)
	@for log in $(FUZZ_BUILD)/fuzz/runs/*.log; do \
		echo "$$(basename $$log .log): $$(grep -h '^Done' $$log)"; done
	@bash scripts/linux/install-deps.sh
	bash scripts/linux/test-deb.sh $(BUILD)
	JOBS=$(JOBS) bash scripts/windows/test-windows.sh $(WINDOWS_TESTS_BUILD) $(WINDOWS_BUILD) $(BUILD)

# The Debian package of `make deb`, checked by lintian and installed with apt in a clean Debian 12
# root (made once by debootstrap into ~/.cache/oskel-editor/), where the installed programs start
# on a folder of the sample data (scripts/linux/test-deb.sh); that install as root, or through sudo.
test-deb: build
	@bash scripts/linux/install-deps.sh
	bash scripts/linux/test-deb.sh $(BUILD)

# The Windows build under Wine alone: the test programs cross-built into WINDOWS_TESTS_BUILD, and
# the package of `make windows` started as a user starts it (scripts/windows/test-windows.sh).
# The Linux build is there to draw the road's pickers that the Windows ones are compared with.
test-windows: build
	JOBS=$(JOBS) bash scripts/windows/test-windows.sh $(WINDOWS_TESTS_BUILD) $(WINDOWS_BUILD) $(BUILD)

# The scale benchmark: both scales and the growth series, one table of medians with every
# ratio and target (also written to $(BUILD)/bench/results.csv); the window's rows offscreen and
# again on a private Xvfb with openbox on it, which the benchmark starts and ends itself.
# BENCH_CORES (say 6,7) pins the whole run, the X server included, to those cores. Takes about
# a minute and a half.
BENCH_CORES ?=
bench: build
	@bash scripts/linux/install-bench-deps.sh
	$(if $(BENCH_CORES),taskset -c $(BENCH_CORES)) $(BUILD)/bench/bench_editor \
		--csv $(BUILD)/bench/results.csv --xvfb --window-manager openbox

# The benchmark's start-up rows for the packed editor under Wine, beside the Linux build's on the
# same display (scripts/windows/bench-windows.sh); not part of `make test`.
bench-windows: build
	JOBS=$(JOBS) bash scripts/windows/bench-windows.sh $(BUILD) $(WINDOWS_BUILD)

# The editor cross-built for 64-bit Windows and packed as build-windows/oskel-editor-<version>-
# windows-x64.zip. Qt and QScintilla for Windows are built once into ~/.cache/oskel-editor/ (about
# half an hour on two cores) and taken from there afterwards.
windows:
	JOBS=$(JOBS) bash scripts/windows/package.sh $(WINDOWS_BUILD)

# Both programs, stripped, with the desktop entry, the icon and the manual pages, under PREFIX
# (DESTDIR, if set, is put before it, as for a staged install).
install: build
	cmake --install $(BUILD) --prefix $(PREFIX) --strip

# The Debian package: $(BUILD)/deb/oskel-editor_<version>_<arch>.deb, and its debug symbols in
# oskel-editor-dbgsym_<version>_<arch>.deb beside it (scripts/linux/deb.sh).
deb: build
	bash scripts/linux/deb.sh $(BUILD)

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DQSCINTILLA_SOURCE_DIR="$$(bash scripts/qscintilla-source.sh)"
	cmake --build $(BUILD) -j $(JOBS)

deps:
	@bash scripts/install-deps.sh

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD) $(WINDOWS_BUILD) $(WINDOWS_TESTS_BUILD)
