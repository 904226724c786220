#!/bin/sh
# Prints a bulletin so that it reads in a UTF-8 terminal: the host's colour
# codes are left out, code page 437 is shown as Unicode, the host's
# end-of-display control byte is dropped.
set -e
LC_ALL=C sed 's/@X[0-9A-Fa-f][0-9A-Fa-f]//g' "$1" | LC_ALL=C tr -d '\r\001' | iconv -f CP437 -t UTF-8
