#!/bin/sh
# Starts Wyst for flood.py (bench/RESULTS.md) with the status window and the flood channel logged:
#   --client 'wyst-log=bench/wyst-chanlog.sh {home} {port}' --log-glob 'logs/*.log'
home="$1"
port="$2"
cat >"$home/wyst.ini" <<INI
[Wyst]
user=Flood Test
email=floodtest@localhost
nick=floodtest
anick=floodtest_
host=FloodSERVER:127.0.0.1:$port

[logging]
status=on
#flood=on
INI
exec "$(dirname "$0")/../build/release/wyst" -s127.0.0.1:"$port"
