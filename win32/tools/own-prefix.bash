# Sourced by the scripts here that run halyard-host.exe in a Wine prefix of
# their own: `start_own_prefix <prefix folder under out/>` makes the prefix
# afresh and starts its server and services (with no pipes of ours, see ./x's
# Wine suite), stopping them when the script exits; `remove_own_prefix`
# stops them and removes the prefix. Needs $wine_run (cmake/wine-run).
stop_own_prefix() {
  wineserver -k >/dev/null 2>&1 || true
  timeout 30 wineserver -w >/dev/null 2>&1 || true
}
start_own_prefix() {
  export WINEPREFIX="$1"
  trap stop_own_prefix EXIT
  "$wine_run" --new-prefix || exit 1
  wineserver -p </dev/null >/dev/null 2>&1 || { echo "cannot start wineserver for $WINEPREFIX"; exit 1; }
  timeout 120 "$wine_run" wineboot </dev/null >/dev/null 2>&1 || { echo "cannot start Wine's services"; exit 1; }
}
remove_own_prefix() {
  stop_own_prefix
  rm -rf "$WINEPREFIX" "$WINEPREFIX.wineboot.log" "$WINEPREFIX.lock"
}
