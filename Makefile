# Entry points. `make run` builds and starts the app; `make test` builds and runs the whole suite,
# normal and sanitizer builds. Both install missing Debian packages first.
JOBS ?= 2
FUZZ_SECONDS ?= 30

.PHONY: deps run test test-dev test-asan test-package test-debian13 bench fuzz fuzz-text-view screenshots package clean

deps:
	@tools/install-deps.sh

build/dev/CMakeCache.txt: | deps
	cmake --preset dev

test-dev: deps
	cmake --preset dev
	cmake --build --preset dev -j$(JOBS)
	# Every QML file through the linter: any warning fails the run. The few that Qt 6.4's linter
	# cannot resolve are silenced where they occur, each with its reason beside it.
	cmake --build --preset dev --target all_qmllint
	ctest --preset dev -j$(JOBS)

test-asan: deps
	cmake --preset asan
	cmake --build --preset asan -j$(JOBS)
	ctest --preset asan -j$(JOBS)

# The .deb of this release installed with apt in a clean root of it, and the program driven there.
test-package: package
	tools/check-deb-in-clean-root.sh "$$(. /etc/os-release && echo $$VERSION_CODENAME)" build/dev/quillmere_*.deb

# The dev suite on Debian 13 (Qt 6.8), in a root of that release kept in /var/cache/quillmere, and
# its own .deb installed in a clean root of it (tools/test-on-debian.sh says how to enter the root).
test-debian13: deps
	tools/test-on-debian.sh test trixie

# All of the above; the roots of Debian 13 are made while this machine builds.
test: deps
	tools/run-suites.sh

run: deps
	cmake --preset dev
	cmake --build --preset dev -j$(JOBS) --target quillmere
	@if [ "$$(uname)" = Linux ] && [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ] && [ -z "$$QT_QPA_PLATFORM" ]; then \
		echo "make run: no display here (DISPLAY and WAYLAND_DISPLAY are unset)."; \
		echo "Start it under a virtual X server instead: xvfb-run -a ./build/dev/host/quillmere"; \
		echo "(xvfb-run comes with Debian's xvfb package: tools/install-deps.sh --screenshots installs it)."; \
		exit 1; \
	fi
	./build/dev/host/quillmere

bench: deps
	cmake --preset dev
	cmake --build --preset dev -j$(JOBS)
	tools/run-benchmarks.sh build/dev

fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz -j$(JOBS)
	tools/run-fuzzers.sh build/fuzz $(FUZZ_SECONDS)

# Random editing sequences given to the long-text view and to the toolkit's TextEdit for
# FUZZ_SECONDS, reporting one shortest replay per kind of divergence.
fuzz-text-view: deps
	cmake --preset dev
	cmake --build --preset dev -j$(JOBS) --target tst_document_view_oracle
	QT_QPA_PLATFORM=offscreen ORACLE_SECONDS=$(FUZZ_SECONDS) ORACLE_ALL=1 \
		build/dev/tests/ui/text/tst_document_view_oracle randomSequencesMatch

screenshots:
	tools/install-deps.sh --screenshots
	cmake --preset dev
	cmake --build --preset dev -j$(JOBS)
	tools/screenshots.sh build/dev

# A .deb of the installed layout (bin/quillmere, the App library, desktop entry, icon, metainfo).
package: deps
	cmake --preset dev
	cmake --build --preset dev -j$(JOBS)
	cd build/dev && cpack -G DEB
	@ls build/dev/*.deb

clean:
	rm -rf build
