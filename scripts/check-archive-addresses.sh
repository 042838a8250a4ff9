#!/usr/bin/env bash
# Fails when a tracked file holds the address of a package archive this machine's apt uses.
# The addresses are read from apt's own configuration when the check runs, so none is written
# here either.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

patterns="$(mktemp)"
trap 'rm -f "$patterns"' EXIT
# Each configured archive, with and without its scheme and trailing "/".
apt-get indextargets --format '$(REPO_URI)' | sort -u | while read -r address; do
  address="${address%/}"
  echo "$address"
  echo "${address#*://}"
done | sort -u > "$patterns"
if [[ ! -s "$patterns" ]]; then
  echo "check-archive-addresses: apt names no archive on this machine" >&2
  exit 1
fi

cd "$root"
found="$(git ls-files -z | xargs -0 grep -I -l -F -f "$patterns" -- || true)"
if [[ -n "$found" ]]; then
  echo "check-archive-addresses: these tracked files hold a package archive's address:" >&2
  echo "$found" >&2
  exit 1
fi
echo "check-archive-addresses: no tracked file holds one of $(wc -l < "$patterns") addresses"
