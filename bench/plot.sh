#!/usr/bin/env bash
# Draws each run's ratio to the floor (cat users.dat > /dev/null) against
# users, one line per thread count, from the CSV that bench/run_bench.py
# --csv wrote (one line per board and thread count), for one key order.
#
#   bench/plot.sh FIGURES.csv OUTPUT.png [ORDER]
set -euo pipefail
csv=$1
png=$2
order=${3:-random}
command -v gnuplot >/dev/null || { echo "needs gnuplot (apt-get install gnuplot-nox)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
threads=$(grep -v '^#' "$csv" | awk -F, -v order="$order" '$2 == order { print $3 }' | awk '!seen[$0]++')
plots=()
for t in $threads; do
  grep -v '^#' "$csv" | awk -F, -v order="$order" -v t="$t" '$2 == order && $3 == t { print $1, $6, $9 }' \
    >"$work/$t.dat"
  plots+=("\"$work/$t.dat\" using 1:2 with linespoints lw 2 title \"top 10, threads: $t\"")
done
plots+=("\"$work/default.dat\" using 1:3 with linespoints lw 2 dt 2 title \"every user, threads: default\"")
plots+=("1 with lines lc rgb \"black\" dt 3 title \"the floor: cat\"")
gnuplot <<PLOT
set terminal pngcairo size 800,500 font "DejaVu Sans,11"
set output "$png"
set title "moltnray's time over the floor's (cat users.dat > /dev/null), keys in $order order"
set xlabel "users"
set ylabel "ratio to cat (median)"
set logscale x
set yrange [0:*]
set grid
set key top right
plot $(IFS=,; echo "${plots[*]}")
PLOT
