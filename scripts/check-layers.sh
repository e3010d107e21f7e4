#!/usr/bin/env bash
# Fails when a source file includes a header of a layer above its own, or of
# a program beside its own. The layers, lowest first (a layer may include its
# own headers and those of the layers below):
#   platform < common, bdeconfig < controls, localdb
#   < viewer/document < viewer/threads < viewer/screen < viewer/dialogs, viewer/sound
#   < viewer/mainwindow < viewer (main.cpp)
# editor, print and tools sit on controls and localdb beside the viewer: none
# of the four includes another's headers. Inside a program each sub-folder
# is a layer of its own:
#   editor (model, file, clipboard) < editor/controls < editor/dialogs
#   < editor/windows < editor/main.cpp
#   print (job records, reader) < print/pages < print/window < print/main.cpp
# A program's main.cpp sits in the folder of its lowest layer but is its top
# one; the table ranks it by its own path. Tests are not checked.
# The build holds the same rule for the libraries: each sees only its own
# headers and those of the libraries it links; a relative include
# ("../screen/X.h") is found beside the including file whatever the include
# paths say, so this check resolves it as the compiler does. A folder of
# product sources missing from the table fails too, so that a new folder is
# ranked when it is made.
# Prints one line per offending include and ends non-zero when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

# folder (or file) rank family: a file belongs to the layer named by its own
# path when the table has it, else to the layer of its folder.
LAYERS="
platform 0 base
common 1 base
bdeconfig 1 base
controls 2 base
controls/instruments 2 base
localdb 2 base
viewer/document 3 viewer
viewer/threads 4 viewer
viewer/screen 5 viewer
viewer/dialogs 6 viewer
viewer/sound 6 viewer
viewer/mainwindow 7 viewer
viewer 8 viewer
editor 3 editor
editor/controls 4 editor
editor/dialogs 5 editor
editor/windows 6 editor
editor/main.cpp 7 editor
print 3 print
print/pages 4 print
print/window 5 print
print/main.cpp 6 print
tools/assets 3 tools
tools/demo-setup 3 tools
tools/patterns 3 tools
tools/witsml-sim 3 tools
"

# Every product source, so that an include is resolved the way the compiler
# does: beside the including file first, then from the top of the tree.
SOURCES=$(git ls-files -- '*.cpp' '*.h' | grep -v -E '^(tests|bench|cmake)/')

# One awk pass over every include line of the product's sources.
printf '%s\n' "$SOURCES" | xargs grep -H -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' |
  awk -v layers="$LAYERS" -v sources="$SOURCES" '
    BEGIN {
      n = split(layers, rows, "\n")
      for (i = 1; i <= n; i++)
        if (split(rows[i], f, " ") == 3) {
          rank[f[1]] = f[2]; family[f[1]] = f[3]
        }
      n = split(sources, list, "\n")
      for (i = 1; i <= n; i++) {
        known[list[i]] = 1
        # A folder that holds product sources and has no rank would pass
        # unchecked: every such folder is named in the table above.
        folder = dirname(list[i])
        if (list[i] != "" && !(folder in rank) && !(folder in told)) {
          print "layers: " folder " holds product sources but has no layer"
          told[folder] = 1; bad = 1
        }
      }
    }
    function dirname(path,   k) {
      k = match(path, /\/[^\/]*$/)
      return k ? substr(path, 1, k - 1) : "."
    }
    function layer(path) { return (path in rank) ? path : dirname(path) }
    # Folds "." and ".." out of a relative path; "" when it climbs out of the tree.
    function normal(path,   parts, m, i, out, depth, stack) {
      m = split(path, parts, "/")
      depth = 0
      for (i = 1; i <= m; i++) {
        if (parts[i] == "" || parts[i] == ".") continue
        if (parts[i] == "..") { if (depth == 0) return ""; depth--; continue }
        stack[++depth] = parts[i]
      }
      out = ""
      for (i = 1; i <= depth; i++) out = out (i > 1 ? "/" : "") stack[i]
      return out
    }
    {
      file = substr($0, 1, index($0, ":") - 1)
      header = $0
      sub(/^[^"]*"/, "", header)
      sub(/".*$/, "", header)
      dir = dirname(file)
      beside = normal((dir == "." ? "" : dir "/") header)
      if (beside in known)
        target = beside
      else if (index(header, "/") == 0)
        next  # not one of ours
      else
        target = normal(header)
      # A path that is neither beside the file nor from the top of the tree
      # but ends one of our headers ("window/X.h" for print/window/X.h) is
      # that header to an include path that reaches it: it is ranked so.
      if (!(target in known) && !(header in partial)) {
        partial[header] = ""
        for (s in known)
          if (length(s) > length(header) && substr(s, length(s) - length(header)) == "/" header)
            partial[header] = s
      }
      if (!(target in known) && partial[header] != "")
        target = partial[header]
      from = layer(file); to = layer(target)
      if (from == to || !(from in rank) || !(to in rank))
        next
      if (family[to] != "base" && family[from] != "base" && family[to] != family[from]) {
        print "layers: " file " includes " header ": " from " and " to " are programs side by side"
        bad = 1
      } else if (rank[to] + 0 > rank[from] + 0 || (family[from] == "base" && family[to] != "base")) {
        print "layers: " file " includes " header ": " to " is above " from
        bad = 1
      }
    }
    END {
      if (bad) { print "layers: FAIL"; exit 1 }
      print "layers: every include points down"
    }'
