#!/usr/bin/env bash
# Runs one fuzz target for a bounded time inside its own temporary home folders.
# Usage: run_fuzz.sh TARGET SECONDS CORPUS_DIR SEED_DIR
set -eu
target=$1 seconds=$2 corpus=$3 seeds=$4
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$corpus" "$scratch/home" "$scratch/xdg" "$scratch/data"
export HOME=$scratch/home XDG_DATA_HOME=$scratch/xdg QZ_HOME=$scratch/data TMPDIR=$scratch
unset DISPLAY VEMO_LOGFILE VEMO_OPTIONS
dirs=("$corpus")
[ -d "$seeds" ] && dirs+=("$seeds")
exec "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=0 \
  -artifact_prefix="$PWD/" "${dirs[@]}"
