#!/usr/bin/env bash
# Renders qconfig's manual page ($1) with mandoc's checker, which must report nothing at all
# (not even style notes), and checks that the page names every option that --help lists ($2 is
# the qconfig program). Exits 77 (skipped) when mandoc is missing.
set -euo pipefail
page=$1 program=$2
if ! command -v mandoc >/dev/null; then
    echo "skipped: mandoc is not installed (apt-get install mandoc)"
    exit 77
fi
report=$(mandoc -Tlint "$page" 2>&1) || true
if [[ -n $report ]]; then
    printf 'mandoc reports:\n%s\n' "$report"
    exit 1
fi
rendered=$(mandoc -Tascii "$page" | col -b)
missing=0
for option in $("$program" --help | grep -o -- '--\?-[a-z][a-z-]*' | sort -u); do
    if ! grep -q -- "$option" <<<"$rendered"; then
        echo "the manual page does not describe $option"
        missing=1
    fi
done
exit $missing
