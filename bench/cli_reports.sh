#!/usr/bin/env bash
# Times plainledger-cli's reports, open and load included, on books of N transactions
# (default 1,000,000). Usage: bench/cli_reports.sh [N] [RUNS]
set -euo pipefail
source "$(dirname "$0")/cli_common.sh"
n=${1:-1000000}
runs=${2:-5}
home=$(mktemp -d /tmp/plbench-XXXXXX)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/Database"
"$make_books" "$n" "$home/Database/WODA.zubdb" >/dev/null

echo "transactions: $n, runs: $runs (median seconds, open + load + report + exit)"
printf "report cashflow      %s\n" "$(median "$runs" "$cli" --home "$home" report cashflow --from 2022-01-01 --to 2024-12-31)"
printf "vat-numbers          %s\n" "$(median "$runs" "$cli" --home "$home" vat-numbers --from 2024-01-01 --to 2024-03-31)"
printf "report transactions  %s\n" "$(median "$runs" "$cli" --home "$home" report transactions --from 2022-01-01 --to 2024-12-31)"
printf "list accounts        %s\n" "$(median "$runs" "$cli" --home "$home" list accounts)"
