# The two set-up commands: `make run` builds and starts the program, `make test` builds and runs
# every test. Both first make sure the Debian packages the build needs are installed.

BUILD ?= build
JOBS ?= $(shell nproc)
# The release files' dates are the last commit's, as Debian's reproducible builds set them, so that
# a rebuild of one commit gives the same bytes: the zip's file times and the signatures' time.
SOURCE_DATE_EPOCH ?= $(shell git log -1 --format=%ct 2>/dev/null)
export SOURCE_DATE_EPOCH
# The checked builds that `make test` adds: the unit and widget tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the fuzz harnesses (clang). `make fuzz` runs each harness for
# FUZZ_SECONDS.
SANITIZE_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 600
SANITIZE_TESTS := smoothing platform app faults
FUZZERS := decoder reader
# Any report fails the run; tests/lsan.supp holds only Qt's and the system's own leaks.
SANITIZE_ENV := ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 \
                UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
                LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0

# The Debian release (VERSION_ID in /etc/os-release) picks the few package names that differ
# between releases: those marked $(...) in the lists below. Debian 12 and 13 are supported.
DEBIAN_RELEASE := $(shell . /etc/os-release 2>/dev/null && echo "$$VERSION_ID")
# The fuzz build's clang: each release's own.
CLANG_MAJOR.12 := 14
CLANG_MAJOR.13 := 19
CLANG_MAJOR ?= $(CLANG_MAJOR.$(DEBIAN_RELEASE))

# Each package is named once. A compiler and CMake, which every build needs.
TOOLCHAIN_PACKAGES := g++ cmake make
# The program's own build dependencies: all a packager's `cmake -DBUILD_TESTING=OFF` build needs.
BUILD_DEPENDS := $(TOOLCHAIN_PACKAGES) pkg-config qt6-base-dev libxcb1-dev
# What both builds' tests on a private X server with openbox need (the Windows build's Linux side
# is such a test harness too), and ImageMagick, which both builds' icons are made with.
SESSION_TEST_PACKAGES := ninja-build libgtest-dev libx11-dev xvfb xauth openbox xdotool x11-utils \
                         fontconfig imagemagick
# Everything else is for the tests, the checked builds and the package checks.
PACKAGES := $(BUILD_DEPENDS) $(SESSION_TEST_PACKAGES) libgmock-dev libbenchmark-dev \
            libgl-dev libxtst-dev fonts-dejavu-core fluxbox icewm twm \
            dbus-daemon at-spi2-core python3-pyatspi qt6-wayland weston xwayland \
            dpkg-dev file desktop-file-utils appstream lintian devscripts \
            clang-$(CLANG_MAJOR) libclang-rt-$(CLANG_MAJOR)-dev clang-format
# `make bench` adds the comparison row's OpenCV.
BENCH_PACKAGES := libopencv-core-dev libopencv-imgproc-dev

.PHONY: all deps build-depends configure build run test format format-check fuzz bench package \
        reproducible clean

# The Windows build, cross-compiled with MinGW-w64 (the -posix thread model: the -win32 one has no
# std::thread) and tested under Wine: `make windows`, and `make test`'s Windows stage. Its packages
# are installed the way `make deps` installs the rest.
WINDOWS_BUILD ?= build-windows
# The Linux side (pack_picture and the end-to-end harness) is built with the host's compiler.
WINDOWS_PACKAGES := $(TOOLCHAIN_PACKAGES) $(SESSION_TEST_PACKAGES) g++-mingw-w64-x86-64-posix \
                    binutils-mingw-w64-x86-64 wine wine64 fonts-wine nsis zip \
                    osslsigncode openssl googletest

.PHONY: windows-deps windows

all: build

deps:
	@if [ -z "$(CLANG_MAJOR)" ]; then \
	  echo "This is not Debian 12 or 13 (/etc/os-release says VERSION_ID=$(DEBIAN_RELEASE));"; \
	  echo "name the clang to use for the fuzz build, e.g. make CLANG_MAJOR=19 $(MAKECMDGOALS)"; \
	  exit 1; \
	fi
	@missing=$$(for p in $(PACKAGES); do \
	    dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || echo $$p; \
	  done); \
	missing=$$(echo $$missing); \
	if [ -n "$$missing" ]; then \
	  install="apt-get install -y --no-install-recommends $$missing"; \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "Installing: $$missing"; \
	    apt-get update && DEBIAN_FRONTEND=noninteractive $$install; \
	  else \
	    echo "Missing Debian packages. Install them with:"; \
	    if command -v sudo >/dev/null; then \
	      echo "  sudo apt-get update && sudo $$install"; \
	    else \
	      echo "  su -c 'apt-get update && $$install'"; \
	    fi; \
	    exit 1; \
	  fi; \
	fi

windows-deps:
	@$(MAKE) --no-print-directory deps PACKAGES="$(WINDOWS_PACKAGES)"

$(WINDOWS_BUILD)/build.ninja: | windows-deps
	cmake -S . -B $(WINDOWS_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release $(WERROR_FLAGS) \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake

# The program's .exe, its installer and the portable zip, in $(WINDOWS_BUILD). Given
# SIGN_CERTIFICATE and SIGN_KEY (PEM files), the .exe, the uninstaller and the installer are signed;
# SIGN_CERTIFICATE= SIGN_KEY= turns signing off again.
SIGN_FLAGS = $(if $(filter command line,$(origin SIGN_CERTIFICATE) $(origin SIGN_KEY)), \
  -DSMOOTHING_SIGN_CERTIFICATE="$(abspath $(SIGN_CERTIFICATE))" \
  -DSMOOTHING_SIGN_KEY="$(abspath $(SIGN_KEY))")
windows: windows-deps $(WINDOWS_BUILD)/build.ninja
	$(if $(SIGN_FLAGS),cmake $(WINDOWS_BUILD) $(SIGN_FLAGS) >/dev/null)
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)

build-depends:
	@echo $(BUILD_DEPENDS)

# Warnings are errors with the compilers the project is built and tested with, and with any compiler
# given WERROR=1 (as CI and tools/fresh-machine.sh do): a compiler it has not met may warn where
# these do not, and that must not stop a user's build.
WERROR_COMPILERS := GNU-12 GNU-14 Clang-14 Clang-19
WERROR ?=
WERROR_FLAGS = -DSMOOTHING_WERROR=$(if $(filter 1,$(WERROR)),ON,OFF) \
               -DSMOOTHING_WERROR_COMPILERS="$(WERROR_COMPILERS)"

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release $(WERROR_FLAGS)

configure: deps $(BUILD)/build.ninja

$(SANITIZE_BUILD)/build.ninja: | deps
	cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
	  -DSMOOTHING_SANITIZE=ON $(WERROR_FLAGS)

$(FUZZ_BUILD)/build.ninja: | deps
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_COMPILER=clang++-$(CLANG_MAJOR) -DSMOOTHING_FUZZ=ON $(WERROR_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@tools/run-program.sh $(BUILD)

# Each stage says what it is; tools/heartbeat.sh names what runs whenever a stage is quiet.
STAGE = tools/heartbeat.sh
# Every C++ file we wrote, in the style of .clang-format. Each clang-format major lays out a few
# places its own way, so one is the reference: Debian 12's. With another, the check is skipped
# and `make format` refuses, rather than move code back and forth between releases.
FORMATTED := $(shell find src tests bench packaging tools -name '*.cpp' -o -name '*.h')
CLANG_FORMAT_REFERENCE := 14
# Prints nothing where clang-format is the reference major, else why the format is not checked.
clang_format_other = major=$$(clang-format --version | sed -n 's/.*version \([0-9]*\)\..*/\1/p'); \
  [ "$$major" = $(CLANG_FORMAT_REFERENCE) ] || \
  echo "clang-format $$major is not the reference major $(CLANG_FORMAT_REFERENCE), so $1"

format_check = other=$$($(call clang_format_other,the format check is skipped)); \
  if [ -n "$$other" ]; then echo "$$other"; else clang-format --dry-run --Werror $(FORMATTED); fi

format: deps
	@other=$$($(call clang_format_other,make format would lay out code its own way)); \
	if [ -n "$$other" ]; then echo "$$other" >&2; exit 1; fi
	clang-format -i $(FORMATTED)

format-check: deps
	@$(format_check)

test: build $(SANITIZE_BUILD)/build.ninja $(FUZZ_BUILD)/build.ninja windows-deps \
      $(WINDOWS_BUILD)/build.ninja
	@echo "== make test 0/5: the format check (make format mends what it finds)"
	@$(format_check)
	@echo "== make test 1/5: the main build's tests (unit, widget, end-to-end, package)"
	$(STAGE) "main build tests" ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	@echo "== make test 2/5: the Windows build (cross-compiled; its tests and end-to-end tests under Wine)"
	$(STAGE) "Windows build" cmake --build $(WINDOWS_BUILD) -j $(JOBS)
	$(STAGE) "Windows build tests" ctest --test-dir $(WINDOWS_BUILD) --output-on-failure -j $(JOBS)
	@echo "== make test 3/5: the sanitizer build (AddressSanitizer, UndefinedBehaviorSanitizer)"
	$(STAGE) "sanitizer build" cmake --build $(SANITIZE_BUILD) -j $(JOBS) \
	  --target $(SANITIZE_TESTS:%=tests/%/all)
	for t in $(SANITIZE_TESTS); do \
	  $(SANITIZE_ENV) $(STAGE) "sanitizer tests: $$t" \
	    ctest --test-dir $(SANITIZE_BUILD)/tests/$$t --output-on-failure -j $(JOBS) || exit 1; \
	done
	@echo "== make test 4/5: the fuzz build (corpus replay, then short fuzz runs)"
	$(STAGE) "fuzz build" cmake --build $(FUZZ_BUILD) -j $(JOBS) --target tests/fuzz/all
	$(STAGE) "fuzz replay and short runs" \
	  ctest --test-dir $(FUZZ_BUILD)/tests/fuzz --output-on-failure -j $(JOBS)
	@echo "== make test 5/5: the release files built again elsewhere, the same bytes"
	$(STAGE) "reproducibility" tools/check-reproducible.sh $(BUILD) $(WINDOWS_BUILD)

# smoothing.exe, the installer, the portable zip and the .deb built again from a copy of the
# sources in another folder, with another umask and time zone, and compared byte for byte.
reproducible: build windows
	tools/check-reproducible.sh $(BUILD) $(WINDOWS_BUILD)

fuzz: $(FUZZ_BUILD)/build.ninja
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target tests/fuzz/all
	pids=; for f in $(FUZZERS); do \
	  tests/fuzz/fuzz.sh run $(FUZZ_BUILD)/tests/fuzz/$${f}_fuzzer $$f $(FUZZ_SECONDS) \
	    $(FUZZ_BUILD)/tests/fuzz/$$f > $(FUZZ_BUILD)/tests/fuzz/$$f.log 2>&1 & pids="$$pids $$!"; \
	done; \
	status=0; for p in $$pids; do wait $$p || status=1; done; \
	for f in $(FUZZERS); do echo "== $$f"; grep -E '^(Done|stat::|==.*ERROR|SUMMARY)' $(FUZZ_BUILD)/tests/fuzz/$$f.log; done; \
	exit $$status

# The packages go to deps, which build runs first; cmake is asked again, as a build configured
# before they were installed found no OpenCV.
bench: PACKAGES += $(BENCH_PACKAGES)
bench: build windows
	cmake $(BUILD) >/dev/null && cmake --build $(BUILD) -j $(JOBS)
	$(BUILD)/bench/smoothing_bench
	$(BUILD)/bench/gui/gui_bench
	cmake/wine-run.sh $(WINDOWS_BUILD)/wine $(WINDOWS_BUILD)/bench/win32/gdi_bench.exe
	$(WINDOWS_BUILD)/host/bench/win32/wine_bench

# The Debian package, written into $(BUILD) as smoothing_<version>_<arch>.deb. cpack gives the files
# it writes itself the umask's modes: 022, so that any builder's package is the same.
package: build
	umask 022 && cmake --build $(BUILD) --target package

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD) $(WINDOWS_BUILD)
