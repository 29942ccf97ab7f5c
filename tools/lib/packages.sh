# Debian packages the tools need, installed when missing (sourced by tools/run and tools/test).

WYST_BUILD_PACKAGES="cmake ninja-build g++ lld pkg-config qt6-base-dev libxcb1-dev libsodium-dev fonts-dejavu-core"
# lld links the Release program with the code that runs placed side by side (cmake/code_order.cmake).
# The packages of the programs that tests start (tests/programs.txt lists each program's path and package):
# the IRC servers ngircd and inspircd, the SOCKS server danted (dante-server), socat, ImageMagick's convert,
# python3, the desktop tests' virtual display (xvfb), window manager (openbox) and typed keys (xdotool),
# and xdg-utils, which answers the tests' questions for the desktop's browser and mail program.
# need_test_programs stops before the build when a listed program is missing, so a package left out here
# cannot pass unseen.
WYST_TEST_PROGRAMS_LIST="$(dirname "${BASH_SOURCE[0]}")/../../tests/programs.txt"
WYST_TEST_PACKAGES="libgtest-dev libgmock-dev libbenchmark-dev fonts-noto-cjk fonts-noto-color-emoji ngircd inspircd dante-server socat imagemagick python3 xvfb openbox xdotool xdg-utils"
# xvfb gives a virtual display where there is none; the Noto fonts draw Chinese, Japanese, Korean and emoji;
# xdg-open (xdg-utils) opens documents and addresses in the user's own programs.
WYST_RUN_PACKAGES="ngircd xvfb xauth fonts-noto-cjk fonts-noto-color-emoji xdg-utils"
# A virtual desktop for looking at the program as a user does: a display, a window manager, typed keys and
# clicks, and pictures of the screen.
WYST_DESKTOP_PACKAGES="xvfb xauth openbox xdotool imagemagick"
# The libFuzzer builds of the fuzz targets (tools/fuzz).
WYST_FUZZ_PACKAGES="clang libclang-rt-14-dev"
# The other clients and the terminal that the flood benchmark (bench/RESULTS.md) runs beside Wyst, and the
# display, window manager and xprop (to see the manager up) that the start-up benchmark starts Wyst on, and
# valgrind, under which bench/hot_code.py lists the code that runs.
WYST_BENCH_PACKAGES="libbenchmark-dev tcl irssi weechat-headless tmux python3 gcc xvfb openbox x11-utils valgrind"

# need_packages PACKAGE...: installs what is missing with apt-get as root, else names the command and stops.
need_packages() {
  local missing=()
  local package
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed'; then
      missing+=("$package")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing ${missing[*]}" >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq && apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
    return
  fi
  echo "Wyst needs these Debian packages; install them and run this again:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
}

# need_test_programs: stops with their names when a program that the tests start is not at its listed path
# (a package that installs it elsewhere, or a list that names the wrong package).
need_test_programs() {
  local missing=()
  local path package
  while read -r path package; do
    case "$path" in '' | '#'*) continue ;; esac
    [ -x "$path" ] || missing+=("$path (package $package)")
  done <"$WYST_TEST_PROGRAMS_LIST"
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "The tests start programs that are missing here:" >&2
  printf '  %s\n' "${missing[@]}" >&2
  exit 1
}
