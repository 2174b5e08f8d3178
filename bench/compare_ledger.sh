#!/usr/bin/env bash
# plainledger-cli against the plain-text accounting tools ledger and hledger on the same
# transactions: our QIF import followed by the cash-flow report, against "ledger bal" and
# "hledger bal" on an equivalent journal. One run each; prints the times and the ratios.
# Usage: bench/compare_ledger.sh [N]   (default 100,000 transactions)
set -euo pipefail
source "$(dirname "$0")/cli_common.sh"
n=${1:-100000}
work=$(mktemp -d /tmp/plcompare-XXXXXX)
trap 'rm -rf "$work"' EXIT
python3 "$root/bench/make_qif_and_journal.py" "$n" "$work/books.qif" "$work/books.journal"

ours() {
  rm -rf "$work/home"
  "$cli" --home "$work/home" import-qif "$work/books.qif" &&
    "$cli" --home "$work/home" report cashflow --from 2022-01-01 --to 2024-12-31
}
t_ours=$(seconds ours)
t_ledger=$(seconds ledger -f "$work/books.journal" bal)
t_hledger=$(seconds hledger -f "$work/books.journal" bal)

echo "transactions: $n"
printf "plainledger-cli import-qif + report cashflow  %8.3f s\n" "$t_ours"
printf "ledger bal                                    %8.3f s  (ratio ours/ledger  %.2f)\n" "$t_ledger" "$(awk -v a="$t_ours" -v b="$t_ledger" 'BEGIN {print a / b}')"
printf "hledger bal                                   %8.3f s  (ratio ours/hledger %.2f)\n" "$t_hledger" "$(awk -v a="$t_ours" -v b="$t_hledger" 'BEGIN {print a / b}')"
