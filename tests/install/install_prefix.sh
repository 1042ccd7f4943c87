#!/usr/bin/env bash
# `cmake --install` of this build into a prefix, then the prefix moved
# elsewhere (nothing installed may depend on where it was put): its files,
# the library's links, SONAME and exports, and tests/consumer built against
# it with find_package and with pkg-config, run against the installed
# simulated unit.
#   install_prefix.sh SETTINGS
source "$(dirname "$0")/common.sh"
work=$PELMORA_WORK/prefix
rm -rf "$work"
mkdir -p "$work"
installed_at=$work/installed-here
"$PELMORA_CMAKE" --install "$PELMORA_BINARY_DIR" --prefix "$installed_at" >"$work/install.log" ||
  { cat "$work/install.log"; exit 1; }
prefix=$work/moved-there
mv "$installed_at" "$prefix"

same_lines "the installed files" "$(runtime_files; simulated_files; development_files; tools_files)" \
  "$(cd "$prefix" && find . ! -type d | sed 's|^\./||')"
check "no installed file names the install prefix" none grep -rqF "$installed_at" "$prefix"
check_library "$prefix/$PELMORA_LIBDIR"
check_library "$prefix/$PELMORA_LIBDIR" pelmora-sim

start_unit "$prefix/$PELMORA_BINDIR/pelmora-ionet-unit"
consume_installed "$prefix" "$work/consumer"
finish
