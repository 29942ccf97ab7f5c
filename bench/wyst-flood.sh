#!/bin/sh
# Starts Wyst for flood.py (bench/RESULTS.md) with a first-start identity, no dialog at start or on connect,
# and each window named after the port logged ("status", "#flood"):
#   --client 'wyst=bench/wyst-flood.sh {home} {port}'
#   --client 'wyst-log=bench/wyst-flood.sh {home} {port} status'
#   --client 'wyst-chanlog=bench/wyst-flood.sh {home} {port} status #flood' --log-glob 'logs/*.log'
# WYST_FLOOD_BIN names another build to start.
home="$1"
port="$2"
shift 2
{
  printf '[Wyst]\nuser=Flood Test\nemail=floodtest@localhost\nnick=floodtest\nanick=floodtest_\n'
  printf 'host=FloodSERVER:127.0.0.1:%s\n\n' "$port"
  # The setup dialog at start (second field of n2) and the channels folder on connect (twentieth of n4) off.
  printf '[options]\nn2=,0\nn4=,,,,,,,,,,,,,,,,,,,0\n\n[logging]\n'
  for window in "$@"; do printf '%s=on\n' "$window"; done
} >"$home/wyst.ini"
exec "${WYST_FLOOD_BIN:-$(dirname "$0")/../build/release/wyst}" -s127.0.0.1:"$port"
