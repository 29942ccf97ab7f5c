"""The shared flood benchmark's module (flood.py), imported for the benchmarks of this folder that reuse
its harness: from $FLOOD_PY_DIR, else ../shared/bench beside this project, else /work/shared/bench. It is
imported where it stands, not copied."""
import os
import sys

_HERE = os.path.dirname(os.path.abspath(__file__))
_DIR = os.environ.get("FLOOD_PY_DIR") or os.path.normpath(os.path.join(_HERE, "..", "..", "..", "shared", "bench"))
if not os.path.exists(os.path.join(_DIR, "flood.py")):
    _DIR = "/work/shared/bench"
sys.path.insert(0, _DIR)
import flood  # noqa: E402,F401
