#!/usr/bin/env bash
# The recipe for a machine without a desktop, as ./run prints it and the
# README gives it: its X server lets in only clients holding the cookie.
#   recipe_test.sh SOURCE_FOLDER
# Every command of the recipe carries the cookie file; then the recipe's own
# xauth and Xvfb lines are run (on a free display, with HOME in a folder of
# the test's own): the cookie file is the owner's alone, a client holding it
# gets in, one without it is refused, and so is another account (nobody)
# where the test may switch accounts.
set -u
src="${1:?source folder}"
fail=0
say() { echo "recipe: $*" >&2; }
bad() { say "FAIL: $*"; fail=1; }

# The commands as ./run prints them (its message, indented by eight) and as
# the README's section lists them (indented by four).
run_recipe="$(sed -n "/<<'MSG'/,/^MSG/p" "$src/run" | sed -n 's/^        \([^ ].*\)$/\1/p')"
readme_recipe="$(sed -n '/^## Without a desktop/,/^## /p' "$src/README.md" | sed -n 's/^    \([^ ].*\)$/\1/p')"

check_commands() {  # name, commands
  local name="$1" commands="$2" line
  [ -n "$commands" ] || { bad "$name: no commands found"; return; }
  grep -q 'xauth add :1 \. \$(mcookie)' <<<"$commands" || bad "$name: no cookie is made"
  while IFS= read -r line; do
    case "$line" in
      *xauth\ add*) grep -q 'XAUTHORITY=\$HOME/.qv-xauth xauth' <<<"$line" || bad "$name: the cookie goes elsewhere: $line" ;;
      Xvfb*) grep -q -- '-auth \$HOME/.qv-xauth' <<<"$line" || bad "$name: an X server without the cookie: $line" ;;
      *./run*) grep -q 'DISPLAY=:1 XAUTHORITY=\$HOME/.qv-xauth' <<<"$line" || bad "$name: ./run without the cookie: $line" ;;
      x11vnc\ -display*) grep -q -- '-auth \$HOME/.qv-xauth' <<<"$line" || bad "$name: x11vnc without the cookie: $line" ;;
    esac
  done <<<"$commands"
}
check_commands "./run" "$run_recipe"
check_commands "README" "$readme_recipe"
[ "$(grep -c 'Xvfb' <<<"$run_recipe")" = 1 ] || bad "./run: expected one Xvfb line"

if ! command -v Xvfb >/dev/null || ! command -v xauth >/dev/null || ! command -v mcookie >/dev/null ||
   ! command -v xdpyinfo >/dev/null; then
  say "no Xvfb, xauth, mcookie or xdpyinfo: the commands were checked, the display was not started"
  exit $fail
fi

# A display number nobody uses.
n=$(( 200 + $$ % 500 ))
while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
home="$(mktemp -d "${TMPDIR:-/tmp}/qv-recipe.XXXXXX")"
# Open to every account, so that only the cookie file's own mode keeps it.
chmod 755 "$home"
server=""
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  rm -rf "$home"
}
trap cleanup EXIT

cookie_line="$(grep 'xauth add' <<<"$run_recipe")"
xvfb_line="$(grep '^Xvfb' <<<"$run_recipe" | sed 's/ *&$//')"
export HOME="$home"
unset XAUTHORITY DISPLAY
( umask 022; eval "${cookie_line//:1/:$n}" ) 2>/dev/null
file="$home/.qv-xauth"
[ -f "$file" ] || { bad "the recipe made no cookie file"; exit 1; }
mode="$(stat -c '%a %u' "$file")"
[ "$mode" = "600 $(id -u)" ] || bad "the cookie file is $mode, not 600 and the owner's"
eval "${xvfb_line//:1/:$n} -nolisten tcp >/dev/null 2>&1 &"
server=$!
up=0
for _ in $(seq 1 100); do
  if XAUTHORITY="$file" xdpyinfo -display ":$n" >/dev/null 2>&1; then up=1; break; fi
  sleep 0.1
done
[ $up = 1 ] || { bad "a client holding the cookie could not connect"; exit 1; }
if env -u XAUTHORITY HOME=/nonexistent xdpyinfo -display ":$n" >/dev/null 2>&1; then
  bad "a client without the cookie got in"
fi
if [ "$(id -u)" = 0 ] && id nobody >/dev/null 2>&1 && command -v setpriv >/dev/null; then
  if setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups \
       env -i PATH=/usr/bin:/bin HOME=/nonexistent xdpyinfo -display ":$n" >/dev/null 2>&1; then
    bad "another account (nobody) got in"
  fi
  # Even told where the cookie is, nobody cannot read it.
  if setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups \
       env -i PATH=/usr/bin:/bin XAUTHORITY="$file" xdpyinfo -display ":$n" >/dev/null 2>&1; then
    bad "another account (nobody) got in with the cookie file's name"
  fi
else
  say "cannot switch accounts here: checked with a client of this account without the cookie"
fi
exit $fail
