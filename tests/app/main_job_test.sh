#!/usr/bin/env bash
# The zolmo executable end to end: a new project stored and read back, and files that are
# not documents refused with exit code 1 (never a crash).
set -u
zolmo="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

"$zolmo" --new "$dir/a.zmo" --imperial > "$dir/new.txt" || fail "--new exited $?"
# Seeded, --new makes the same bytes each time; unseeded, each project has GUIDs of its own.
ZOLMO_GUID_SEED=5 "$zolmo" --new "$dir/s1.zmo" > /dev/null || fail "a seeded --new exited $?"
ZOLMO_GUID_SEED=5 "$zolmo" --new "$dir/s2.zmo" > /dev/null || fail "a seeded --new exited $?"
cmp -s "$dir/s1.zmo" "$dir/s2.zmo" || fail "two seeded --new runs stored different bytes"
"$zolmo" --new "$dir/u1.zmo" > /dev/null && "$zolmo" --new "$dir/u2.zmo" > /dev/null || fail "--new exited $?"
cmp -s "$dir/u1.zmo" "$dir/u2.zmo" && fail "two unseeded --new runs stored the same GUIDs"
ZOLMO_GUID_SEED=x "$zolmo" --new "$dir/s3.zmo" > /dev/null 2> "$dir/seed.err" && fail "a seed that is no number was taken"
grep -q "ZOLMO_GUID_SEED is no number" "$dir/seed.err" || fail "a seed that is no number is not explained"
[ -e "$dir/s3.zmo" ] && fail "a refused seed still made a project"
rm -f "$dir"/s?.zmo "$dir"/u?.zmo
grep -q "imperial project" "$dir/new.txt" || fail "--new did not report the project"
# The project is a compound file of one stream that holds the document.
if command -v gsf > /dev/null; then
  [ "$(gsf list "$dir/a.zmo" | grep -c Contents)" -eq 1 ] || fail "--new did not write one stream Contents"
  gsf cat "$dir/a.zmo" Contents | head -c 8 | grep -q ZOLMODOC || fail "Contents does not hold the document"
fi
"$zolmo" --dump "$dir/a.zmo" > "$dir/dump.txt" || fail "--dump exited $?"
grep -q "records (11):" "$dir/dump.txt" || fail "the dump does not list the ten records and the default types"
grep -q "display units 4 accuracy 5" "$dir/dump.txt" || fail "imperial units not read back"
grep -q "styles: 20 colours, 10 line styles, 4 materials, pens at 6 scales" "$dir/dump.txt" ||
  fail "the dump does not show the default style tables"
grep -q "style of category -2000011 pen 2 colour -49 line style -1 material -11" "$dir/dump.txt" ||
  fail "the dump does not show the style of Walls"
grep -q "default types: 0 of 22 set" "$dir/dump.txt" || fail "the dump does not show the default types"
grep -q "owner family: none" "$dir/dump.txt" || fail "the dump does not show the owner family"
grep -q "lengths in feet and fractional inches to 1/32 inch" "$dir/dump.txt" ||
  fail "the dump does not name the imperial units"
"$zolmo" > "$dir/default.txt" || fail "the default run exited $?"
grep -q "lengths in millimetres to 2 decimal places" "$dir/default.txt" ||
  fail "the default run does not name its units"
grep -q "read back: identical" "$dir/default.txt" || fail "the default run did not compare"

# The command line: help on standard output, options in any order, bad ones named.
"$zolmo" --help > "$dir/help.txt" 2> "$dir/help.err" || fail "--help exited $?"
grep -q "^usage: zolmo" "$dir/help.txt" || fail "--help printed no usage on standard output"
grep -q -- "--version" "$dir/help.txt" || fail "the usage does not list --version"
[ -s "$dir/help.err" ] && fail "--help wrote to standard error"
"$zolmo" --imperial --new "$dir/b.zmo" > /dev/null || fail "--imperial before --new exited $?"
"$zolmo" --dump "$dir/b.zmo" | grep -q "display units 4" || fail "--imperial first was lost"
for bad in "--bogus" "--new" "--dump" "--imperial" "--new $dir/c.zmo --dump $dir/a.zmo" "stray"; do
  # shellcheck disable=SC2086
  "$zolmo" $bad > /dev/null 2> "$dir/bad.err"
  rc=$?
  [ "$rc" -eq 2 ] || fail "'$bad' gave exit code $rc"
  grep -q "^zolmo: " "$dir/bad.err" || fail "'$bad' is not explained"
done
grep -q "unknown option '--bogus'" <("$zolmo" --bogus 2>&1) || fail "a bad option is not named"

# A file that states a model far larger than it holds, or a huge file, is refused at once.
truncate -s 2G "$dir/sparse.zmo"
timeout 2 "$zolmo" --dump "$dir/sparse.zmo" > /dev/null 2>&1
rc=$?
[ "$rc" -eq 1 ] || fail "a 2 GB sparse file gave exit code $rc (124: too slow)"
rm -f "$dir/sparse.zmo"

# Saving replaces only a document.
echo "my notes" > "$dir/notes.txt"
"$zolmo" --new "$dir/notes.txt" > /dev/null 2> "$dir/notes.err"
[ $? -eq 1 ] || fail "--new over a text file did not fail"
grep -q "not replaced" "$dir/notes.err" || fail "--new over a text file is not explained"
[ "$(cat "$dir/notes.txt")" = "my notes" ] || fail "--new replaced a text file"

# Building modules that are missing or damaged: a warning at start-up, a clear refusal
# where a command needs one, never a crash.
bin="$dir/bin"
mkdir "$bin"
cp "$zolmo" "$bin/zolmo"
modules=$(dirname "$zolmo")
cp "$modules/Brisko.so" "$bin/Brisko.so"
"$bin/zolmo" --dump "$dir/a.zmo" > /dev/null 2> "$dir/nomauvel.err"
rc=$?
[ "$rc" -eq 1 ] || fail "--dump without Mauvel gave exit code $rc"
grep -q "warning: the building module .*Mauvel.so cannot be loaded" "$dir/nomauvel.err" ||
  fail "a missing module is not reported at start-up"
grep -q "Failed to open a.zmo: the building module Mauvel.dll is missing" "$dir/nomauvel.err" ||
  fail "--dump without Mauvel is not explained"
cp "$modules/Mauvel.so" "$bin/Mauvel.so"
head -c 600 "$modules/Brisko.so" > "$bin/Brisko.so"
"$bin/zolmo" --new "$dir/cut.zmo" > /dev/null 2> "$dir/cut.err"
rc=$?
[ "$rc" -eq 0 ] || fail "--new with a truncated Brisko gave exit code $rc"
grep -q "Brisko.so cannot be loaded: a truncated shared library" "$dir/cut.err" ||
  fail "a truncated module is not reported at start-up"
grep -q "^views (" "$dir/dump.txt" || fail "the dump does not list the views"
grep -q "^drawings (" "$dir/dump.txt" || fail "the dump does not list the drawings"

size=$(stat -c %s "$dir/a.zmo")
for n in 0 1 8 20 $((size / 2)) $((size - 1)); do
  head -c "$n" "$dir/a.zmo" > "$dir/cut.zmo"
  "$zolmo" --dump "$dir/cut.zmo" > /dev/null 2>&1
  rc=$?
  [ "$rc" -eq 1 ] || fail "a file cut to $n bytes gave exit code $rc"
done
echo "not a document" > "$dir/text.zmo"
for f in "$dir/text.zmo" "$dir/missing.zmo" "$dir"; do
  "$zolmo" --dump "$f" > /dev/null 2>&1
  rc=$?
  [ "$rc" -eq 1 ] || fail "$f gave exit code $rc"
done

# The application: a project argument opens it; the switches alone make a new project
# from the default template beside the program; the settings go to the root it is given.
export ZOLMO_SETTINGS_DIR="$dir/settings"
"$zolmo" "$dir/a.zmo" > "$dir/app.txt" 2> "$dir/app.err" || fail "the application exited $?"
grep -q "^document $dir/a.zmo: 11 records" "$dir/app.txt" || fail "the application did not open the project"
[ -s "$dir/app.err" ] && fail "a fresh run warned: $(cat "$dir/app.err")"
"$zolmo" -debugmode noSplash > "$dir/app2.txt" 2>&1 || fail "the application with a switch exited $?"
grep -q "^document (untitled): 11 records" "$dir/app2.txt" || fail "no new project from the default template"
[ -d "$dir/settings/registry" ] || fail "the run kept no settings under its root"
# The sample journal plays through the message loop; the run's journal goes beside it and
# holds the same lines, comments aside.
cp "$(dirname "$zolmo")/resources/sample-journal.txt" "$dir/sample.txt" || fail "no sample journal beside the program"
"$zolmo" "$dir/sample.txt" > "$dir/play.txt" 2>&1 || fail "the sample journal exited $?"
grep -q "played the journal to its end" "$dir/play.txt" || fail "the sample journal did not play: $(cat "$dir/play.txt")"
grep -q "Timer has been stopped" "$dir/play.txt" || fail "the sample journal's commands did not run"
[ -f "$dir/journal0001.txt" ] || fail "the run's journal is not beside the played one"
diff <(grep -v "^ *'" "$dir/sample.txt" | tr -d '\r') <(grep -v "^ *'" "$dir/journal0001.txt" | tr -d '\r' | sed -e ':a' -e '/_$/N; s/  _\n *,/ ,/; ta') > "$dir/journal.diff" ||
  fail "the run's journal differs from the played one: $(cat "$dir/journal.diff")"
# A developer's warning goes into the run's journal as a comment line, not to the terminal:
# here the type library is missing beside the program.
mkdir "$dir/notlb"
cp -r "$modules/zolmo" "$modules/Brisko.so" "$modules/Mauvel.so" "$modules/templates" "$dir/notlb/"
mkdir "$dir/warn" && cp "$dir/sample.txt" "$dir/warn/sample.txt"
(cd "$dir/warn" && "$dir/notlb/zolmo" sample.txt) > "$dir/warn.out" 2> "$dir/warn.err" || fail "the play without the type library exited $?"
grep -q "Warning" "$dir/warn.err" "$dir/warn.out" && fail "the warning reached the terminal: $(cat "$dir/warn.err")"
grep -q "^ *' Warning: Failed to register typelib! (the type library .*Zolmo.tlb cannot be read" "$dir/warn/journal0001.txt" ||
  fail "the run's journal does not hold the warning"
unset ZOLMO_SETTINGS_DIR
echo "main job: all checks passed"
