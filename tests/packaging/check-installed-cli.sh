#!/usr/bin/env bash
# Checks an installed amortiva-cli: its text outputs load Qt Core and no other Qt library (nor the
# workbook library), and its drawn outputs (--chart, --pdf) and workbooks (--format xlsx) are
# written through the drawing program it starts from its installed place. Prints what fails and exits non-zero on any failure.
# Usage: check-installed-cli.sh PATH_TO_AMORTIVA_CLI
set -uo pipefail
cli=$1
source "$(dirname "$0")/check-common.sh"
loan=(--amount 100000 --rate 7.5 --payments 12 --loan-start 01/01/2024)

# The libraries the dynamic linker loads for each text output.
for format in summary csv tsv json; do
    LD_DEBUG=files "$cli" "${loan[@]}" --format "$format" >/dev/null 2>"$scratch/libs" ||
        fail "amortiva-cli --format $format failed"
    grep -q 'file=libQt6Core\.so' "$scratch/libs" || fail "--format $format did not load Qt Core"
    loaded=$(grep -o 'file=libQt6[A-Za-z]*' "$scratch/libs" | sort -u | grep -vx 'file=libQt6Core')
    [ -z "$loaded" ] || fail "--format $format loaded $(echo $loaded | tr '\n' ' ')"
    ! grep -q 'file=libxlsxwriter' "$scratch/libs" || fail "--format $format loaded libxlsxwriter"
done

"$cli" "${loan[@]}" --chart "$scratch/charts.svg" >/dev/null 2>"$scratch/err" ||
    fail "--chart: $(cat "$scratch/err")"
grep -q '<svg' "$scratch/charts.svg" 2>/dev/null || fail "--chart wrote no SVG image"
"$cli" "${loan[@]}" --pdf "$scratch/report.pdf" >/dev/null 2>"$scratch/err" ||
    fail "--pdf: $(cat "$scratch/err")"
[ "$(head -c 5 "$scratch/report.pdf" 2>/dev/null)" = "%PDF-" ] || fail "--pdf wrote no PDF file"

"$cli" "${loan[@]}" --format xlsx -o "$scratch/loan.xlsx" >/dev/null 2>"$scratch/err" ||
    fail "--format xlsx: $(cat "$scratch/err")"
[ "$(head -c 2 "$scratch/loan.xlsx" 2>/dev/null)" = "PK" ] || fail "--format xlsx wrote no workbook"

[ "$errors" -eq 0 ] || exit 1
