#!/usr/bin/env bash
# The product holds no simulator code: none of the simulated bench's
# symbols (its namespace, the bench files' TOML reader) is in its symbol
# table, while the simulated library, made the same way, has them.
set -euo pipefail
product=$1
simulated=$2
pattern='pelmora::sim::|toml::'
found=$(nm -C "$product" | grep -E "$pattern" | head -5 || true)
if [ -n "$found" ]; then
  echo "simulator symbols in $product:"
  echo "$found"
  exit 1
fi
in_simulated=$(nm -C "$simulated" | grep -cE "$pattern" || true)
[ "$in_simulated" -gt 0 ] || { echo "the check finds nothing even in $simulated"; exit 1; }
echo "no simulator symbol in the product"
