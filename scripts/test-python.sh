#!/usr/bin/env bash
# Installs the Python package the way a user would (a virtual environment
# over Debian's Python, then pip from the source tree, offline) and runs its
# tests against the libraries and programs of a build directory.
#
#   scripts/test-python.sh [BUILD_DIR]     (default: build)
#
# The tests of the simulated library run when the build has one
# (libpelmora-sim.so.1); they skip with a message otherwise.  Every file is
# taken where the build puts it: the libraries at the top of the build
# directory (cmake/PelmoraSharedLibrary.cmake), the tool in tools/, the
# unit program in sim/ (sim/CMakeLists.txt).
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
# Debian's packages (pytest, numpy) serve Debian's Python; another python3
# may come first on PATH.
python=/usr/bin/python3

library=$build/libpelmora.so.1
tool=$build/tools/pelmora
unit=$build/sim/pelmora-ionet-unit
sim_library=$build/libpelmora-sim.so.1
for file in "$library" "$tool" "$unit"; do
  [ -e "$file" ] || { echo "test-python: no $file (build first)"; exit 1; }
done
[ -e "$sim_library" ] || sim_library=

venv=$build/python-venv
# A build of an earlier run could carry files that are gone from the sources.
rm -rf bindings/python/build bindings/python/pelmora.egg-info
echo "== Python package: a virtual environment in $venv, pip install of bindings/python"
rm -rf "$venv"
"$python" -m venv --system-site-packages "$venv"
# Offline: no index, the build tools of the system (setuptools, wheel).
"$venv/bin/pip" install --quiet --no-index --no-build-isolation ./bindings/python

export PELMORA_LIBRARY=$library PELMORA_TOOL=$tool PELMORA_UNIT_PROGRAM=$unit PELMORA_EXPECT_VENV=$venv
if [ -n "$sim_library" ]; then
  export PELMORA_SIM_LIBRARY=$sim_library
else
  echo "   (no simulated library in $build: its tests will skip)"
fi
echo "== Python tests (pytest)"
status=0
"$venv/bin/python" -m pytest -p no:cacheprovider -q -rs bindings/python/tests || status=$?
if [ "$status" -eq 5 ]; then
  echo "test-python: pytest collected no tests"
  exit 1
fi
exit "$status"
