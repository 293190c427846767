#!/usr/bin/env bash
# The zolmo command line, case by case, against the built program: options never taken
# for file names, file names kept as their bytes, and the no-option run's temporary file.
# Each row runs the program in a fresh folder and checks its exit code, a pattern of what
# it printed (standard output and error together) and what the folder holds afterwards.
set -u
zolmo=$(realpath "$1")
top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT
# Rows that name no settings folder of their own keep theirs here, never in the user's
# configuration folder, which other runs on the machine share.
export ZOLMO_SETTINGS_DIR="$top/settings"
failures=0
bad=$'bad\xff\xfe.zmo'
long=$(printf '\xfe%.0s' $(seq 251)).zmo # a 255-byte name of bytes that are not UTF-8

# row NAME EXIT PATTERN FILES -- ARGUMENTS...
#   FILES: the names the folder must hold afterwards, separated by '/', or '-' for none.
#   Environment settings go before the program as ENV=VALUE words after the '--'.
row() {
  local name=$1 want=$2 pattern=$3 files=$4
  shift 5
  local dir="$top/case$((++n))"
  mkdir "$dir"
  local env=()
  while [ $# -gt 0 ] && [[ $1 == *=* && $1 != -* ]]; do env+=("${1//@DIR@/$dir}"); shift; done
  if [ -n "${setup:-}" ]; then (cd "$dir" && eval "$setup"); fi
  (cd "$dir" && exec env "${env[@]}" "$zolmo" "$@") > "$dir/.out" 2>&1
  local got=$?
  local why=""
  [ "$got" -eq "$want" ] || why="exit code $got, not $want"
  grep -q -- "$pattern" "$dir/.out" || why="$why; no '$pattern' in what it printed"
  local held
  held=$(cd "$dir" && find . -mindepth 1 -maxdepth 1 ! -name .out -printf '%P\n' | LC_ALL=C sort | paste -sd/)
  [ "${held:--}" = "$files" ] || why="$why; the folder holds '${held:--}', not '$files'"
  if [ -n "${check:-}" ]; then (cd "$dir" && eval "$check") || why="$why; $check failed"; fi
  if [ -n "$why" ]; then
    echo "FAIL: $name: ${why#; }"
    sed 's/^/    /' "$dir/.out" | head -5
    failures=$((failures + 1))
  fi
  setup="" check=""
}
n=0

# Options are never file names, unless after "--".
row "--new takes no option for its file"  2 "needs a file name"     -   -- --new --imperial
row "--dump takes no option for its file" 2 "needs a file name"     -   -- --dump --version
row "--new with nothing after it"         2 "needs a file name"     -   -- --new
row "--new with only -- after it"         2 "needs a file name"     -   -- --new --
row "an option's name after --"           0 "stored --imperial"     "--imperial" -- --new -- --imperial
setup='"$zolmo" --new -- --version > /dev/null'
row "--dump of a file named like an option" 0 "^document --version" "--version" -- --dump -- --version
row "a word after -- that nothing takes"  2 "unexpected argument '--new'" - -- -- --new
row "an unknown option"                   2 "unknown option '--bogus'" - -- --bogus
row "--imperial without --new"            2 "goes with --new"       -   -- --imperial
row "--version with --new"                2 "takes no other option" -   -- --version --new a.zmo
row "--version"                           0 "."                     -   -- --version
row "--help"                              0 "^usage: zolmo"         -   -- --help

# File names keep their bytes, UTF-8 or not.
check='[ -f "$bad" ] && "$zolmo" --dump "$bad" | grep -q "^elements"'
row "a name that is not UTF-8"            0 "stored bad"            "$bad" -- --new "$bad"
setup='"$zolmo" --new "$bad" > /dev/null'
row "--dump of a name that is not UTF-8"  0 "^elements"             "$bad" -- --dump "$bad"
setup='"$zolmo" --new "bad$(printf "\xef\xbf\xbd\xef\xbf\xbd").zmo" > /dev/null'
row "no other file stands for it"         1 "Failed to open"        $'bad\xef\xbf\xbd\xef\xbf\xbd.zmo' -- --dump "$bad"
setup='"$zolmo" --new "$bad" > /dev/null && echo "my notes" > "bad$(printf "\xef\xbf\xbd\xef\xbf\xbd").zmo"'
row "the application opens a name that is not UTF-8 as its bytes" 0 "^document .*: 11 records" \
  $'bad\xef\xbf\xbd\xef\xbf\xbd.zmo'"/$bad/journal0001.txt/s" -- ZOLMO_SETTINGS_DIR=@DIR@/s "$bad"
row "a 255-byte name that is not UTF-8"   0 "stored"                "$long" -- --new "$long"

# A project cut short is refused in one line of the program's own: nothing the storage
# library logs reaches the terminal. The cuts fall in the header, the directory, the
# allocation table and inside its last sector.
for cut in 300 600 2000 4608 8704 9000; do
  setup='"$zolmo" --new whole.zmo > /dev/null && head -c '$cut' whole.zmo > cut.zmo'
  check='[ "$(wc -l < .out)" -eq 1 ]'
  row "--dump of a project cut at $cut bytes" 1 "^zolmo: Failed to open cut.zmo: .*truncated" \
    "cut.zmo/whole.zmo" -- --dump cut.zmo
done

# The no-option run: its own folder in the temporary folder, removed afterwards.
setup='mkdir tmp' check='[ -z "$(ls -A tmp)" ]'
row "the default run"                     0 "read back: identical"  "tmp" -- TMPDIR=@DIR@/tmp
row "a TMPDIR naming no folder"           1 "no temporary folder"   -   -- TMPDIR=@DIR@/none
setup='echo text > tmp'
row "a TMPDIR naming a file"              1 "no temporary folder"   "tmp" -- TMPDIR=@DIR@/tmp
# Links planted in the temporary folder are never written through.
setup='mkdir tmp && "$zolmo" --new victim.zmo --imperial > /dev/null && cp victim.zmo victim.copy &&
  ln -s ../victim.zmo tmp/zolmo-default-link.zmo'
check='cmp -s victim.zmo victim.copy && [ "$(ls tmp)" = "zolmo-default-link.zmo" ] && [ -L tmp/zolmo-default-link.zmo ]'
row "a link planted in the temporary folder" 0 "read back: identical" "tmp/victim.copy/victim.zmo" -- TMPDIR=@DIR@/tmp
setup='' check=''

# Journals played headless: to their end, out of sequence (naming the line), malformed;
# each run records its own journal beside the played one.
head='printf "%s\\r\\n" "'"' a journal"'" "Dim QelJrn" "Set QelJrn = QelJournalScript"'
setup="$head"' "QelJrn.Version \"0.500 (alpha)\" , \"1.082\"" "  QelJrn.Data \"PageScale\" , 1" "QelJrn.Return" > j.txt'
row "--play of a journal that plays"      0 "played the journal to its end"     "j.txt/journal0001.txt" -- --play j.txt
setup="$head"' "QelJrn.Version \"0.500 (alpha)\" , \"1.082\"" "  QelJrn.Command \"Zoom , 99999 , 99999\"" "  QelJrn.Return" "QelJrn.Return" > j.txt'
row "--play of a journal out of sequence" 103 "(journal line 5)"    "j.txt/journal0001.txt" -- --play j.txt
setup="$head"' "QelJrn.Return" > j.txt'
row "--play of a malformed journal"       1 "journal line 4: QelJrn.Return before" "j.txt/journal0001.txt" -- --play j.txt
row "--play of no file"                   1 "no journal file"       -   -- --play missing.txt
# Both ways of playing end alike: a journal out of sequence exits 103 in the application too;
# a file that is no journal (its first byte is not the comment quote) plays under neither.
setup="$head"' "QelJrn.Version \"0.500 (alpha)\" , \"1.082\"" "  QelJrn.Command \"Zoom , 99999 , 99999\"" "  QelJrn.Return" "QelJrn.Return" > j.txt'
row "a journal out of sequence"           103 "(journal line 5)"    "j.txt/journal0001.txt/s" -- ZOLMO_SETTINGS_DIR=@DIR@/s j.txt
sample=$(realpath "$(dirname "$0")/../../resources/sample-journal.txt")
setup='cp "$sample" j.txt'
row "--play of the sample journal"         0 "Timer has been stopped" "j.txt/journal0001.txt/s" -- ZOLMO_SETTINGS_DIR=@DIR@/s --play j.txt
setup='printf "QelJrn.Command \"Zoom , 99999 , 99999\"\r\n" > j.txt'
row "--play of a text that is no journal" 1 "is no journal"         "j.txt"   -- --play j.txt
setup='printf "Dim QelJrn\r\n" > j.jrn'
row "--play of a journal not named .txt"  1 "is no journal"         "j.jrn"   -- --play j.jrn

# The file argument is opened as given when it exists, whatever other names differ from it
# by case alone; a name that does not exist is respelt only when one name alone matches it.
variants='for a in m M; do for b in o O; do for c in d D; do for d in e E; do for e in l L; do
  [ "$a$b$c$d$e" = Model ] || cp d/Model.zmo "d/$a$b$c$d$e.zmo"; done; done; done; done; done'
setup='mkdir d && "$zolmo" --new d/Model.zmo --imperial > /dev/null && '"$variants"
row "the file argument as given, among names by case" 0 "^document .*/d/Model.zmo: " "d/journal0001.txt/s" \
  -- ZOLMO_SETTINGS_DIR=@DIR@/s -debugmode noSplash d/Model.zmo
setup='mkdir d && "$zolmo" --new d/Model.zmo > /dev/null'
row "a name respelt when one name alone matches" 0 "^document .*/d/Model.zmo: " "d/journal0001.txt/s" \
  -- ZOLMO_SETTINGS_DIR=@DIR@/s -debugmode noSplash d/MODEL.zmo
setup='mkdir d && "$zolmo" --new d/Model.zmo > /dev/null && cp d/Model.zmo d/model.zmo'
row "a name two names match by case alone" 1 "Failed to open" "d/journal0001.txt/s" \
  -- ZOLMO_SETTINGS_DIR=@DIR@/s -debugmode noSplash d/MODEL.zmo

# Failed saves and opens in a played journal, case by case: the program reports each with
# its message (on standard error, as nobody answers it) and exits non-zero; its own journal
# records the answer, and replaying that journal shows the same message, answered, and
# exits 0. Neither run changes a file the journal did not ask to change.
#   save_failure NAME MESSAGE COMMAND TARGET [WRAP...]: setup (a variable) prepares the
#   folder; COMMAND is Save As (57604) or Open (57601) of TARGET; WRAP runs the program
#   (a namespace with a small disk, or without the power to write anywhere). With play
#   (a variable) set to --play, the journal is played headless.
save_failure() {
  local name=$1 message=$2 command=$3 target=$4
  shift 4
  local dir="$top/failure$((++n))"
  mkdir -p "$dir" && chmod 777 "$dir"
  (cd "$dir" && eval "$setup")
  {
    printf '%s\r\n' "' $name" "Dim QelJrn" "Set QelJrn = QelJournalScript" 'QelJrn.Version "0.500 (alpha)" , "1.082"'
    if [ "$command" = 57604 ]; then
      # --play starts with a project of its own.
      [ -n "$play" ] || printf '%s\r\n' '  QelJrn.Command "Create a new project , 57600 , ID_FILE_NEW"' '  QelJrn.Return'
      printf '%s\r\n' '  QelJrn.Command " , 57604 , ID_FILE_SAVE_AS"'
    else
      printf '%s\r\n' '  QelJrn.Command "Open an existing project , 57601 , ID_FILE_OPEN"'
    fi
    printf '%s\r\n' '    QelJrn.Data "File Name"  _' "            , \"IDOK\", \"$target\"" '  QelJrn.Return' 'QelJrn.Return'
  } > "$dir/j.txt"
  local before why=""
  before=$(cd "$dir" && find . -path './s[12]' -prune -o -type f ! -name '*.txt' ! -name 'out*' -exec md5sum {} + | sort)
  for run in 1 2; do
    local played=j.txt
    [ "$run" = 2 ] && played=journal0001.txt
    (cd "$dir" && exec "$@" env ZOLMO_SETTINGS_DIR="$dir/s$run" "$zolmo" $play "$played") > "$dir/out$run" 2>&1
    local rc=$?
    if [ "$run" = 1 ]; then
      [ "$rc" -ne 0 ] || why="$why; the unanswered report exited 0"
      grep -q "^zolmo: message: $message" "$dir/out1" || why="$why; no message '$message' on standard error"
    else
      [ "$rc" -eq 0 ] || why="$why; the replay of the answered report exited $rc"
      grep -q "^zolmo: message:" "$dir/out2" && why="$why; the replay asked nobody, yet printed its message"
    fi
    [ "$(grep -c "QelJrn.Data \"MessageBox\"" "$dir/journal000$run.txt" 2> /dev/null)" = 1 ] &&
      grep -q "\"IDOK\", \"$message" "$dir/journal000$run.txt" ||
      why="$why; run $run's journal does not record the message's answer"
  done
  [ "$(cd "$dir" && find . -path './s[12]' -prune -o -type f ! -name '*.txt' ! -name 'out*' -exec md5sum {} + | sort)" = "$before" ] ||
    why="$why; a file changed"
  if [ -n "$why" ]; then
    echo "FAIL: $name: ${why#; }"
    sed 's/^/    /' "$dir/out1" | head -5
    failures=$((failures + 1))
  fi
  setup="" play=""
}
play=""
setup='echo "my notes" > notes.zmo'
save_failure "Save As onto a text file" "Failed to save document" 57604 notes.zmo
setup='echo "my notes" > notes.zmo' play=--play
save_failure "--play: Save As onto a text file" "Failed to save document" 57604 notes.zmo
setup=''
save_failure "Save As into a missing folder" "Failed to save document" 57604 none/p.zmo
save_failure "Save As under a name past the system's limit" "The path is too long to open" 57604 \
  "$(printf 'x%.0s' $(seq 300)).zmo"
setup='"$zolmo" --new damaged.zmo > /dev/null && truncate -s 5000 damaged.zmo'
save_failure "Open of a damaged file" "Failed to open document" 57601 damaged.zmo
setup='mkdir ro && chmod 555 ro'
if [ "$(id -u)" -ne 0 ]; then
  save_failure "Save As into a read-only folder" "Unable to write to p.zmo" 57604 ro/p.zmo
else
  # Root writes anywhere: the run goes without that power.
  save_failure "Save As into a read-only folder" "Unable to write to p.zmo" 57604 ro/p.zmo \
    setpriv --bounding-set -dac_override,-dac_read_search
fi
# A full disk: a tmpfs of one page, mounted in a namespace of the run's own where that is
# allowed.
if unshare -rm sh -c 'd=$(mktemp -d) && mount -t tmpfs -o size=4k tmpfs "$d"' 2> /dev/null; then
  setup='mkdir full'
  save_failure "Save As onto a full disk" "Disk full while writing p.zmo" 57604 full/p.zmo \
    unshare -rm sh -c 'mount -t tmpfs -o size=4k tmpfs full && exec "$@"' sh
else
  echo "skipped: Save As onto a full disk (no tmpfs can be mounted here)"
fi

# A journal whose last command leaves the Wall tool running plays to its end either way:
# the application's end ends the tool.
journals=$(realpath "$(dirname "$0")/journals")
wall=$(grep -n 'Create a wall' "$journals/new-save-reopen-undo.txt" | cut -d: -f1)
for option in "" --play; do
  setup='head -n '"$((wall + 1))"' "'"$journals"'/new-save-reopen-undo.txt" > j.txt && printf "QelJrn.Return\r\n" >> j.txt'
  row "${option:-the application}: a journal that ends with a tool running" 0 "played the journal to its end" \
    "j.txt/journal0001.txt/s" -- ZOLMO_SETTINGS_DIR=@DIR@/s $option j.txt
done

# A crash while a journal plays (Debug > Crash answered Yes) stops the playback and names
# the fatal error's message as the reason.
printf '%s\r\n' "' a crash" "Dim QelJrn" "Set QelJrn = QelJournalScript" 'QelJrn.Version "0.500 (alpha)" , "1.082"' \
  '  QelJrn.Command "Create a new project , 57600 , ID_FILE_NEW"' '  QelJrn.Return' \
  '  QelJrn.Command "Crash , 33253 , 33253"' '    QelJrn.Data "MessageBox"  _' \
  '            , "IDYES", "Do you really want to crash?"' '  QelJrn.Return' 'QelJrn.Return' > "$top/crash.txt"
for option in "" --play; do
  setup='cp "$top/crash.txt" j.txt'
  row "${option:-the application}: a crash in playback names its reason" 1 \
    "the journal stopped: the user asked for a crash at line" "j.txt/journal0001.txt/s" \
    -- ZOLMO_SETTINGS_DIR=@DIR@/s $option j.txt
done

# Printing from the command line: the project opens, its active view is printed to the
# headless printer (the next numbered PNG page in the start folder) and it closes again,
# unchanged; a project with no view to print says so and exits non-zero.
setup='cp "$journals/new-save-reopen-undo.txt" j.txt && ZOLMO_SETTINGS_DIR="$PWD/s" "$zolmo" j.txt > /dev/null 2>&1 &&
  cp p.zmo p.copy'
# Whether a PNG page (8-bit RGB, as the headless printer writes it) holds a pixel that is not
# white.
page_has_ink() {
  /usr/bin/python3 - "$1" << 'PY'
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
assert data[:8] == b"\x89PNG\r\n\x1a\n"
at, idat = 8, b""
while at < len(data):
    size, kind = struct.unpack(">I4s", data[at:at + 8])
    body = data[at + 8:at + 8 + size]
    if kind == b"IHDR":
        width, height, depth, colour = struct.unpack(">IIBB", body[:10])
        assert (depth, colour) == (8, 2)
    if kind == b"IDAT":
        idat += body
    at += 12 + size
raw, stride, prev = zlib.decompress(idat), width * 3 + 1, bytearray(width * 3)
for row in range(height):
    kind, line = raw[row * stride], bytearray(raw[row * stride + 1:(row + 1) * stride])
    for x in range(len(line)):
        a, b, c = line[x - 3] if x >= 3 else 0, prev[x], prev[x - 3] if x >= 3 else 0
        p = a + b - c
        paeth = a if abs(p - a) <= min(abs(p - b), abs(p - c)) else (b if abs(p - b) <= abs(p - c) else c)
        line[x] = (line[x] + (0, a, b, (a + b) >> 1, paeth)[kind]) & 255
    if any(v != 255 for v in line):
        sys.exit(0)
    prev = line
sys.exit(1)
PY
}
check='cmp -s p.zmo p.copy && page_has_ink page0001.png'
row "/p of a project prints its active view" 0 "printed p.zmo to .*/page0001.png" \
  "j.txt/journal0001.txt/journal0002.txt/p.copy/p.zmo/page0001.png/s" -- ZOLMO_SETTINGS_DIR=@DIR@/s /p p.zmo
setup='"$zolmo" --new n.zmo > /dev/null && cp n.zmo n.copy' check='cmp -s n.zmo n.copy'
row "/p of a project with no view to print" 1 "There is no view to print in n.zmo" \
  "journal0001.txt/n.copy/n.zmo/s" -- ZOLMO_SETTINGS_DIR=@DIR@/s /p n.zmo

# A link planted at the name the run once took, for the very process id it will have.
dir="$top/planted"
mkdir -p "$dir/tmp"
"$zolmo" --new "$dir/victim.zmo" --imperial > /dev/null
cp "$dir/victim.zmo" "$dir/victim.copy"
(
  ln -s "$dir/victim.zmo" "$dir/tmp/zolmo-default-$BASHPID.zmo"
  TMPDIR="$dir/tmp" exec "$zolmo"
) > "$dir/out" 2>&1
rc=$?
if [ "$rc" -ne 0 ] || ! cmp -s "$dir/victim.zmo" "$dir/victim.copy" ||
  [ ! -L "$dir/tmp/zolmo-default-"*.zmo ] || [ "$(ls "$dir/tmp" | wc -l)" -ne 1 ]; then
  echo "FAIL: a link planted at the run's old name: exit $rc, the victim or the link changed"
  failures=$((failures + 1))
fi

# A document of an older version read by a program whose building modules are missing: its
# upgrade cannot run, so it is refused, and the file is left as it was.
dir="$top/nomodules"
mkdir -p "$dir"
cp "$zolmo" "$dir/zolmo"
old="$(dirname "$0")/../fuzz/corpus/DocumentFuzz/metric-sample-v44.zmo"
cp "$old" "$dir/old.zmo"
(cd "$dir" && exec ./zolmo --dump old.zmo) > "$dir/out" 2>&1
rc=$?
if [ "$rc" -ne 1 ] || ! grep -q "does not offer the function updateJoinOrders" "$dir/out" ||
  ! cmp -s "$old" "$dir/old.zmo"; then
  echo "FAIL: an old document without the building modules: exit $rc"
  sed 's/^/    /' "$dir/out" | head -5
  failures=$((failures + 1))
fi

# A journal played end to end, and its recording replayed. The first run records the
# journal it plays, lines as played; the second plays that recording in the same folder (so
# that every path is the same) and records it again byte for byte; both store the same
# bytes (the GUIDs seeded), a compound file holding "Contents" alone, and the document read
# back has the units of the first change and the one wall the Wall tool placed.
#   played_twice NAME JOURNAL [OPTION]: OPTION --play plays it headless; without it the
#   application plays it as its command line's file, with a settings folder of its own.
played_twice() {
  local name=$1 journal=$2 option=${3:-}
  local dir="$top/$name"
  mkdir -p "$dir"
  cp "$journal" "$dir/j.txt"
  for run in 1 2; do
    (cd "$dir" && ZOLMO_GUID_SEED=27 ZOLMO_SETTINGS_DIR="$dir/settings$run" exec "$zolmo" $option j.txt) \
      > "$dir/out" 2>&1
    rc=$?
    if [ "$rc" -ne 0 ] || [ ! -f "$dir/p.zmo" ] || [ ! -f "$dir/journal0001.txt" ]; then
      echo "FAIL: $name: the journal played end to end and recorded (run $run): exit $rc"
      sed 's/^/    /' "$dir/out" | head -5
      failures=$((failures + 1))
    fi
    mkdir -p "$dir.$run"
    mv "$dir/p.zmo" "$dir/journal0001.txt" "$dir.$run/" 2> /dev/null
    cp "$dir.1/journal0001.txt" "$dir/j.txt" 2> /dev/null
  done
  if ! diff <(grep -v "^ *'" "$journal" | tr -d '\r') <(grep -v "^ *'" "$dir.1/journal0001.txt" | tr -d '\r') \
    > "$dir/journal.diff"; then
    echo "FAIL: $name: the run's journal holds other lines than the played one"
    sed 's/^/    /' "$dir/journal.diff" | head -5
    failures=$((failures + 1))
  fi
  if ! cmp -s "$dir.1/journal0001.txt" "$dir.2/journal0001.txt"; then
    echo "FAIL: $name: the replay of a recorded journal recorded another journal"
    diff "$dir.1/journal0001.txt" "$dir.2/journal0001.txt" | sed 's/^/    /' | head -5
    failures=$((failures + 1))
  fi
  if ! cmp -s "$dir.1/p.zmo" "$dir.2/p.zmo"; then
    echo "FAIL: $name: a journal and the replay of its recording stored different files"
    failures=$((failures + 1))
  fi
  if command -v gsf > /dev/null &&
    [ "$(gsf list "$dir.1/p.zmo" | awk 'NR > 1 && $1 == "f" { print $3 }')" != "Contents" ]; then
    echo "FAIL: $name: the played journal's file is no compound file holding \"Contents\" alone"
    failures=$((failures + 1))
  fi
  if ! "$zolmo" --dump "$dir.1/p.zmo" 2> /dev/null | grep -q "^units: metric; lengths in metres"; then
    echo "FAIL: $name: the played journal's file does not hold the units it set"
    failures=$((failures + 1))
  fi
  if [ "$("$zolmo" --dump "$dir.1/p.zmo" 2> /dev/null | grep -c "^id = [0-9]* StandInWall$")" != 1 ]; then
    echo "FAIL: $name: the played journal's file does not hold the one wall its tool placed"
    failures=$((failures + 1))
  fi
  n=$((n + 1))
}
# Headless: the default 3D view opened and a wall placed in it by the Wall tool from two
# clicks, the units changed through their dialog, Save As through the file dialog's answer
# (a path beside the journal), another change undone, Save.
played_twice played "$(dirname "$0")/journals/units-save-undo.txt" --play
# The application: File New, then the same; then Close, Open of the saved file through the
# file dialog's answer, a change of units undone, Save again. Recorded by the program.
played_twice reopened "$(dirname "$0")/journals/new-save-reopen-undo.txt"
# The program's own recording plays the same way with --play: its File New makes the
# project it saves, beside the one --play starts with.
played_twice reopened-play "$(dirname "$0")/journals/new-save-reopen-undo.txt" --play
# The same in a folder deeper than the old 259-character limit of a path: saved there, the
# project opens there again.
deep="deep/$(printf 'a%.0s' $(seq 100))/$(printf 'b%.0s' $(seq 100))/$(printf 'c%.0s' $(seq 100))"
played_twice "$deep" "$(dirname "$0")/journals/new-save-reopen-undo.txt"

[ "$failures" -eq 0 ] || { echo "$failures of the command line's cases failed"; exit 1; }
echo "command line: all $((n + 1)) cases passed"
