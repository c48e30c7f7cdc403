# SPDX-License-Identifier: MIT
# The sanitizers' run-time settings, sourced by scripts/sanitize.sh and by
# anyone who runs a program of the sanitizer build by hand.
#
# halt_on_error and -fno-sanitize-recover make the first finding fatal;
# exitcode keeps a finding from passing as a test's own result.
# strict_string_checks stays off: libxkbcommon-x11 hands strndup strings
# without a terminator, which is valid C but fails that check inside Qt.
# fast_unwind_on_malloc is off because Debian's Qt has no frame pointers: the
# fast unwinder stops at the first Qt frame, and a leak's stack then names
# neither its caller nor the Qt module a suppression must match.
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=0:exitcode=86:detect_leaks=1:\
detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:\
detect_invalid_pointer_pairs=1:print_summary=1:fast_unwind_on_malloc=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:exitcode=86"
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/lsan.supp:print_suppressions=0"
