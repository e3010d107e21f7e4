#!/usr/bin/env bash
# Fails when a source file includes a header of a library its own target
# does not link, and when a CMake link goes up the layers. The targets and what they link come from the CMakeLists.txt
# files themselves (morwick_library, morwick_program, add_library,
# add_executable, target_link_libraries, target_include_directories,
# include_directories; CMake reads command names in any letter case, and
# so does this check): a library's DEPS are PUBLIC, so a
# target may include the headers of its own sources and of every library it
# links, directly or through another. That is the layering: a lower layer
# links no higher one, and no program links another. A link or an include
# folder this check cannot resolve (a variable, a generator expression)
# fails, for what it cannot read it cannot pass.
# The build holds the same rule for includes from the top of the tree (each
# library sees only the header trees of what it links), but a relative
# include ("../common/X.h") is found beside the including file whatever the
# include paths say: this check resolves each include as the compiler does,
# beside the file first for a quoted one, then from the top of the tree,
# for quoted and angle-bracket includes alike; a folder a CMakeLists.txt
# adds to a target's include path is searched too (after the top of the
# tree for a path, after the file's own folder for a bare name), so that a
# bare include of a higher folder's header is seen. A source of no target (a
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
      # CMakeLists.txt and the library it links (as written there), an
      # include folder the check cannot resolve by its CMakeLists.txt. A
      # variable set, or an include folder planted beside a source's
      # include, is no fault of its own.
      sources=0
      for ((k = 1; k + 1 < ${#cell[@]}; k += 2)); do
        case ${cell[k]} in *CMakeLists.txt) ;; *) sources=1 ;; esac
      done
      for ((k = 1; k + 1 < ${#cell[@]}; k += 2)); do
        file=${cell[k]} line=${cell[k + 1]}
        word=${line%)}
        word=${word##* }
        case $file:${line,,} in
        *CMakeLists.txt:set\(* | *CMakeLists.txt:find_library\(*) ;;
        *CMakeLists.txt:*include_directories\(*)
          [ "$sources" = 1 ] || { grep -F "$file: " <<<"$out" | grep -qF "includes from $word"; } ||
            { echo "layers self-test: $file with $line failed without naming it"; failed=1; } ;;
        *CMakeLists.txt:*)
          { grep -F "$file: " <<<"$out" | grep -qF "links $word"; } ||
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
fail|controls/CMakeLists.txt|TARGET_LINK_LIBRARIES(morwick_controls PUBLIC morwick_viewer_screen)
fail|controls/CMakeLists.txt|Target_Link_Libraries(morwick_controls PUBLIC morwick_viewer_screen)
fail|controls/CMakeLists.txt|Morwick_Library(morwick_controls_extra DEPS morwick_common morwick_editor)
fail|controls/CMakeLists.txt|target_link_libraries(morwick_controls PUBLIC ${VIEWER_LIBRARIES})
fail|controls/CMakeLists.txt|morwick_library(morwick_controls_extra DEPS morwick_common ${VIEWER_LIBRARIES})
fail|controls/CMakeLists.txt|target_link_libraries(morwick_controls PUBLIC $<TARGET_NAME:morwick_viewer_screen>)
fail|controls/CMakeLists.txt|target_link_libraries(morwick_controls PUBLIC $<$<CONFIG:Debug>:morwick_common>)
fail|controls/CMakeLists.txt|target_link_libraries(${CONTROLS} PUBLIC morwick_common)
fail|controls/CMakeLists.txt|set(CONTROLS_EXTRA morwick_viewer_screen)|controls/CMakeLists.txt|target_link_libraries(morwick_controls PUBLIC ${CONTROLS_EXTRA})
fail|CMakeLists.txt|set(CONTROLS_EXTRA morwick_common morwick_viewer_screen)|controls/CMakeLists.txt|target_link_libraries(morwick_controls PUBLIC ${CONTROLS_EXTRA})
pass|controls/CMakeLists.txt|set(CONTROLS_EXTRA morwick_common)|controls/CMakeLists.txt|target_link_libraries(morwick_controls PUBLIC ${CONTROLS_EXTRA})
pass|controls/CMakeLists.txt|find_library(CONTROLS_EXTRA m)|controls/CMakeLists.txt|target_link_libraries(morwick_controls PUBLIC ${CONTROLS_EXTRA})
pass|controls/CMakeLists.txt|Target_Link_Libraries(morwick_controls PUBLIC morwick_common)
fail|controls/CMakeLists.txt|target_include_directories(morwick_controls PRIVATE ${CMAKE_SOURCE_DIR}/viewer/screen)|controls/TimeTrack.cpp|#include "MDIScreenForm.h"
fail|controls/CMakeLists.txt|TARGET_INCLUDE_DIRECTORIES(morwick_controls PRIVATE ../viewer/screen)|controls/TimeTrack.cpp|#include "MDIScreenForm.h"
fail|controls/CMakeLists.txt|target_include_directories(morwick_controls PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/../viewer)|controls/TimeTrack.cpp|#include <screen/MDIScreenForm.h>
fail|common/CMakeLists.txt|target_include_directories(morwick_common PUBLIC ${CMAKE_SOURCE_DIR}/viewer/screen)|controls/TimeTrack.cpp|#include "MDIScreenForm.h"
fail|controls/CMakeLists.txt|include_directories(${CMAKE_SOURCE_DIR}/viewer/screen)|controls/TimeTrack.cpp|#include "MDIScreenForm.h"
fail|controls/CMakeLists.txt|target_include_directories(morwick_controls PRIVATE ${VIEWER_FOLDER})
fail|controls/CMakeLists.txt|target_include_directories(${CONTROLS} PRIVATE ${CMAKE_SOURCE_DIR}/common)
pass|controls/CMakeLists.txt|target_include_directories(morwick_controls PRIVATE ${CMAKE_SOURCE_DIR}/common)|controls/TimeTrack.cpp|#include "ErrorLog.h"
pass|controls/CMakeLists.txt|target_include_directories(morwick_controls PRIVATE ${CMAKE_SOURCE_DIR}/viewer/screen)
pass|viewer/screen/CMakeLists.txt|target_include_directories(morwick_viewer_screen PRIVATE ${CMAKE_SOURCE_DIR}/controls)|viewer/screen/MDIScreenForm.cpp|#include "TimeTrack.h"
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
  # Command names in any letter case, as CMake reads them; only a whole
  # name counts (not the end of another word).
  function emit(   rest, m, call, before) {
    rest = text
    while (match(tolower(rest), /(morwick_library|morwick_program|add_library|add_executable|target_link_libraries|target_include_directories|include_directories|set|find_library)[ \t]*\([^)]*\)/)) {
      call = substr(rest, RSTART, RLENGTH)
      before = RSTART > 1 ? substr(rest, RSTART - 1, 1) : ""
      rest = substr(rest, RSTART + RLENGTH)
      if (before ~ /[A-Za-z0-9_]/) continue
      sub(/\)$/, "", call)
      m = index(call, "(")
      name = tolower(substr(call, 1, m - 1)); sub(/[ \t]+$/, "", name)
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
    function listfile(dir) { return (dir == "." ? "" : dir "/") "CMakeLists.txt" }
    # Word with the variables set in dir or a folder above it put in, as
    # CMake reads them there; a variable set nowhere stays as it is.
    function expand(word, dir,   out, name, d, found, guard, at, span) {
      out = word
      while (match(out, /\$\{[A-Za-z0-9_]+\}/) && guard++ < 20) {
        at = RSTART; span = RLENGTH  # dirname() matches too
        name = substr(out, at + 2, span - 3)
        found = 0
        for (d = dir; ; d = dirname(d)) {
          if ((d SUBSEP name) in variable) { found = 1; break }
          if (d == ".") break
        }
        if (!found) break
        out = substr(out, 1, at - 1) variable[d, name] substr(out, at + span)
      }
      return out
    }
    # Target t, of a CMakeLists.txt in dir, links word: each library the
    # word stands for is an edge.
    function Link(t, dir, word,   words, nw, j) {
      nw = split(expand(word, dir), words, " ")
      for (j = 1; j <= nw; j++) {
        deps[t] = deps[t] " " words[j]
        edge[++nedges] = t SUBSEP words[j] SUBSEP dir SUBSEP word
      }
    }
    # What the check cannot read fails: a word with a variable or a
    # generator expression left in it.
    function unresolved(word) { return index(word, "$") > 0 }
    # Folder f, as a CMakeLists.txt in dir names it, on the include path
    # of target t (of every target in dir and below when t is "", as
    # include_directories puts it; of the targets that link t too when pub).
    function IncludeFolder(t, dir, f, pub,   g) {
      g = expand(f, dir)
      if (unresolved(t)) {
        print "layers: " listfile(dir) ": " t " includes from " f ": a target the check cannot resolve (a variable or a generator expression)"
        bad = 1
        return
      }
      gsub(/\$\{(CMAKE_SOURCE_DIR|PROJECT_SOURCE_DIR)\}/, "@top@", g)
      gsub(/\$\{(CMAKE_CURRENT_SOURCE_DIR|CMAKE_CURRENT_LIST_DIR)\}/, "@top@/" dir, g)
      if (unresolved(g)) {
        print "layers: " listfile(dir) ": " (t == "" ? "include_directories" : t) " includes from " f ": a folder the check cannot resolve (a variable or a generator expression)"
        bad = 1
        return
      }
      if (index(g, "@top@") == 1) g = substr(g, 6)
      else if (substr(g, 1, 1) == "/") return  # outside the tree: not ours
      else g = dir "/" g
      # The top of the tree is searched already; above it nothing is ours.
      g = normal(g)
      if (g == "") return
      nincs++
      incTarget[nincs] = t; incDir[nincs] = dir; incFolder[nincs] = g; incPublic[nincs] = pub || t == ""
    }
    # The folders on the include path of file, beyond the top of the tree,
    # one a line.
    function includePath(file,   a, na, i, j, o, out) {
      if (file in pathOf) return pathOf[file]
      out = ""
      na = split(owner[file], a, " ")
      for (j = 1; j <= nincs; j++)
        for (i = 1; i <= na; i++) {
          o = a[i]
          if (incTarget[j] == "" ? (folder[o] == incDir[j] || under(folder[o], incDir[j])) \
                                 : (o == incTarget[j] || (incPublic[j] && links(o, incTarget[j])))) {
            out = out "\n" incFolder[j]
            break
          }
        }
      pathOf[file] = out
      return out
    }
    # Header h as the include path of file finds it ("" when it does not).
    function onIncludePath(file, h,   p, np, i, c) {
      np = split(includePath(file), p, "\n")
      for (i = 1; i <= np; i++) {
        if (p[i] == "") continue
        c = normal((p[i] == "." ? "" : p[i] "/") h)
        if (c in known) return c
      }
      return ""
    }
    BEGIN {
      nr = split(ranks, rl, "\n")
      for (i = 1; i <= nr; i++)
        if (split(rl[i], rw, " ") == 3) { rank[rw[1]] = rw[2] + 0; minor[rw[1]] = rw[3] + 0 }
      ncalls = split(calls, rows, "\n")
      # The variables first, wherever they are set: set() words, and
      # find_library() results, which are files outside the tree.
      for (i = 1; i <= ncalls; i++) {
        n = split(rows[i], w, /[[:space:]]+/)
        if (n < 3 || (w[1] != "set" && w[1] != "find_library")) continue
        value = ""
        if (w[1] == "find_library")
          value = "@outside@"
        else
          for (k = 4; k <= n && w[k] != "CACHE" && w[k] != "PARENT_SCOPE"; k++) {
            gsub(/"/, "", w[k])
            value = value (value == "" ? "" : " ") w[k]
          }
        variable[w[2], w[3]] = value
      }
      for (i = 1; i <= ncalls; i++) {
        n = split(rows[i], w, /[[:space:]]+/)
        if (n < 3 || w[1] == "set" || w[1] == "find_library") continue
        call = w[1]; dir = w[2]; mode = "srcs"
        for (k = 3; k <= n; k++) gsub(/"/, "", w[k])
        name = w[3]
        if (call == "include_directories") {
          for (k = 3; k <= n; k++)
            if (w[k] !~ /^(SYSTEM|BEFORE|AFTER)$/) IncludeFolder("", dir, w[k], 1)
          continue
        }
        if (call == "target_include_directories") {
          pub = 0
          for (k = 4; k <= n; k++) {
            if (w[k] ~ /^(SYSTEM|BEFORE|AFTER)$/) continue
            if (w[k] ~ /^(PUBLIC|PRIVATE|INTERFACE)$/) { pub = w[k] != "PRIVATE"; continue }
            IncludeFolder(name, dir, w[k], pub)
          }
          continue
        }
        if (call == "target_link_libraries") {
          for (k = 4; k <= n; k++)
            if (w[k] !~ /^(PUBLIC|PRIVATE|INTERFACE)$/) Link(name, dir, w[k])
          continue
        }
        folder[name] = dir; kind[name] = call
        for (k = 4; k <= n; k++) {
          if (w[k] ~ /^(DEPS|EXCLUDE|STATIC|SHARED|INTERFACE|OBJECT)$/) { mode = w[k]; continue }
          if (mode == "DEPS") Link(name, dir, w[k])
          else if (mode == "EXCLUDE") exclude[name] = exclude[name] "\n" w[k]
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
      else if (index(header, "/") == 0) {
        target = (file in owner) ? onIncludePath(file, header) : ""
        if (target == "") next  # not one of ours
      } else {
        target = normal(header)
        if (!(target in known) && (file in owner) && onIncludePath(file, header) != "")
          target = onIncludePath(file, header)
      }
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
        # As the CMakeLists.txt writes it, and what it stands for.
        named = e[4] == d ? d : e[4] " (" d ")"
        if (unresolved(t) || unresolved(d)) {
          print "layers: " listfile(dir) ": " t " links " named ": " (unresolved(d) ? "a link" : "a target") " the check cannot resolve (a variable or a generator expression)"
          bad = 1
          continue
        }
        if (!(d in folder)) continue  # not one of ours
        why = uplink(t, (t in folder) ? folder[t] : dir, d)
        if (why == "") continue
        print "layers: " listfile(dir) ": " t " links " named ": " why
        bad = 1
      }
      if (bad) { print "layers: FAIL"; exit 1 }
      print "layers: every include is of a library its target links, every link goes down the layers"
    }'
