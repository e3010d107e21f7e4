#!/usr/bin/env bash
# Fails when a source file includes a header of a library its own target
# does not link. The targets and what they link come from the CMakeLists.txt
# files themselves (morwick_library, morwick_program, add_library,
# add_executable, target_link_libraries): a library's DEPS are PUBLIC, so a
# target may include the headers of its own sources and of every library it
# links, directly or through another. That is the layering: a lower layer
# links no higher one, and no program links another.
# The build holds the same rule for includes from the top of the tree (each
# library sees only the header trees of what it links), but a relative
# include ("../common/X.h") is found beside the including file whatever the
# include paths say: this check resolves each include as the compiler does,
# beside the file first for a quoted one, then from the top of the tree,
# for quoted and angle-bracket includes alike. A source of no target (a
# tool built by hand) links nothing of ours. Tests, benchmarks and cmake/
# are not checked.
# Prints one line per offending include and ends non-zero when there is one.
#   scripts/check-layers.sh [root]     checks the tree at root (default: this one)
#   scripts/check-layers.sh --self-test
#                                      checks a copy of this tree, then the copy
#                                      with each include of a table planted in it:
#                                      the check must pass and fail as the table says
set -euo pipefail
cd "$(dirname "$0")/.."
SELF="$PWD/scripts/check-layers.sh"

if [ "${1:-}" = --self-test ]; then
  copy=$(mktemp -d)
  trap 'rm -rf "$copy"' EXIT
  git ls-files -z -- '*.cpp' '*.h' '*CMakeLists.txt' | grep -z -v -E '^(tests|bench)/' |
    xargs -0 cp --parents -t "$copy"
  failed=0
  bash "$SELF" "$copy" >/dev/null || { echo "layers self-test: the tree as it is fails"; failed=1; }
  # file to plant in | include planted | pass or fail
  while IFS='|' read -r file include expect; do
    [ -n "$file" ] || continue
    cp "$copy/$file" "$copy/$file.orig"
    printf '%s\n' "$include" >> "$copy/$file"
    if out=$(bash "$SELF" "$copy" 2>&1); then got=pass; else got=fail; fi
    mv "$copy/$file.orig" "$copy/$file"
    if [ "$got" != "$expect" ]; then
      echo "layers self-test: $file with $include: expected $expect, got $got"
      printf '%s\n' "$out" | sed 's/^/  /'
      failed=1
    elif [ "$got" = fail ] && ! grep -qF "$file includes" <<<"$out"; then
      echo "layers self-test: $file with $include failed without naming it"
      failed=1
    fi
  done <<'EOF'
bdeconfig/BdeConfig.cpp|#include "../common/ErrorLog.h"|fail
common/ErrorLog.cpp|#include "../bdeconfig/BdeConfig.h"|fail
viewer/dialogs/FrmLoading.cpp|#include "../sound/AlarmPlayer.h"|fail
viewer/dialogs/FrmLoading.cpp|#include <viewer/mainwindow/MainForm.h>|fail
viewer/document/ScreenModel.h|#include "viewer/threads/HistoryThread.h"|fail
editor/EditorModel.cpp|#include "../viewer/document/ScreenModel.h"|fail
tools/assets/make_icons.cpp|#include "../../common/ErrorLog.h"|fail
controls/instruments/Tank.cpp|#include "../../common/ErrorLog.h"|pass
controls/instruments/Tank.cpp|#include "../TimeTrack.h"|pass
localdb/LocalTables.cpp|#include <bdeconfig/EngineAlias.h>|pass
viewer/mainwindow/MainForm.cpp|#include "../../platform/Prompter.h"|pass
EOF
  [ "$failed" = 0 ] || { echo "layers self-test: FAIL"; exit 1; }
  echo "layers self-test: the check passes the tree and fails each planted include"
  exit 0
fi

ROOT=${1:-.}
cd "$ROOT"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  FILES=$(git ls-files)
else
  FILES=$(find . -type f | sed 's|^\./||')
fi
FILES=$(printf '%s\n' "$FILES" | grep -v -E '^(tests|bench|cmake)/' || true)
SOURCES=$(printf '%s\n' "$FILES" | grep -E '\.(cpp|h)$' || true)
LISTS=$(printf '%s\n' "$FILES" | grep -E '(^|/)CMakeLists\.txt$' || true)

# The targets: one line per call, "call folder word...", comments cut and a
# call's lines joined.
CALLS=$(printf '%s\n' "$LISTS" | xargs -r awk '
  FNR == 1 { if (text != "") emit(); text = ""; dir = FILENAME; sub(/\/?CMakeLists\.txt$/, "", dir); if (dir == "") dir = "." }
  { sub(/#.*/, ""); text = text " " $0 }
  END { if (text != "") emit() }
  function emit(   rest, m, call) {
    rest = text
    while (match(rest, /(morwick_library|morwick_program|add_library|add_executable|target_link_libraries)[ \t]*\([^)]*\)/)) {
      call = substr(rest, RSTART, RLENGTH)
      rest = substr(rest, RSTART + RLENGTH)
      sub(/\)$/, "", call)
      m = index(call, "(")
      name = substr(call, 1, m - 1); sub(/[ \t]+$/, "", name)
      print name " " dir " " substr(call, m + 1)
    }
  }')

printf '%s\n' "$SOURCES" | xargs -r grep -H -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]' |
  awk -v calls="$CALLS" -v sources="$SOURCES" '
    function dirname(path,   k) {
      k = match(path, /\/[^\/]*$/)
      return k ? substr(path, 1, k - 1) : "."
    }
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
    function under(path, dir) { return dir == "." || index(path, dir "/") == 1 }
    # Whether target t links d, itself or through the libraries it links.
    function links(t, d,   k, n, list) {
      if (t == d) return 1
      if ((t SUBSEP d) in reach) return reach[t, d]
      reach[t, d] = 0  # a cycle links nothing more
      n = split(deps[t], list, " ")
      for (k = 1; k <= n; k++)
        if (list[k] in folder && links(list[k], d)) { reach[t, d] = 1; break }
      return reach[t, d]
    }
    BEGIN {
      ncalls = split(calls, rows, "\n")
      for (i = 1; i <= ncalls; i++) {
        n = split(rows[i], w, /[[:space:]]+/)
        if (n < 3) continue
        call = w[1]; dir = w[2]; name = w[3]; mode = "srcs"
        if (call == "target_link_libraries") {
          for (k = 4; k <= n; k++)
            if (w[k] !~ /^(PUBLIC|PRIVATE|INTERFACE)$/) deps[name] = deps[name] " " w[k]
          continue
        }
        folder[name] = dir; kind[name] = call
        for (k = 4; k <= n; k++) {
          if (w[k] ~ /^(DEPS|EXCLUDE|STATIC|SHARED|INTERFACE|OBJECT)$/) { mode = w[k]; continue }
          if (mode == "DEPS") deps[name] = deps[name] " " w[k]
          else if (mode == "EXCLUDE") { gsub(/"/, "", w[k]); exclude[name] = exclude[name] "\n" w[k] }
          else if (mode == "srcs" && call == "add_executable") listed[name, normal(dir "/" w[k])] = 1
        }
      }
      # Each source to its target, as the CMake functions pick them:
      # morwick_library takes every source below its folder but main.cpp and
      # what its EXCLUDE patterns match, morwick_program its folder'"'"'s
      # main.cpp, add_executable the sources it names.
      n = split(sources, list, "\n")
      for (i = 1; i <= n; i++) {
        s = list[i]
        if (s == "") continue
        known[s] = 1
        for (t in folder) {
          d = folder[t]
          if (kind[t] == "morwick_program")
            mine = s == (d == "." ? "" : d "/") "main.cpp"
          else if (kind[t] == "add_executable")
            mine = (t SUBSEP s) in listed
          else if (kind[t] == "morwick_library") {
            mine = under(s, d) && s !~ /(^|\/)main\.cpp$/
            m = split(exclude[t], ex, "\n")
            for (k = 1; k <= m && mine; k++)
              if (ex[k] != "" && ("/" s) ~ ex[k]) mine = 0
          } else
            mine = 0
          if (mine) owner[s] = owner[s] " " t
        }
      }
    }
    # Whether a source of the file'"'"'s targets may include header h.
    function allowed(file, h,   a, b, na, nb, i, j) {
      if (!(file in owner))
        return !(h in owner) && dirname(h) == dirname(file)
      if (!(h in owner)) return 0
      na = split(owner[file], a, " "); nb = split(owner[h], b, " ")
      for (i = 1; i <= na; i++)
        for (j = 1; j <= nb; j++)
          if (links(a[i], b[j])) return 1
      return 0
    }
    {
      file = substr($0, 1, index($0, ":") - 1)
      line = substr($0, length(file) + 2)
      quoted = line ~ /^[[:space:]]*#[[:space:]]*include[[:space:]]*"/
      header = line
      if (quoted) { sub(/^[^"]*"/, "", header); sub(/".*$/, "", header) }
      else { sub(/^[^<]*</, "", header); sub(/>.*$/, "", header) }
      dir = dirname(file)
      beside = normal((dir == "." ? "" : dir "/") header)
      if (quoted && beside in known)
        target = beside
      else if (index(header, "/") == 0)
        next  # not one of ours
      else
        target = normal(header)
      # A path that is neither beside the file nor from the top of the tree
      # but ends one of our headers ("window/X.h" for print/window/X.h) is
      # that header to an include path that reaches it: it is checked so.
      if (!(target in known) && !(header in partial)) {
        partial[header] = ""
        for (s in known)
          if (length(s) > length(header) && substr(s, length(s) - length(header)) == "/" header)
            partial[header] = s
      }
      if (!(target in known) && partial[header] != "")
        target = partial[header]
      if (!(target in known) || allowed(file, target))
        next
      from = (file in owner) ? substr(owner[file], 2) : "no target"
      to = (target in owner) ? substr(owner[target], 2) : "no target"
      print "layers: " file " includes " header ": " from " does not link " to
      bad = 1
    }
    END {
      if (bad) { print "layers: FAIL"; exit 1 }
      print "layers: every include is of a library its target links"
    }'
