#!/usr/bin/env bash
# The shipped house journal played as the README's first command plays it, into a folder
# of its own, and each file it leaves read back: the project, the printed page, the
# drawing file, the schedule page and the raytraced picture; the run prints no false
# alarm, its recorded journal is the played one, and a second run stores the same bytes.
# usage: house_journal_test.sh ZOLMO SOURCE_FOLDER
set -u
zolmo=$(realpath "$1")
source=$(realpath "$2")
journal=$source/resources/house-journal.txt
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
outputs() { /usr/bin/python3 "$source/tests/app/house_outputs.py" "$@"; }

# The README's first command ends by playing this journal into ./zolmo-out.
grep -m1 -q 'tools/play-journal resources/house-journal.txt zolmo-out$' "$source/README.md" ||
  fail "the README's first command does not play the house journal into zolmo-out"

strays() { find "$source/resources" "$(dirname "$zolmo")" -maxdepth 2 -name 'journal[0-9]*.txt' | LC_ALL=C sort; }
before=$(strays)
(cd "$dir" && ZOLMO="$zolmo" "$source/tools/play-journal" "$journal" out) > "$dir/run.out" 2> "$dir/run.err"
rc=$?
out=$dir/out
[ "$rc" -eq 0 ] || { fail "the play exited $rc: $(cat "$dir/run.err")"; exit 1; }
[ "$(strays)" = "$before" ] || fail "the run wrote a journal outside its folder: $(strays)"

# What a normal run prints: no error, no warning, nothing on standard error.
[ -s "$dir/run.err" ] && fail "the run wrote to standard error: $(cat "$dir/run.err")"
grep -i -E "error|warn|fail|refus|cannot|not found|abort|exception" "$dir/run.out" &&
  fail "the run printed what looks like an error"
grep -q "^zolmo: played the journal to its end$" "$dir/run.out" || fail "the run did not say it played the journal"

# Everything lands in the folder, and nothing else does.
held=$(cd "$out" && find . -mindepth 1 -maxdepth 1 -printf '%P\n' | LC_ALL=C sort | paste -sd' ')
want="house-journal.txt house.dxf house.zmo journal0001.txt page0001.png page0002.png settings walls.html"
[ "$held" = "$want" ] || fail "the folder holds '$held', not '$want'"

# The project reads back with its five walls and the units the journal set.
"$zolmo" --dump "$out/house.zmo" > "$dir/dump.txt" 2>&1 || fail "--dump of the project exited $?"
[ "$(grep -c "^id = [0-9]* StandInWall$" "$dir/dump.txt")" -eq 5 ] || fail "the project does not hold five walls"
grep -q "^units: metric; lengths in metres to 2 decimal places" "$dir/dump.txt" ||
  fail "the project does not hold the units: $(grep '^units' "$dir/dump.txt")"

# The drawing file passes the strict read and audit and holds the walls' five lines.
outputs dxf "$out/house.dxf" > "$dir/dxf.txt" 2>&1 || fail "the drawing file cannot be read: $(cat "$dir/dxf.txt")"
grep "^finding" "$dir/dxf.txt" && fail "the drawing file's audit found problems"
[ "$(grep -c "^line Walls " "$dir/dxf.txt")" -eq 5 ] || fail "the drawing file does not hold five wall lines: $(cat "$dir/dxf.txt")"
for wall in "0.000 0.000 6.000 0.000" "6.000 0.000 6.000 4.000" "6.000 4.000 0.000 4.000" \
  "0.000 4.000 0.000 0.000" "6.000 2.000 9.000 2.000"; do
  grep -q "^line Walls $wall$" "$dir/dxf.txt" || fail "the drawing file has no wall line $wall"
done

# The printed page. The 3D view looks along y: the walls, 0.2 thick and 3 high, stand from
# x = -0.1 to 9, fitted to the page's width at 240 pixels a metre and centred on it. Their
# edges are the box's top and bottom and upright lines at x = -0.1, 0, 0.1 (the walls on
# x = 0), 5.9, 6, 6.1 (the walls that meet at x = 6) and 9 (the last wall's end); between
# them the page is blank.
outputs page "$out/page0001.png" > "$dir/page.txt" 2>&1 || fail "the page cannot be read: $(cat "$dir/page.txt")"
grep -q "^size 2400 3150$" "$dir/page.txt" || fail "the page is not 8 by 10.5 inches at 300 dots per inch: $(head -1 "$dir/page.txt")"
grep -q " box 109 1215 2290 1934$" "$dir/page.txt" || fail "the walls are not fitted and centred: $(tail -1 "$dir/page.txt")"
segments=(109 1215 2290 1215 109 1934 2290 1934)
for x in 109 133 157 1547 1571 1595 2290; do segments+=("$x" 1215 "$x" 1934); done
outputs lines "$out/page0001.png" "${segments[@]}" 360 1575 1300 1575 1620 1300 2260 1300 > "$dir/lines.txt" 2>&1 ||
  fail "the page's lines cannot be read: $(cat "$dir/lines.txt")"
[ "$(grep -c "covered 1.00$" "$dir/lines.txt")" -eq 9 ] || fail "a wall's line is missing on the page: $(cat "$dir/lines.txt")"
[ "$(grep -c "covered 0.00$" "$dir/lines.txt")" -eq 2 ] || fail "the page is not blank between the lines: $(cat "$dir/lines.txt")"

# The raytraced page: the same box, the walls lit against the sky behind them.
outputs page "$out/page0002.png" > "$dir/picture.txt" 2>&1 || fail "the picture cannot be read: $(cat "$dir/picture.txt")"
outputs colours "$out/page0002.png" 1200 1000 1200 2200 400 1400 1200 1575 2000 1800 > "$dir/colours.txt" 2>&1 ||
  fail "the picture's colours cannot be read: $(cat "$dir/colours.txt")"
read -r _ _ _ sky < <(sed -n 1p "$dir/colours.txt")
[ "$(sed -n 2p "$dir/colours.txt" | cut -d' ' -f4-)" = "$sky" ] || fail "the sky is not one colour: $(cat "$dir/colours.txt")"
[ "$sky" != "255 255 255" ] || fail "the picture has no sky: $(cat "$dir/colours.txt")"
while read -r _ x y r g b; do
  [ "$r $g $b" != "$sky" ] && [ "$r $g $b" != "0 0 0" ] || fail "the wall at $x,$y is not lit: $r $g $b"
done < <(sed -n '3,$p' "$dir/colours.txt")

# The schedule page in a real browser: its title, the two fields, a row a wall, the first
# wall's mark given.
if command -v chromium > /dev/null; then
  mkdir "$dir/profile"
  timeout 90 chromium --headless --no-sandbox --disable-gpu --user-data-dir="$dir/profile" --dump-dom \
    "file://$out/walls.html" > "$dir/dom.html" 2> "$dir/chromium.log" || fail "chromium could not open the schedule page"
  outputs rows "$dir/dom.html" > "$dir/rows.txt" 2>&1 || fail "the schedule page cannot be read: $(cat "$dir/rows.txt")"
  printf 'row |%s\n' Schedule "Mark|Comments" "North|" "|" "|" "|" "|" | diff - "$dir/rows.txt" > "$dir/rows.diff" ||
    fail "the schedule page does not list the five walls with the mark given: $(cat "$dir/rows.diff")"
else
  echo "SKIP: chromium is not installed (tools/setup installs it): the schedule page is not opened in a browser"
fi

# The recorded journal is the played one, comment lines aside.
diff <(grep -v "^ *'" "$out/house-journal.txt" | tr -d '\r') \
  <(grep -v "^ *'" "$out/journal0001.txt" | tr -d '\r') > "$dir/journal.diff" ||
  fail "the run's journal differs from the played one: $(head -20 "$dir/journal.diff")"

# A second run into the same folder replaces the first and leaves the same files, the
# project byte for byte.
cp -a "$out" "$dir/first"
(cd "$dir" && ZOLMO="$zolmo" "$source/tools/play-journal" "$journal" out) > "$dir/run2.out" 2>&1 ||
  fail "the second run exited $?: $(cat "$dir/run2.out")"
cmp "$dir/first/house.zmo" "$out/house.zmo" || fail "the second run stored other project bytes"
for f in house.dxf walls.html journal0001.txt page0001.png page0002.png; do
  cmp -s "$dir/first/$f" "$out/$f" || fail "the second run wrote another $f"
done

[ "$failures" -eq 0 ] || exit 1
echo "house journal: all checks passed"
