#!/usr/bin/env bash
# The recipe for a machine without a desktop, as ./run prints it and the
# README gives it: its X server lets in only clients holding the cookie, takes
# a display no other server holds, and the VNC server keeps to its own port.
#   recipe_test.sh SOURCE_FOLDER
# Every command of the recipe is checked as written; then the recipe's own
# lines are run (with HOME in a folder of the test's own) while another X
# server already holds the display a fixed number would have named: the
# recipe's server takes another display and the program is pointed at that
# one; the cookie file is the owner's alone, a client holding it gets in, one
# without it is refused, and so is another account (nobody) where the test may
# switch accounts. Where x11vnc is there, its line on a port already taken
# must stop rather than listen elsewhere.
set -u
src="${1:?source folder}"
fail=0
say() { echo "recipe: $*" >&2; }
bad() { say "FAIL: $*"; fail=1; }

# The commands as ./run prints them (its message, indented by eight) and as
# the README's section lists them (indented by four).
run_recipe="$(sed -n "/<<'MSG'/,/^MSG/p" "$src/run" | sed -n 's/^        \([^ ].*\)$/\1/p')"
readme_section="$(sed -n '/^## Without a desktop/,/^## [^W]/p' "$src/README.md")"
readme_recipe="$(sed -n 's/^    \([^ ].*\)$/\1/p' <<<"$readme_section")"
run_text="$(sed -n "/<<'MSG'/,/^MSG/p" "$src/run")"

check_commands() {  # name, commands
  local name="$1" commands="$2" line
  [ -n "$commands" ] || { bad "$name: no commands found"; return; }
  grep -q '^cookie=\$(mcookie)$' <<<"$commands" || bad "$name: no cookie is made"
  [ "$(grep -c '^Xvfb\|=$(Xvfb' <<<"$commands")" = 1 ] || bad "$name: expected one Xvfb line"
  while IFS= read -r line; do
    case "$line" in
      *xauth\ add*)
        grep -q '^XAUTHORITY=\$HOME/.qv-xauth xauth add \([^ :]*/unix:0\|:\${d:?[^}]*}\) \. \$cookie$' <<<"$line" ||
          bad "$name: the cookie goes elsewhere: $line" ;;
      *Xvfb\ *)
        grep -q -- '-auth \$HOME/.qv-xauth' <<<"$line" || bad "$name: an X server without the cookie: $line"
        grep -q -- '-displayfd 3 .*3>&1' <<<"$line" || bad "$name: an X server not proving its display free: $line"
        grep -q 'Xvfb :[0-9]' <<<"$line" && bad "$name: an X server on a fixed display: $line" ;;
      *./run*)
        grep -q '^DISPLAY=:\${d:?[^}]*} XAUTHORITY=\$HOME/.qv-xauth \./run' <<<"$line" ||
          bad "$name: ./run not on the recipe's own display with the cookie: $line" ;;
      x11vnc\ -display*)
        grep -q -- '-display :\${d:?[^}]*} ' <<<"$line" || bad "$name: x11vnc not on the recipe's display: $line"
        grep -q -- '-auth \$HOME/.qv-xauth' <<<"$line" || bad "$name: x11vnc without the cookie: $line"
        for opt in -localhost -noipv6 '-rfbport 5900' -rfbauth; do
          grep -q -- " $opt" <<<"$line" || bad "$name: x11vnc without $opt: $line"
        done
        grep -q -- '-autoport' <<<"$line" && bad "$name: x11vnc may move to another port: $line" ;;
    esac
  done <<<"$commands"
}
check_commands "./run" "$run_recipe"
check_commands "README" "$readme_recipe"
for t in "./run:$run_text" "README:$readme_section"; do
  grep -q '8 characters' <<<"${t#*:}" || bad "${t%%:*}: the password's 8-character limit is not told"
  grep -q 'ssh -L 5900:127.0.0.1:5900' <<<"${t#*:}" || bad "${t%%:*}: the tunnel does not name 127.0.0.1"
done

if ! command -v Xvfb >/dev/null || ! command -v xauth >/dev/null || ! command -v mcookie >/dev/null ||
   ! command -v xdpyinfo >/dev/null; then
  say "no Xvfb, xauth, mcookie or xdpyinfo: the commands were checked, the display was not started"
  exit $fail
fi

home="$(mktemp -d "${TMPDIR:-/tmp}/qv-recipe.XXXXXX")"
# Open to every account, so that only the cookie file's own mode keeps it.
chmod 755 "$home"
pids=()
cleanup() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null && wait "$p" 2>/dev/null; done
  rm -rf "$home"
}
trap cleanup EXIT

# Another account's server on the lowest free display, the one a server
# told "the first free display" would have taken, as :1 once was.
taken=""
for n in $(seq 0 200); do
  [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
  touch "$home/other-auth"  # a server of its own cookie: ours is not in it
  Xvfb ":$n" -auth "$home/other-auth" -nolisten tcp >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 1 50); do
    [ -e "/tmp/.X11-unix/X$n" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null && [ -e "/tmp/.X11-unix/X$n" ]; then
    pids+=("$pid")
    taken=$n
    break
  fi
done
[ -n "$taken" ] || { say "no X server could start here: the commands were checked"; exit $fail; }

# The recipe's lines up to its program, run as written, with the program's
# own start replaced by a look at the display it would be shown on.
export HOME="$home"
unset XAUTHORITY DISPLAY
script="$home/recipe.sh"
{
  echo 'umask 022'
  grep -v '^sudo\|^x11vnc\|\./run' <<<"$run_recipe"
  echo 'echo "$d" >"$HOME/display"'
  grep '\./run' <<<"$run_recipe" | sed 's| \./run &$| sh -c '"'"'echo "$DISPLAY" >"$HOME/shown-on"'"'"'|'
} >"$script"
timeout 30 bash "$script" >/dev/null 2>"$home/recipe.err"
d="$(cat "$home/display" 2>/dev/null)"
if [ -z "$d" ]; then
  bad "the recipe's X server did not start: $(cat "$home/recipe.err")"
  exit 1
fi
server="$(pgrep -u "$(id -u)" -f -- "-displayfd 3 -auth $home/.qv-xauth" | head -1)"
[ -n "$server" ] && pids+=("$server")
[ "$d" != "$taken" ] || bad "the recipe took display :$taken, which another server holds"
[ "$(cat "$home/shown-on" 2>/dev/null)" = ":$d" ] || bad "the program was pointed at $(cat "$home/shown-on" 2>/dev/null), not :$d"
file="$home/.qv-xauth"
[ -f "$file" ] || { bad "the recipe made no cookie file"; exit 1; }
mode="$(stat -c '%a %u' "$file")"
[ "$mode" = "600 $(id -u)" ] || bad "the cookie file is $mode, not 600 and the owner's"
XAUTHORITY="$file" xdpyinfo -display ":$d" >/dev/null 2>&1 || bad "a client holding the cookie could not connect"
if env -u XAUTHORITY HOME=/nonexistent xdpyinfo -display ":$d" >/dev/null 2>&1; then
  bad "a client without the cookie got in"
fi
if [ "$(id -u)" = 0 ] && id nobody >/dev/null 2>&1 && command -v setpriv >/dev/null; then
  if setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups \
       env -i PATH=/usr/bin:/bin HOME=/nonexistent xdpyinfo -display ":$d" >/dev/null 2>&1; then
    bad "another account (nobody) got in"
  fi
  # Even told where the cookie is, nobody cannot read it.
  if setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups \
       env -i PATH=/usr/bin:/bin XAUTHORITY="$file" xdpyinfo -display ":$d" >/dev/null 2>&1; then
    bad "another account (nobody) got in with the cookie file's name"
  fi
else
  say "cannot switch accounts here: checked with a client of this account without the cookie"
fi

# The VNC server's line on a port another account already listens on.
if ! command -v x11vnc >/dev/null || ! command -v python3 >/dev/null; then
  say "no x11vnc or python3: its port was not tried"
  exit $fail
fi
x11vnc -storepasswd "a password" "$home/vncpasswd" >/dev/null 2>&1
vnc_line="$(grep '^x11vnc -display' <<<"$run_recipe" | sed "s|~/.vnc/passwd|$home/vncpasswd|")"
python3 -c '
import socket, sys, time
s = socket.socket()
s.bind(("127.0.0.1", 0))
s.listen()
print(s.getsockname()[1], flush=True)
time.sleep(60)' >"$home/port" &
pids+=("$!")
for _ in $(seq 1 100); do [ -s "$home/port" ] && break; sleep 0.1; done
port="$(cat "$home/port")"
[ -n "$port" ] || { bad "no port could be taken for the VNC check"; exit 1; }
(d="$d"; eval "timeout 20 ${vnc_line//-rfbport 5900/-rfbport $port}") >"$home/vnc.out" 2>&1
rc=$?
# Still running when the time was up: it listens somewhere else (another
# port, or the same number on IPv6 alone, where "localhost" may lead).
if [ $rc = 124 ]; then
  bad "x11vnc went on while port $port was taken: $(grep -i 'listen\|PORT=' "$home/vnc.out" | tr '\n' ' ')"
elif [ $rc = 0 ] || ! grep -q 'could not obtain listening port' "$home/vnc.out"; then
  bad "x11vnc did not say that port $port was taken (exit $rc)"
fi
exit $fail
