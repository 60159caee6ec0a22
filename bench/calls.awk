# Instructions per call of a function, from a callgrind file whose
# collection was on inside it only (--toggle-collect): the file's total over
# the calls made to it. The function is named by the start of its name
# (-v fn=...; a trailing * is dropped), so that the copies a compiler makes
# of it for other processors count as well; the copy called most is the one
# that ran.
BEGIN { sub(/\*$/, "", fn) }
/^c?fn=\([0-9]+\) / {
  if (index(substr($0, index($0, " ") + 1), fn) == 1) ids[substr($1, index($1, "("))] = 1
}
/^cfn=/ { id = substr($1, 5); calling = (id in ids) ? id : ""; next }
/^calls=/ { if (calling != "") calls[calling] += substr($1, 7); calling = ""; next }
/^totals:/ { total = $2 }
END {
  most = 0
  for (id in calls) if (calls[id] > most) most = calls[id]
  if (most == 0) { print "no calls of " fn " found" > "/dev/stderr"; exit 1 }
  printf "%.0f %d\n", total / most, most
}
