# Timing helpers of the bench scripts, sourced by them (grid-jobs.sh,
# overlap-jobs.sh). The script makes its temporary folder $dir first.

# timed COMMAND...: prints "SECONDS KIB CPU SYSTEM SHARE FAULTS": wall time,
# peak resident memory, CPU seconds, system seconds, the system's share of the
# CPU time in percent and the minor page faults of the command. Its standard
# output goes to $dir/out.
timed() {
  /usr/bin/time -f '%e %M %U %S %R' -o "$dir/t" "$@" > "$dir/out"
  awk '{ c = $3 + $4; printf "%s %s %.2f %.2f %.0f %s\n", $1, $2, c, $4, (c > 0 ? 100 * $4 / c : 0), $5 }' "$dir/t"
}

# The median and the least of the numbers on standard input, one a line.
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
best() { sort -g | head -n 1; }
