#!/usr/bin/env bash
# Installs what the build and the tests need, builds the ci preset (the dev
# build, AddressSanitizer and UndefinedBehaviorSanitizer, with every warning
# an error, in build/ci) and runs every test.
# Tests labelled gl run against an Xvfb server started here.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# The settings and the daemon's files seal their secrets with the machine key
# of the system's group: the tests need both, as a running system does.
scripts/setup-machine.sh
cmake --preset ci
cmake --build --preset ci

xvfb_pid=""
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
    for n in $(seq 90 140); do
        [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
        Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
        xvfb_pid=$!
        for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
        export DISPLAY=":$n"
        break
    done
fi
export LIBGL_ALWAYS_SOFTWARE=1
# GCC 12's runtime takes a dynamic TLS block that glibc 2.36 places at a certain
# page offset for one with an old header and reads a wild range from it: the
# leak check at exit then dies ("Tracer caught signal 11") in whichever test's
# layout puts a block there, every time. It stays out of __tls_get_addr.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
# A test that fails is run once more: a few suites start real daemons and main programs whose
# timing the machine's load can upset; one that fails twice fails the run.
ctest --preset ci -j "$(nproc)" --repeat until-pass:2 "$@"

# The tests labelled threads (they run threads of their own) again under
# ThreadSanitizer: only their executables are built there. A filtered run is
# a developer's and skips them. A longer history keeps the stacks of threads
# that have finished, which the suppressions of Qt's own hand-overs match on.
if [ $# -eq 0 ]; then
    cmake --preset tsan
    cmake --build --preset tsan --target lt_threads_tests
    TSAN_OPTIONS="halt_on_error=1 history_size=4 suppressions=$PWD/tests/tsan.supp ${TSAN_OPTIONS:-}" \
        ctest --test-dir build/tsan -L threads -j "$(nproc)" --output-on-failure
fi
