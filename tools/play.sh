#!/usr/bin/env bash
# Set-up, release build, then play. Without a display the headless runner plays instead.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/tools/setup.sh"
cmake --preset release -S "$root" >/dev/null
cmake --build "$root/build/release" --target getaway
exe="$root/build/release/getaway"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "play: no display found; running the headless runner with the autoplay bot instead"
  exec "$exe" --headless --autoplay --seconds 120 --progress "$@"
fi
exec "$exe" "$@"
