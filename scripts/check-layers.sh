#!/usr/bin/env bash
# Fails when a source file includes a header of a layer above its own, or of
# a program beside its own. The layers, lowest first (a layer may include its
# own headers and those of the layers below):
#   platform < common, bdeconfig < controls, localdb
#   < viewer/document < viewer/threads < viewer/screen < viewer/dialogs, viewer/sound
#   < viewer/mainwindow < viewer (main.cpp)
# editor, print and tools sit on controls and localdb beside the viewer: none
# of the four includes another's headers. Tests are not checked.
# The build holds the same rule for the libraries: each sees only its own
# headers and those of the libraries it links.
# Prints one line per offending include and ends non-zero when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

# folder rank family; the longest folder that starts a path decides.
LAYERS="
platform 0 base
common 1 base
bdeconfig 1 base
controls 2 base
localdb 2 base
viewer/document 3 viewer
viewer/threads 4 viewer
viewer/screen 5 viewer
viewer/dialogs 6 viewer
viewer/sound 6 viewer
viewer/mainwindow 7 viewer
viewer 8 viewer
editor 3 editor
print 3 print
tools 3 tools
"

# One awk pass over every include line of the product's sources.
git ls-files -- '*.cpp' '*.h' | grep -v -E '^(tests|bench|cmake)/' |
  xargs grep -H -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' |
  awk -v layers="$LAYERS" '
    BEGIN {
      n = split(layers, rows, "\n")
      for (i = 1; i <= n; i++) {
        if (split(rows[i], f, " ") == 3) {
          folders[++count] = f[1]; rank[f[1]] = f[2]; family[f[1]] = f[3]
        }
      }
    }
    # The longest layer folder that starts path; empty outside the layers.
    function layer(path,   i, best) {
      best = ""
      for (i = 1; i <= count; i++)
        if (index(path, folders[i] "/") == 1 && length(folders[i]) > length(best))
          best = folders[i]
      return best
    }
    {
      file = substr($0, 1, index($0, ":") - 1)
      header = $0
      sub(/^[^"]*"/, "", header)
      sub(/".*$/, "", header)
      if (index(header, "/") == 0)
        next  # a header beside the file
      from = layer(file); to = layer(header)
      if (from == "" || to == "")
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
