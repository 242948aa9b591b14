# Halvo: `make run` builds and shows the demonstration, `make test` builds and runs every test,
# `make install PREFIX=P` installs it (`make uninstall PREFIX=P` takes it away again), `make deb`
# builds its Debian packages, `make lint` checks the sources' layout and runs clang-tidy over them.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
RELEASE_BUILD ?= build-release
DEB_BUILD ?= build-deb
DEB_DIR ?= .
PREFIX ?= /usr/local
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
ARGS ?=
# The files of the sources, NUL-separated: those git tracks or would (not the ignored build
# folders); outside a git checkout, everything but the build folders.
SOURCE_FILES ?= { git ls-files -z -co --exclude-standard 2>/dev/null || \
  find . \( -name '.git' -o -path './build*' -o -name node_modules \) -prune -o ! -type d -print0; }

FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TEST_SECONDS ?= 8
WEB ?= build-web
WEB_BUILD ?= build-emscripten
WEB_PORT ?= 8000

# A build folder that `make run` or `make install` starts holds only the programs (no GoogleTest
# needed); one that `make test` made keeps its tests.
PROGRAMS_ONLY = $(if $(wildcard $(BUILD)/CMakeCache.txt),,-DHALVO_TESTS=OFF -DHALVO_BENCH=OFF)

.PHONY: run programs build test sanitize install uninstall deb bench gallery clean
.PHONY: deps deps-run deps-package deps-web
.PHONY: web web-serve web-test fuzz fuzz-build lint

run: programs
	./$(BUILD)/halvo $(ARGS)

programs: deps-run
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DHALVO_WERROR=ON $(PROGRAMS_ONLY)
	cmake --build $(BUILD) -j $(JOBS)

build: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DHALVO_WERROR=ON -DHALVO_TESTS=ON -DHALVO_BENCH=ON
	cmake --build $(BUILD) -j $(JOBS)

test: build sanitize fuzz-build
	ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure
	# The sanitizer build runs every unit test; the end-to-end scripts drive the plain build's
	# binaries through X and tmux, whose libraries the leak checker cannot vouch for.
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(SANITIZE_BUILD) -j $(JOBS) --output-on-failure -LE script
	# Each fuzz target briefly, from the committed seeds and a fixed mutation seed, so that a
	# regression is caught and nothing else fails by chance.
	FUZZ_SEED=1 bash tests/fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_TEST_SECONDS) $(JOBS)
	$(MAKE) --no-print-directory web-test
	# The sources' layout and clang-tidy's checks, with the flags the builds above gave each file.
	JOBS=$(JOBS) bash scripts/lint.sh $(BUILD) $(FUZZ_BUILD)

# The libFuzzer targets (clang, with ASan + UBSan), in their own build folder.
fuzz-build: deps
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
	  -DHALVO_WERROR=ON -DHALVO_FUZZ=ON -DHALVO_TESTS=OFF -DHALVO_BENCH=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target halvo_fuzzers

# Every fuzz target for FUZZ_SECONDS (default 60) each.
fuzz: fuzz-build
	bash tests/fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(JOBS)

# The layout check and clang-tidy over every source file, with the flags of the plain build and
# of the fuzz build (the only one that compiles the fuzz targets); make test runs it too.
lint: build fuzz-build
	JOBS=$(JOBS) bash scripts/lint.sh $(BUILD) $(FUZZ_BUILD)

sanitize: deps
	cmake -S . -B $(SANITIZE_BUILD) $(CMAKE_FLAGS) -DHALVO_WERROR=ON -DHALVO_SANITIZE=ON -DHALVO_BENCH=OFF
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)

# PREFIX, DESTDIR and BUILD reach the shell as variables, never pasted into the command, so that
# a folder with spaces (or quotes, or a $) in its name is one word.
install uninstall: export HALVO_PREFIX = $(PREFIX)
install uninstall: export HALVO_BUILD = $(BUILD)

install: programs
	cmake --install "$$HALVO_BUILD" --prefix "$$HALVO_PREFIX"

# Removes what `make install PREFIX=P` put in P: the same installation, made in a folder of its
# own from the build folder that installed it, names the files; the folders they leave empty go
# too, up to P.
uninstall:
	@test -f "$$HALVO_BUILD/CMakeCache.txt" || { echo "make uninstall: $$HALVO_BUILD holds no \
	build; uninstalling needs the build that was installed (make install)" >&2; exit 1; }
	@set -e; stage=$$(realpath -m -- "$$HALVO_BUILD/uninstall"); \
	prefix=$$(realpath -m -- "$$HALVO_PREFIX"); \
	rm -rf -- "$$stage"; \
	DESTDIR="$$stage" cmake --install "$$HALVO_BUILD" --prefix "$$prefix" >/dev/null; \
	files=$$(cd "$$stage$$prefix" && find . ! -type d | sed 's|^\./||' | sort); \
	rm -rf -- "$$stage"; \
	root=$${DESTDIR:-}$$prefix; \
	if [ -d "$$root" ]; then \
	  cd "$$root"; \
	  for file in $$files; do rm -f -- "$$file"; echo "Removed $$root/$$file"; done; \
	  for file in $$files; do rmdir -p --ignore-fail-on-non-empty -- "$${file%/*}" 2>/dev/null || :; done; \
	fi

# The Debian packages, built by dpkg-buildpackage as Debian builds them, from a copy of the
# sources in DEB_BUILD (its products and debhelper's files stay out of the tree); the halvo and
# halvo-capture .debs land in DEB_DIR.
deb: deps-package
	rm -rf $(DEB_BUILD)/halvo $(DEB_BUILD)/halvo[_-]*
	mkdir -p $(DEB_BUILD)/halvo
	$(SOURCE_FILES) | tar --null --ignore-failed-read -T - -cf - | tar -x -C $(DEB_BUILD)/halvo
	cd $(DEB_BUILD)/halvo && DEB_BUILD_OPTIONS="parallel=$(JOBS)" dpkg-buildpackage -us -uc
	[ $(abspath $(DEB_DIR)) = $(abspath $(DEB_BUILD)) ] || \
	  cp $(DEB_BUILD)/halvo_*.deb $(DEB_BUILD)/halvo-capture_*.deb $(DEB_DIR)/

bench: deps
	cmake -S . -B $(RELEASE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALVO_TESTS=OFF -DHALVO_BENCH=ON
	cmake --build $(RELEASE_BUILD) -j $(JOBS) --target halvo_bench
	./$(RELEASE_BUILD)/halvo_bench
	@echo "Note: the '***WARNING*** Library was built as DEBUG' line above is about Debian's Google"
	@echo "Benchmark library, which is compiled without NDEBUG; the code measured is Halvo's own,"
	@echo "built as Release, and the timing loop is compiled into it, so the figures are not affected."

gallery: build
	bash tools/gallery.sh $(BUILD) docs/gallery

# The browser build: emscripten offline, with its library cache in the build tree.
web web-test: export NODE_PATH = /usr/share/nodejs
web web-test: export EM_CACHE = $(CURDIR)/$(WEB_BUILD)/cache
web web-test: export EM_FROZEN_CACHE =
web: deps-web
	emcmake cmake -S host/web -B $(WEB_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALVO_WEB_OUTPUT=$(CURDIR)/$(WEB)
	cmake --build $(WEB_BUILD) -j $(JOBS)

web-serve: web
	@echo "Halvo in a browser: http://127.0.0.1:$(WEB_PORT)/ (Ctrl+C stops the server)"
	cd $(WEB) && python3 -m http.server $(WEB_PORT) --bind 127.0.0.1

web-test: build web
	bash tests/web/run.sh $(WEB) $(BUILD)

deps:
	@bash scripts/deps.sh test

deps-run:
	@bash scripts/deps.sh run

deps-package:
	@bash scripts/deps.sh package

deps-web:
	@bash scripts/deps.sh web

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(RELEASE_BUILD) $(DEB_BUILD) $(WEB) $(WEB_BUILD) $(FUZZ_BUILD)
