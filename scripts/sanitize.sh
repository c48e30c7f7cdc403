#!/usr/bin/env bash
# Builds everything with AddressSanitizer, UndefinedBehaviorSanitizer and
# LeakSanitizer into build-sanitize/ (or $TARNWICK_SANITIZE_BUILD_DIR) and runs
# every test there. Any finding ends the process with a failure, so it fails
# its test.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TARNWICK_SANITIZE_BUILD_DIR:-build-sanitize}

# halt_on_error and -fno-sanitize-recover make the first finding fatal;
# exitcode keeps a finding from passing as a test's own result.
# strict_string_checks stays off: libxkbcommon-x11 hands strndup strings
# without a terminator, which is valid C but fails that check inside Qt.
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=0:exitcode=86:detect_leaks=1:\
detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:\
detect_invalid_pointer_pairs=1:print_summary=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:exitcode=86"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNWICK_SANITIZE=ON >/dev/null
cmake --build "$build" --parallel "$(nproc)"
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)"
