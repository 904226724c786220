#!/usr/bin/env bash
# Draws time against users for the floor and the program from the CSV that
# bench/run_bench.py --csv wrote (one line per board), for one key order.
#
#   bench/plot.sh FIGURES.csv OUTPUT.png [ORDER]
set -euo pipefail
csv=$1
png=$2
order=${3:-random}
command -v gnuplot >/dev/null || { echo "needs gnuplot (apt-get install gnuplot-nox)" >&2; exit 1; }
data=$(mktemp)
trap 'rm -f "$data"' EXIT
grep -v '^#' "$csv" | awk -F, -v order="$order" '$2 == order { print $1, $3, $4, $7 }' >"$data"
gnuplot <<PLOT
set terminal pngcairo size 800,500 font "DejaVu Sans,11"
set output "$png"
set title "moltnray against the floor (cat users.dat > /dev/null), keys in $order order"
set xlabel "users"
set ylabel "wall time, seconds (median)"
set logscale xy
set grid
set key top left
plot "$data" using 1:2 with linespoints lw 2 title "floor: cat", \
     "$data" using 1:3 with linespoints lw 2 title "moltnray 1 10 U", \
     "$data" using 1:4 with linespoints lw 2 title "moltnray 1 -1 U (flushed to disk)"
PLOT
