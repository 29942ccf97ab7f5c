#!/bin/sh
# Starts Wyst for flood.py (bench/RESULTS.md) with the status window and the flood channel logged:
#   --client 'wyst-chanlog=bench/wyst-chanlog.sh {home} {port}' --log-glob 'logs/*.log'
exec "$(dirname "$0")/wyst-flood.sh" "$1" "$2" status '#flood'
