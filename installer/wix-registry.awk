# Turns the registry entries one server's registration made (lines of
# reg-entries.awk, keys and names in their own case) into the WiX
# RegistryValue elements of its component, so the installer writes the
# same keys from its Registry table instead of calling the server.
#   awk -v dir='C:\Program Files\Halyard' -v files='Halyard.dll Quillet.ocx' \
#       -f wix-registry.awk Halyard.dll.entries > Halyard.dll.wxi
# Paths into `dir` become [#file] and [INSTALLDIR]; anything this cannot
# express (per-user keys; binary, multi-string and expandable values, which
# wixl cannot write) stops the build with its key.

function fail(msg) {
  printf "wix-registry: %s\n", msg > "/dev/stderr"
  failed = 1
  exit 1
}

# The file's escapes: \\ and \" only; Wine writes others for characters
# a registration of ours never uses.
function unescape(s, line,   out, i, c, n) {
  out = ""
  n = length(s)
  for (i = 1; i <= n; i++) {
    c = substr(s, i, 1)
    if (c == "\\") {
      c = substr(s, ++i, 1)
      if (c != "\\" && c != "\"") fail("unsupported escape \\" c " in: " line)
    }
    out = out c
  }
  return out
}

function xml(s) {
  gsub(/&/, "\\&amp;", s)
  gsub(/</, "\\&lt;", s)
  gsub(/>/, "\\&gt;", s)
  gsub(/"/, "\\&quot;", s)
  return s
}

# Windows Installer reads Registry keys and values as formatted text.
function formatted_literal(s,   out, i, c, n) {
  out = ""
  n = length(s)
  for (i = 1; i <= n; i++) {
    c = substr(s, i, 1)
    if (c == "[") c = "[\\[]"
    else if (c == "]") c = "[\\]]"
    out = out c
  }
  return out
}

function replace_ci(s, from, to,   out, p) {
  out = ""
  while ((p = index(tolower(s), tolower(from))) > 0) {
    out = out substr(s, 1, p - 1) to
    s = substr(s, p + length(from))
  }
  return out s
}

function with_paths(s,   i) {
  s = formatted_literal(s)
  for (i = 1; i <= nfiles; i++) s = replace_ci(s, dir "\\" file[i], "[#" file[i] "]")
  s = replace_ci(s, dir "\\", "[INSTALLDIR]")
  # The folder on its own (a type library's HELPDIR) has no backslash;
  # [INSTALLDIR] always ends in one.
  if (tolower(s) == tolower(dir)) s = "[INSTALLDIR]"
  return s
}

function hex_value(h,   i, v) {
  v = 0
  h = tolower(h)
  for (i = 1; i <= length(h); i++) v = v * 16 + index("0123456789abcdef", substr(h, i, 1)) - 1
  return v
}

BEGIN {
  FS = "\t"
  nfiles = split(files, file, " ")
  print "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
  print "<!-- Written by installer/build-package from the server's own registration. -->"
  print "<Include>"
}

$2 != "HKLM" { fail("a per-machine package cannot write " $2 " keys: " $0) }

$1 == "K" { keys[++nkeys] = $3; next }

$1 == "V" {
  hasvalue[$3] = 1
  key = with_paths(unescape($3, $0))
  name = $4 == "@" ? "" : " Name=\"" xml(formatted_literal(unescape($4, $0))) "\""
  v = $5
  if (v ~ /^"/ && v ~ /"$/ && length(v) >= 2) {
    type = "string"
    value = with_paths(unescape(substr(v, 2, length(v) - 2), $0))
    # (wixl itself doubles a leading #, which would read as a number.)
    if (value == "") fail("an empty string value cannot be written by the Registry table: " $0)
  } else if (v ~ /^dword:[0-9a-fA-F]+$/) {
    type = "integer"
    value = hex_value(substr(v, 7))
    if (value >= 2147483648) value -= 4294967296
  } else {
    fail("unsupported value type: " $0)
  }
  printf "  <RegistryValue Root=\"HKLM\" Key=\"%s\"%s Type=\"%s\" Value=\"%s\"/>\n", xml(key), name, type, xml(value)
  next
}

{ fail("not a registry entry: " $0) }

END {
  if (failed) exit 1
  # A key without values of its own: created on install, removed with the
  # product ("*").
  for (i = 1; i <= nkeys; i++)
    if (!(keys[i] in hasvalue))
      printf "  <RegistryValue Root=\"HKLM\" Key=\"%s\" Name=\"*\" Type=\"string\" Value=\"\"/>\n", xml(with_paths(unescape(keys[i], keys[i])))
  print "</Include>"
}
