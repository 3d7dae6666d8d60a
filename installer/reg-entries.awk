# Flattens a Wine registry file (system.reg, user.reg) into one line per key
# and per value, so that two states of a prefix can be compared with sort
# and comm, and a registration can be turned into installer entries:
#   K <TAB> root <TAB> key
#   V <TAB> root <TAB> key <TAB> name <TAB> value
# Keys and names keep the file's escapes (\\ and \"); "@" names the default
# value; the value is as the file writes it ("text", dword:..., hex:...),
# continuation lines joined. Timestamps and #time lines are dropped: Wine
# renews them on every write, whatever changed.
#   awk -v root=HKLM [-v fold=1] -f reg-entries.awk system.reg
# fold=1 lowers the case of keys and names, which the registry ignores.

function flush() {
  if (pending != "") print pending
  pending = ""
}

function out_key(k) {
  if (fold) k = tolower(k)
  return k
}

BEGIN { FS = "\n"; key = ""; pending = ""; joining = 0 }

joining {
  line = $0
  sub(/^[ \t]+/, "", line)
  joining = sub(/\\$/, "", line)
  pending = pending line
  next
}

/^\[/ {
  flush()
  line = $0
  sub(/\][ \t]*[0-9]*[ \t]*$/, "", line)
  key = out_key(substr(line, 2))
  print "K\t" root "\t" key
  next
}

key == "" || /^#/ || /^;/ || /^[ \t]*$/ { next }

{
  flush()
  line = $0
  if (substr(line, 1, 1) == "@") {
    name = "@"
    rest = substr(line, 3)
  } else {
    # The name runs to the first quote that no backslash escapes.
    i = 2
    n = length(line)
    while (i <= n) {
      c = substr(line, i, 1)
      if (c == "\\") { i += 2; continue }
      if (c == "\"") break
      i++
    }
    name = substr(line, 2, i - 2)
    if (fold) name = tolower(name)
    rest = substr(line, i + 2)
  }
  joining = sub(/\\$/, "", rest)
  pending = "V\t" root "\t" key "\t" name "\t" rest
}

END { flush() }
