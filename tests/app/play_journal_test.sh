#!/usr/bin/env bash
# tools/play-journal: a journal played in a folder of its own, everything the run writes
# beside its copy, a folder of an earlier run replaced, and any other folder kept.
# usage: play_journal_test.sh ZOLMO SOURCE_FOLDER
set -u
zolmo=$(realpath "$1")
source=$(realpath "$2")
play() { ZOLMO="$zolmo" "$source/tools/play-journal" "$@"; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
cp "$source/resources/sample-journal.txt" "$dir/sample.txt"

(cd "$dir" && play sample.txt out) > "$dir/run.out" 2> "$dir/run.err" || fail "the play exited $?: $(cat "$dir/run.err")"
grep -q "^journal of this run: $dir/out/journal0001.txt$" "$dir/run.out" || fail "the run's journal is not in its folder"
held=$(cd "$dir/out" && find . -mindepth 1 -maxdepth 1 -printf '%P\n' | LC_ALL=C sort | paste -sd' ')
[ "$held" = "journal0001.txt sample.txt settings" ] || fail "the folder holds '$held'"
[ -d "$dir/out/settings/registry" ] || fail "the settings are not in the folder"
cmp -s "$dir/sample.txt" "$dir/out/sample.txt" || fail "the journal was not copied as it is"
# A second run replaces the first: the same files, the journal numbered from 1 again.
(cd "$dir" && play sample.txt out) > /dev/null 2>&1 || fail "the second play exited $?"
held2=$(cd "$dir/out" && find . -mindepth 1 -maxdepth 1 -printf '%P\n' | LC_ALL=C sort | paste -sd' ')
[ "$held2" = "$held" ] || fail "the second run left '$held2'"

# Folders that are not an earlier run's are never removed: each row a folder, the refusal
# named, and what was there kept.
mkdir "$dir/mine" && echo "my notes" > "$dir/mine/notes.txt"
echo "a file" > "$dir/plain"
for row in "mine:is not a folder of an earlier run" "plain:is not a folder of an earlier run" \
  ".:holds the journal to play" "$source:holds the sources" "$source/resources:is not a folder of an earlier run"; do
  folder=${row%%:*} why=${row#*:}
  before=$(cd "$dir" && find "$folder" -maxdepth 1 2> /dev/null | LC_ALL=C sort | md5sum)
  (cd "$dir" && play sample.txt "$folder") > /dev/null 2> "$dir/refused.err"
  rc=$?
  [ "$rc" -eq 1 ] || fail "$folder: exit code $rc, not 1"
  grep -q "$why" "$dir/refused.err" || fail "$folder: the refusal does not say it $why: $(cat "$dir/refused.err")"
  after=$(cd "$dir" && find "$folder" -maxdepth 1 2> /dev/null | LC_ALL=C sort | md5sum)
  [ "$before" = "$after" ] || fail "$folder: its files changed"
done
[ "$(cat "$dir/mine/notes.txt")" = "my notes" ] || fail "a folder of the user's lost a file"
# The program named by a path relative to the start folder.
mkdir "$dir/bin" && ln -s "$zolmo" "$dir/bin/zolmo"
(cd "$dir" && ZOLMO=bin/zolmo "$source/tools/play-journal" sample.txt out3) > /dev/null 2>&1 ||
  fail "a program named by a relative path did not play"
[ -f "$dir/out3/journal0001.txt" ] || fail "a program named by a relative path left no journal"
(cd "$dir" && play missing.txt out2) > /dev/null 2>&1 && fail "a missing journal was played"
[ -e "$dir/out2" ] && fail "a missing journal made its folder"
play > /dev/null 2>&1
[ $? -eq 2 ] || fail "no arguments is not a usage error"

[ "$failures" -eq 0 ] || exit 1
echo "play-journal: all checks passed"
