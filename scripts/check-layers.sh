#!/usr/bin/env bash
# Fails when a source file includes a header of a library its own target
# does not link, and when a CMake link goes up the layers. The targets and what they link come from the CMakeLists.txt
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
# The links themselves are read against the ranks of the folders (RANKS
# below): a target may link one of ours only in its own folder or in a
# folder of a lower rank; inside a program's folder the same holds for the
# sub-folders' minor ranks, and a program may link any library of its own
# folder. A target of a folder that has no rank may link nothing of ours.
# Prints one line per offending include or link and ends non-zero when
# there is one.
#   scripts/check-layers.sh [root]     checks the tree at root (default: this one)
#   scripts/check-layers.sh --self-test
#                                      checks a copy of this tree, then the copy
#                                      with each row of a table planted in it (an
#                                      include in a source, a link in a CMakeLists.txt,
#                                      or both): the check must pass and fail as the
#                                      table says, and name each planted fault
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
  # pass or fail | file to plant in | line planted [| file | line ...]
  while IFS= read -r row; do
    [ -n "$row" ] || continue
    IFS='|' read -r -a cell <<<"$row"
    expect=${cell[0]}
    for ((k = 1; k + 1 < ${#cell[@]}; k += 2)); do
      cp "$copy/${cell[k]}" "$copy/${cell[k]}.orig"
      printf '%s\n' "${cell[k + 1]}" >>"$copy/${cell[k]}"
    done
    if out=$(bash "$SELF" "$copy" 2>&1); then got=pass; else got=fail; fi
    for ((k = 1; k + 1 < ${#cell[@]}; k += 2)); do
      [ -e "$copy/${cell[k]}.orig" ] && mv "$copy/${cell[k]}.orig" "$copy/${cell[k]}"
    done
    if [ "$got" != "$expect" ]; then
      echo "layers self-test: ${row#*|}: expected $expect, got $got"
      printf '%s\n' "$out" | sed 's/^/  /'
      failed=1
    elif [ "$got" = fail ]; then
      # Each planted fault is named: an include by its file, a link by its
      # CMakeLists.txt and the library it links.
      for ((k = 1; k + 1 < ${#cell[@]}; k += 2)); do
        file=${cell[k]} line=${cell[k + 1]}
        case $file in
        *CMakeLists.txt)
          dep=${line%)}
          dep=${dep##* }
          { grep -F "$file: " <<<"$out" | grep -qF "links $dep"; } ||
            { echo "layers self-test: $file with $line failed without naming it"; failed=1; } ;;
        *)
          grep -qF "$file includes" <<<"$out" ||
            { echo "layers self-test: $file with $line failed without naming it"; failed=1; } ;;
        esac
      done
    fi
  done <<'EOF'
fail|bdeconfig/BdeConfig.cpp|#include "../common/ErrorLog.h"
fail|common/ErrorLog.cpp|#include "../bdeconfig/BdeConfig.h"
fail|viewer/dialogs/FrmLoading.cpp|#include "../sound/AlarmPlayer.h"
fail|viewer/dialogs/FrmLoading.cpp|#include <viewer/mainwindow/MainForm.h>
fail|viewer/document/ScreenModel.h|#include "viewer/threads/HistoryThread.h"
fail|editor/EditorModel.cpp|#include "../viewer/document/ScreenModel.h"
fail|tools/assets/make_icons.cpp|#include "../../common/ErrorLog.h"
pass|controls/instruments/Tank.cpp|#include "../../common/ErrorLog.h"
pass|controls/instruments/Tank.cpp|#include "../TimeTrack.h"
pass|localdb/LocalTables.cpp|#include <bdeconfig/EngineAlias.h>
pass|viewer/mainwindow/MainForm.cpp|#include "../../platform/Prompter.h"
fail|controls/CMakeLists.txt|target_link_libraries(morwick_controls PUBLIC morwick_viewer_screen)|controls/TimeTrack.cpp|#include "viewer/screen/MDIScreenForm.h"
fail|controls/CMakeLists.txt|target_link_libraries(morwick_controls PUBLIC morwick_viewer_screen)
fail|controls/CMakeLists.txt|morwick_library(morwick_controls_extra DEPS morwick_common morwick_editor)
fail|platform/CMakeLists.txt|target_link_libraries(morwick_platform PRIVATE morwick_common)
fail|common/CMakeLists.txt|target_link_libraries(morwick_common PUBLIC morwick_localdb)
fail|localdb/CMakeLists.txt|target_link_libraries(morwick_localdb PUBLIC morwick_controls)
fail|bdeconfig/CMakeLists.txt|target_link_libraries(morwick_bdeconfig PUBLIC morwick_common)
fail|editor/dialogs/CMakeLists.txt|target_link_libraries(morwick_editor_dialogs PUBLIC morwick_viewer_document)
fail|print/pages/CMakeLists.txt|target_link_libraries(morwick_print_pages PUBLIC morwick_viewer_threads)
fail|tools/witsml-sim/CMakeLists.txt|target_link_libraries(witsml_sim PUBLIC morwick_viewer_threads)
fail|viewer/document/CMakeLists.txt|target_link_libraries(morwick_viewer_document PUBLIC morwick_viewer_screen)
fail|viewer/screen/CMakeLists.txt|target_link_libraries(morwick_viewer_screen PUBLIC morwick_viewer_dialogs)
fail|editor/CMakeLists.txt|target_link_libraries(morwick_editor PUBLIC morwick_editor_windows)
fail|print/CMakeLists.txt|target_link_libraries(morwick_print PUBLIC morwick_print_window)
pass|controls/CMakeLists.txt|target_link_libraries(morwick_controls PUBLIC morwick_common)
pass|viewer/screen/CMakeLists.txt|target_link_libraries(morwick_viewer_screen PRIVATE morwick_localdb)
pass|print/window/CMakeLists.txt|target_link_libraries(morwick_print_window PRIVATE morwick_localdb)
pass|editor/CMakeLists.txt|target_link_libraries(Selvane PRIVATE morwick_editor_dialogs)
EOF
  [ "$failed" = 0 ] || { echo "layers self-test: FAIL"; exit 1; }
  echo "layers self-test: the check passes the tree and fails each planted include and link"
  exit 0
fi

ROOT=${1:-.}
cd "$ROOT"

# The layers, lowest first: a folder, its rank and, inside a program's
# folder, its minor rank (the folder itself is where the program's main is,
# and for the editor and the print program also their lowest library).
# A folder's targets take the rank of the longest folder listed that holds
# them.
RANKS='
platform 0 0
common 1 0
bdeconfig 1 0
controls 2 0
localdb 2 0
tools 3 0
viewer 3 5
viewer/document 3 1
viewer/sound 3 1
viewer/threads 3 2
viewer/screen 3 3
viewer/dialogs 3 3
viewer/mainwindow 3 4
editor 3 0
editor/controls 3 1
editor/dialogs 3 2
editor/windows 3 3
print 3 0
print/pages 3 1
print/window 3 2
'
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

{ printf '%s\n' "$SOURCES" | xargs -r grep -H -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]' || true; } |
  awk -v calls="$CALLS" -v sources="$SOURCES" -v ranks="$RANKS" '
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
    # Whether target t links d, itself or through the libraries it links;
    # a link up the layers grants no includes.
    function links(t, d,   k, n, list) {
      if (t == d) return 1
      if ((t SUBSEP d) in reach) return reach[t, d]
      reach[t, d] = 0  # a cycle links nothing more
      n = split(deps[t], list, " ")
      for (k = 1; k <= n; k++)
        if (list[k] in folder && uplink(t, folder[t], list[k]) == "" && links(list[k], d)) {
          reach[t, d] = 1
          break
        }
      return reach[t, d]
    }
    BEGIN {
      nr = split(ranks, rl, "\n")
      for (i = 1; i <= nr; i++)
        if (split(rl[i], rw, " ") == 3) { rank[rw[1]] = rw[2] + 0; minor[rw[1]] = rw[3] + 0 }
      ncalls = split(calls, rows, "\n")
      for (i = 1; i <= ncalls; i++) {
        n = split(rows[i], w, /[[:space:]]+/)
        if (n < 3) continue
        call = w[1]; dir = w[2]; name = w[3]; mode = "srcs"
        if (call == "target_link_libraries") {
          for (k = 4; k <= n; k++)
            if (w[k] !~ /^(PUBLIC|PRIVATE|INTERFACE)$/) {
              deps[name] = deps[name] " " w[k]
              edge[++nedges] = name SUBSEP w[k] SUBSEP dir
            }
          continue
        }
        folder[name] = dir; kind[name] = call
        for (k = 4; k <= n; k++) {
          if (w[k] ~ /^(DEPS|EXCLUDE|STATIC|SHARED|INTERFACE|OBJECT)$/) { mode = w[k]; continue }
          if (mode == "DEPS") { deps[name] = deps[name] " " w[k]; edge[++nedges] = name SUBSEP w[k] SUBSEP dir }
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
    # The folder of RANKS that holds dir ("" when none does).
    function ranked(dir,   best, r) {
      best = ""
      for (r in rank)
        if ((dir == r || index(dir, r "/") == 1) && length(r) > length(best)) best = r
      return best
    }
    function top(dir) { sub(/\/.*/, "", dir); return dir }
    # Why target t of folder tdir may not link target d ("" when it may).
    function uplink(t, tdir, d,   a, b) {
      a = ranked(tdir); b = ranked(folder[d])
      if (a == "") return tdir " has no rank in the layers"
      if (b == "") return folder[d] " has no rank in the layers"
      if (a == b) return ""
      if (top(a) != top(b)) {
        if (rank[a] > rank[b]) return ""
        return rank[a] == rank[b] ? "another folder of the same rank (" a ", " b ")" \
                                  : "a lower layer links a higher one (" a " below " b ")"
      }
      if (kind[t] == "morwick_program" || minor[a] > minor[b]) return ""
      return minor[a] == minor[b] ? "another folder of the same rank in its program (" a ", " b ")" \
                                  : "a lower layer of its program links a higher one (" a " below " b ")"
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
      print "layers: " file " includes " header ": " from " does not link " to " down the layers"
      bad = 1
    }
    END {
      for (i = 1; i <= nedges; i++) {
        split(edge[i], e, SUBSEP)
        t = e[1]; d = e[2]; dir = e[3]
        if (!(d in folder)) continue  # not one of ours
        why = uplink(t, (t in folder) ? folder[t] : dir, d)
        if (why == "") continue
        print "layers: " (dir == "." ? "" : dir "/") "CMakeLists.txt: " t " links " d ": " why
        bad = 1
      }
      if (bad) { print "layers: FAIL"; exit 1 }
      print "layers: every include is of a library its target links, every link goes down the layers"
    }'
