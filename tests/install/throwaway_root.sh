# Part of debian_packages.sh, run by it in a mount namespace of its own:
# this system with overlays over /usr, /etc and /var, so that apt and dpkg
# install into copies that vanish with the namespace.  STEP names the doc
# whose apt command is run as written there (sudo left out, -y added), then
# what the doc does next:
#   install.md  the development packages: tests/consumer built with the
#               docs' pkg-config line and with find_package, run against
#               the unit (unit_address) with the installed libraries
#   python.md   the Python package: the doc's first script, on the
#               simulated library the command installed
# Sourced with the settings and common.sh loaded; $3 is STEP.
step=$3
doc=$PELMORA_SOURCE_DIR/docs/$step
packages=$PELMORA_BINARY_DIR/packages
overlays=$PELMORA_WORK/debian/throwaway-$step
rm -rf "$overlays"
for dir in usr etc var; do
  mkdir -p "$overlays/$dir/upper" "$overlays/$dir/work"
  mount -t overlay "throwaway-$dir" \
    -o "lowerdir=/$dir,upperdir=$overlays/$dir/upper,workdir=$overlays/$dir/work" "/$dir" ||
    { echo "FAIL: no overlay over /$dir"; exit 1; }
done

# doc_block DOC START: the indented command lines of the first code block
# after the line matching START.
doc_block() {
  sed -n "/$2/,\$p" "$1" | awk '/^    [^ ]/ {found = 1; sub(/^    /, ""); print; next} found {exit}'
}

apt_command=$(grep -m1 '^    sudo apt install ' "$doc" | sed 's/^    sudo //')
echo "docs/$step: $apt_command"
# The doc names the packages of this version for this machine.
check "docs/$step names packages of version $PELMORA_VERSION for $(dpkg --print-architecture)" \
  none grep -qvE "_${PELMORA_VERSION}_($(dpkg --print-architecture)|all)\.deb$" \
  <(tr ' ' '\n' <<<"$apt_command" | grep '\.deb$')
(read -ra words <<<"$apt_command" &&
 words=("${words[@]//.\/build\/packages\//$packages/}") &&
 DEBIAN_FRONTEND=noninteractive "${words[0]}" -y "${words[@]:1}") >"$overlays/apt.log" 2>&1
apt_status=$?
check "apt installs what docs/$step names (exit status $apt_status)" test "$apt_status" -eq 0
[ "$apt_status" -eq 0 ] || { cat "$overlays/apt.log"; finish; }
for deb in $(tr ' ' '\n' <<<"$apt_command" | grep '\.deb$'); do
  name=$(basename "$deb"); name=${name%%_*}
  check "$name is installed" test "$(dpkg-query -W -f '${db:Status-Status}' "$name")" = installed
  check "$name: /usr/share/doc/$name/copyright" test -f "/usr/share/doc/$name/copyright"
done

case $step in
  install.md)
    check "the dynamic linker finds libpelmora.so.1 (ldconfig ran)" grep -q 'libpelmora.so.1 ' <(ldconfig -p)
    check "the dynamic linker finds libpelmora-sim.so.1 (ldconfig ran)" grep -q 'libpelmora-sim.so.1 ' <(ldconfig -p)
    # The docs' pkg-config line, with tests/consumer as app.c.
    mapfile -t cc_lines < <(doc_block "$doc" '^## Using it with pkg-config')
    check "docs/install.md shows a pkg-config command line" test "${#cc_lines[@]}" -ge 1
    work=$overlays/consumer
    mkdir -p "$work"
    cp "$PELMORA_SOURCE_DIR/tests/consumer/consumer.c" "$work/app.c"
    line=${cc_lines[0]%%#*}
    if (cd "$work" && eval "${line/#cc /$PELMORA_C_COMPILER }"); then
      run_consumer "$work/app" /usr/$PELMORA_LIBDIR
    else
      echo "FAIL: docs/install.md's '$line' did not build"; failures=$((failures + 1))
    fi
    consume_installed /usr "$work/both-ways"
    ;;
  python.md)
    script=$overlays/first_script.py
    sed -n '/^## A first script/,$p' "$doc" | awk '/^```python$/ {inside = 1; next} inside && /^```$/ {exit} inside' >"$script"
    check "docs/python.md has a first script" test -s "$script"
    out=$(cd / && env -u PELMORA_BENCH -u PELMORA_LIBRARY -u PYTHONPATH /usr/bin/python3 "$script" 2>&1)
    echo "$out" | sed 's/^/    /'
    # Its comment says what it prints of channel 0's raw count and group 0.
    check "docs/python.md's first script runs and prints '1234 21.5'" grep -qx '1234 21.5' <<<"$out"
    ;;
esac
finish
