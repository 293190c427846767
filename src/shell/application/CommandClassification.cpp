// Command classification: the fixed lists of the commands each mode allows and of the
// commands that keep the document editor running.

#include "shell/application/CommandClassification.h"

#include "frame/CmdTarget.h"
#include "model/JournalGates.h"
#include "tarnel/Debug.h"

#include <algorithm>
#include <iterator>

namespace {

// Classifies command ids by testing them against fixed ranges and sorted lists, and keeps no state
// of its own. The mode predicates negate a lookup in an allow list, so an id missing from the list
// counts as disabled. killDocCommand works the other way round: it picks out what keeps the editor
// and ends it for the rest, asking JournalGates about five display commands. disableCommand then
// swallows a command that was found disabled.
template <size_t N> bool listed(const int (&ids)[N], int id) {
  return std::binary_search(ids, ids + N, id);
}

// Each list is sorted, so a lookup is a binary search.
constexpr int kSystemMenu[] = {61440, 61455, 61456, 61472, 61488, 61504, 61520,
                               61536, 61552, 61568, 61584, 61696, 61712, 61728,
                               61744, 61760, 61776, 61792, 61808, 61824};

// Commands that keep the document editor running.
constexpr int kKeepDocEditor[] = {32768, 32769, 32778, 32780, 32781, 32782, 32783, 32793, 32901,
                                  32906, 32907, 32908, 32909, 32910, 32912, 32932, 32939, 32959,
                                  32960, 32962, 33015, 33016, 33023, 33024, 33032, 33033, 33042,
                                  33064, 33065, 33069, 33071, 33094, 33132, 33135, 33151, 33152,
                                  57607, 57608, 57609, 57634, 57635, 57643, 57665, 57856};

// Display commands that end the editor, except while an old journal plays.
constexpr int kJournalGatedDisplay[] = {32921, 32922, 32923, 32924, 33041};

constexpr int kMergeDialog[] = {1388,  1389,  1390,  1391,  1416,  1417,  1418,  32776,
                                33288, 33289, 33290, 33291, 33326, 33358, 33359, 33362};

// The sixteen ids of kMergeDialog are repeated here; one added there alone would still be refused
// by isMergeDisabledCommand. 57616 to 57631 is the whole recent-file range, while Save (57603) and
// Save As (57604) are absent and so disabled.
constexpr int kMergeAllowed[] = {
    1388,  1389,  1390,  1391,  1416,  1417,  1418,  32776, 32780, 32781, 32782, 32783, 32901,
    32912, 32932, 32939, 32957, 32960, 32962, 33031, 33032, 33071, 33087, 33090, 33135, 33151,
    33181, 33185, 33195, 33288, 33289, 33290, 33291, 33326, 33358, 33359, 33362, 57600, 57601,
    57602, 57605, 57606, 57607, 57608, 57609, 57616, 57617, 57618, 57619, 57620, 57621, 57622,
    57623, 57624, 57625, 57626, 57627, 57628, 57629, 57630, 57631, 57643, 57644, 57665};

// Environment (33215) is enabled only in a raytraced view, as Recalculate Raytrace is: it is
// allowed where that one is, or it could never run.
constexpr int kRaytraceAllowed[] = {1140,  1141,  32921, 32922, 32923, 32959, 32960, 33041,
                                    33195, 33215, 33217, 33331, 57607, 57608, 57609, 57665};

constexpr int kFailureModeAllowed[] = {32780, 32781, 32782, 32783, 32901, 32912,
                                       32932, 32939, 32957, 32962, 33071, 33090,
                                       33135, 33169, 33181, 33185, 33195, 57665};

// Window, system and help ids need no entry, as isPerspectiveDisabledCommand lets them through
// before the lookup. Exit (57665) needs one because isHelpCommand skips it.
constexpr int kPerspectiveAllowed[] = {
    1140,  1141,  32774, 32776, 32778, 32780, 32781, 32782, 32901, 32912, 32921, 32922,
    32923, 32926, 32932, 32941, 32946, 32947, 32957, 32958, 32959, 32960, 32962, 32983,
    32984, 33031, 33032, 33041, 33071, 33087, 33090, 33098, 33118, 33120, 33122, 33135,
    33140, 33151, 33163, 33175, 33179, 33181, 33184, 33185, 33195, 33197, 33215, 33216,
    33217, 33251, 33279, 33331, 33339, 33352, 57600, 57601, 57602, 57603, 57604, 57606,
    57607, 57608, 57609, 57634, 57635, 57643, 57644, 57665, 59392, 59393};

// Equal neighbours pass; {57601, 57600} fails. It is constexpr so that the asserts below can run
// it at build time.
constexpr bool sorted(const int* first, const int* last) {
  for (const int* p = first; p + 1 < last; ++p)
    if (p[0] > p[1]) return false;
  return true;
}
// A binary search can miss an id when the list is out of order, so a misplaced entry must stop the
// build. A missed system id would make killViewCommand end the view tool; a miss in an allow list
// would disable a permitted command.
static_assert(sorted(std::begin(kSystemMenu), std::end(kSystemMenu)));
static_assert(sorted(std::begin(kKeepDocEditor), std::end(kKeepDocEditor)));
static_assert(sorted(std::begin(kMergeDialog), std::end(kMergeDialog)));
static_assert(sorted(std::begin(kMergeAllowed), std::end(kMergeAllowed)));
static_assert(sorted(std::begin(kRaytraceAllowed), std::end(kRaytraceAllowed)));
static_assert(sorted(std::begin(kFailureModeAllowed), std::end(kFailureModeAllowed)));
static_assert(sorted(std::begin(kPerspectiveAllowed), std::end(kPerspectiveAllowed)));

} // namespace

bool isWindowMenuCommand(int id) { return id >= 65280 || (id >= 57648 && id <= 57653); }

bool isSystemMenuCommand(int id) { return listed(kSystemMenu, id); }

bool isHelpCommand(int id) { return id == 57664 || (id >= 57666 && id <= 57671); }

bool killViewCommand(int id) { return !isWindowMenuCommand(id) && !isSystemMenuCommand(id); }

// About (57664) shows the difference from killViewCommand: it ends a view tool but keeps the
// document editor, through the 57664 to 57671 range.
bool killDocCommand(int id) {
  if (isWindowMenuCommand(id) || isSystemMenuCommand(id)) return false;
  if (listed(kKeepDocEditor, id)) return false;
  if ((id >= 57648 && id <= 57653) || (id >= 57664 && id <= 57671) || id >= 65280) return false;
  // None of the five gated ids is in kKeepDocEditor, so the journal's age decides: 32921 gives
  // false while a journal older than 1.029 plays and true otherwise.
  if (listed(kJournalGatedDisplay, id))
    return !JournalGates::filePlayingIsOlderThan(AString(L"1.029"));
  return true;
}

bool isMergeDialogCommand(int id) { return listed(kMergeDialog, id); }

bool isMergeDisabledCommand(int id) { return !listed(kMergeAllowed, id); }

bool isRaytraceDisabledCommand(int id) { return !listed(kRaytraceAllowed, id); }

bool isFailureModeDisabledCommand(int id) { return !listed(kFailureModeAllowed, id); }

// The other three mode predicates have no such exemptions. Cascade (57650) is in none of the four
// allow lists, yet it stays enabled here and is disabled in merge, raytrace and failure mode.
bool isPerspectiveDisabledCommand(int id) {
  if (isWindowMenuCommand(id) || isSystemMenuCommand(id) || isHelpCommand(id)) return false;
  return !listed(kPerspectiveAllowed, id);
}

bool disableCommand(unsigned, int code, void* extra) {
  // A command does not touch extra, so it may be null here.
  if (code == CN_COMMAND) return true;
  if (code == CN_UPDATE_COMMAND_UI) {
    DBG_ASSERT_MSG(extra != nullptr, "an update request carries its command-state object");
    static_cast<CCmdUI*>(extra)->Enable(false);
    return true;
  }
  return false;
}
