#!/usr/bin/env bash
# The entry script's check that a build tree has a target, run as ./x runs
# it (errexit and pipefail on) against a ninja that lists the targets.
#   entry_script_test.sh <path of x>
set -euo pipefail
x="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# shellcheck source=/dev/null
source "$x"

# A stand-in ninja: `-t targets all` prints FAKE_TARGETS, then enough
# more lines to fill any pipe, and exits with FAKE_STATUS.
mkdir -p "$work/bin"
cat >"$work/bin/ninja" <<'NINJA'
#!/usr/bin/env bash
printf '%s\n' "$FAKE_TARGETS"
for (( i = 0; i < 20000; i++ )); do printf 'CMakeFiles/lib%05d.dir/source%05d.cpp.o: CXX_COMPILER__lib\n' "$i" "$i"; done
exit "$FAKE_STATUS"
NINJA
chmod +x "$work/bin/ninja"
PATH="$work/bin:$PATH"

failed=0
check() {  # what, targets, ninja's status, expected answer (yes/no)
  local answer=no
  if FAKE_TARGETS="$2" FAKE_STATUS="$3" builds_target "$work" halyard-host; then answer=yes; fi
  if [[ "$answer" != "$4" ]]; then
    printf 'FAILED: %s: answered %s, expected %s\n' "$1" "$answer" "$4" >&2
    failed=1
  fi
}
check "the target listed first, a long list after it" $'halyard-host: phony\nall: phony' 0 yes
check "the target listed after another" $'all: phony\nhalyard-host: phony' 0 yes
check "only a target whose name starts the same" $'halyard-host-win: phony' 0 no
check "no such target" $'all: phony' 0 no
check "ninja fails" $'halyard-host: phony' 1 no
exit "$failed"
