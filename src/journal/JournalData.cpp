// Journaled values and the registry of their classes.

#include "journal/JournalData.h"

#include "journal/JournalArchive.h"
#include "journal/JournalFile.h"
#include "journal/JournalHint.h"
#include "journal/JournalMgr.h"

namespace {
// A local static is built on first use, so a class may be registered during static initialization,
// whatever order the source files are initialized in.
std::map<AString, JournalDataClass>& classes() {
  static std::map<AString, JournalDataClass> registry;
  return registry;
}
} // namespace

const AString& JournalData::getCurrentVersion() {
  static const AString current(L"1.082");
  return current;
}

// Asks without taking the value; false when no journal is playing.
bool JournalData::peekAhead(const AString& name) {
  JournalFile* file = JournalMgr::playingFile();
  return file && file->peekAhead(name);
}

// Playing comes before recording, so when both are on, the line recorded holds the value as the
// playback left it. The result tells only whether a recorded value was taken: it is false after a
// pure recording. While the journal is mute, nothing is read or written.
bool JournalData::lookAhead(int criteria) {
  if (JournalMgr::isMute()) return false;
  bool taken = JournalMgr::isNowPlaying() ? pickUpHint(criteria) : false;
  if (JournalMgr::isNowRecording()) dropHint();
  return taken;
}

// Finds the next hint of this value's name and reads it through serialize. A journal older than
// the value's version is not searched, so the current value stays and nothing is reported. Running
// out of hints is reported, with the line of the event being played, or 0 when there is none.
bool JournalData::pickUpHint(int criteria) {
  JournalFile* file = JournalMgr::playingFile();
  if (!file || file->isAborted() || file->isOlderThan(version())) return false;
  AString wanted = name();
  JournalHint* hint = file->nextPendingHint();
  while (hint && hint->getName() != wanted) {
    // A hint of another name is played where it stands, told which name was wanted. Playing it may
    // abort the file, so that is checked before the next hint is fetched.
    hint->setExpectedName(wanted);
    hint->play();
    if (file->isAborted()) return false;
    hint = file->nextPendingHint();
  }
  if (!hint) {
    JournalEvent* playing = file->getPlayingEvent();
    JournalHint::reportJournalDataNotFound(wanted, playing ? playing->getLine() : 0);
    return false;
  }
  JournalArchive ar(*hint, criteria == MC_Compare);
  serialize(ar);
  return true;
}

void JournalData::dropHint() {
  // A class whose final version is not the current one is no longer recorded, though pickUpHint
  // can still read it from a journal.
  if (getFinalVersion() != getCurrentVersion()) return;
  JournalFile* file = JournalMgr::recordingFile();
  if (!file) return;
  JournalArchive ar(file->output());
  // The name of a class that builds it lives here while its line is written.
  const std::wstring_view literal = nameView();
  const AString built = literal.empty() ? name() : AString();
  ar.beginLine(literal.empty() ? built.view() : literal);
  serialize(ar);
  ar.endLine();
}

// --- typed bases -------------------------------------------------------------------------------

namespace {
// Writing hands over all the numbers in one call, because the archive can reuse an earlier
// identical line only when a single call supplies everything the line holds.
void serializeDoubles(JournalArchive& ar, double* values, int count) {
  if (ar.isWriting()) {
    ar.writeDoubles(values, count);
    return;
  }
  for (int i = 0; i < count; ++i) ar.readDouble(values[i]);
}
void serializeString(JournalArchive& ar, AString& value) {
  if (ar.isWriting())
    ar.writeString(value);
  else
    ar.readString(value);
}
} // namespace

void JournalDataBool::serialize(JournalArchive& ar) {
  if (ar.isWriting())
    ar.writeBool(m_value);
  else
    ar.readBool(m_value);
}
void JournalDataDouble::serialize(JournalArchive& ar) { serializeDoubles(ar, &m_value, 1); }
void JournalDataDouble2::serialize(JournalArchive& ar) { serializeDoubles(ar, m_values, 2); }
void JournalDataPosition::serialize(JournalArchive& ar) { serializeDoubles(ar, m_xyz, 3); }
void JournalDataOrientation::serialize(JournalArchive& ar) {
  serializeDoubles(ar, &m_matrix[0][0], 9);
}
// Ten numbers on one value line, the scale first. Reading takes them in the same order, so the two
// calls must not be swapped.
void JournalDataViewFrame::serialize(JournalArchive& ar) {
  serializeDoubles(ar, &m_scale, 1);
  serializeDoubles(ar, &m_triples[0][0], 9);
}
void JournalDataPosition2::serialize(JournalArchive& ar) {
  serializeDoubles(ar, m_first, 3);
  serializeDoubles(ar, m_second, 3);
}
void JournalDataAttribute::serialize(JournalArchive& ar) { serializeString(ar, m_value); }
void JournalDataAttribute2::serialize(JournalArchive& ar) {
  serializeString(ar, m_first);
  serializeString(ar, m_second);
}

const wchar_t* const JournalDataAnswerBox::s_vszAnswerTypes[10] = {
    L"InvalidAnswerType", L"IDOK",  L"IDCANCEL", L"IDABORT", L"IDRETRY",
    L"IDIGNORE",          L"IDYES", L"IDNO",     L"IDCLOSE", L"IDHELP"};

// An answer outside 0 to 9 is written as the first name, which reads back as 0.
AString JournalDataAnswerBox::answerType() const {
  return AString(m_answer >= 0 && m_answer < 10 ? s_vszAnswerTypes[m_answer] : s_vszAnswerTypes[0]);
}

int JournalDataAnswerBox::getAnswerType(const AString& name) {
  for (int i = 0; i < 10; ++i)
    if (name == AString(s_vszAnswerTypes[i])) return i;
  return 0;
}

void JournalDataAnswerBox::serialize(JournalArchive& ar) {
  if (ar.isWriting()) {
    ar.writeString(answerType());
    return;
  }
  AString text;
  ar.readString(text);
  m_answer = getAnswerType(text);
}

const wchar_t* const JournalDataSelection::s_vszChangeTypes[6] = {
    L"InvalidChangeType", L"SEL_UNCHANGED", L"SEL_CLEARED",
    L"SEL_RESET",         L"SEL_ADDED",     L"SEL_REMOVED"};

AString JournalDataSelection::changeTypeStr() const {
  return AString(m_changeType >= 0 && m_changeType < 6 ? s_vszChangeTypes[m_changeType]
                                                       : s_vszChangeTypes[0]);
}

int JournalDataSelection::getChangeType(const AString& name) {
  for (int i = 0; i < 6; ++i)
    if (name == AString(s_vszChangeTypes[i])) return i;
  return 0;
}

void JournalDataSelection::serialize(JournalArchive& ar) {
  if (ar.isWriting()) {
    ar.writeString(changeTypeStr());
    ar.writeString(m_className);
    ar.writeDouble(m_pickDepth);
    return;
  }
  // Starts as the current text, so that a comparing playback has something to compare with, and a
  // line with too few values leaves the type as it was.
  AString change = changeTypeStr();
  ar.readString(change);
  m_changeType = getChangeType(change);
  ar.readString(m_className);
  ar.readDouble(m_pickDepth);
}

namespace {
const wchar_t* const kBoxLabels[3] = {L"before", L"boxed", L"after"};
}

// The name is written only for a count of one: "1 boxed (Door)", but "3 boxed". parseDescriptor
// relies on this form.
AString JournalDataBoxSelect::descriptor(int i) const {
  if (m_counts[i] == 1) return AString::format(L"1 %s (%s)", kBoxLabels[i], m_names[i].c_str());
  return AString::format(L"%d %s", m_counts[i], kBoxLabels[i]);
}

// Reads back what descriptor writes. The members are set only after every check has passed, so a
// malformed text leaves them unchanged. The label between count and name is not compared with
// kBoxLabels.
bool JournalDataBoxSelect::parseDescriptor(int i, const AString& text) {
  const std::wstring& t = text.wstr();
  size_t blank = t.find(L' ');
  if (blank == std::wstring::npos || blank == 0) return false;
  int count = 0;
  if (!AString(t.substr(0, blank)).toInt(count)) return false;
  AString name;
  if (count == 1) {
    size_t open = t.find(L'(');
    if (open == std::wstring::npos || t.back() != L')') return false;
    // From the first opening bracket to the closing one at the very end, so a name may hold
    // brackets itself. In "1 boxed (Door)" the size is 14 and `open` is 8, which gives 14 - 8 - 2
    // = 4 characters.
    name = AString(t.substr(open + 1, t.size() - open - 2));
  }
  m_counts[i] = count;
  m_names[i] = name;
  return true;
}

void JournalDataBoxSelect::serialize(JournalArchive& ar) {
  for (int i = 0; i < 3; ++i) {
    AString text = descriptor(i);
    if (ar.isWriting()) {
      ar.writeString(text);
      continue;
    }
    // When the line has no value left, `text` keeps the current descriptor, which parses back to
    // the same count and name.
    ar.readString(text);
    if (!parseDescriptor(i, text)) {
      // A hand-edited journal: said plainly, and the playback stops.
      JournalMgr::reportOutOfSequenceAndStopPlayback(AString::format(
          L"JournalData \"%s\" descriptor \"%s\" is malformed", name().c_str(), text.c_str()));
      return;
    }
  }
}

void JournalDataControl::serialize(JournalArchive& ar) {
  serializeString(ar, m_className);
  serializeDoubles(ar, &m_pickDepth, 1);
}

// The journal holds the relativized path, while m_path holds the one turned back on reading.
void JournalDataFileName::serialize(JournalArchive& ar) {
  if (ar.isWriting()) {
    ar.writeString(JournalMgr::relativizePath(m_path));
    return;
  }
  AString text;
  ar.readString(text);
  m_path = JournalMgr::unrelativizePath(text);
}

// --- registry ------------------------------------------------------------------------------------

void JournalDataClass::add(const AString& name, bool mayBeSkipped, JournalData* prototype) {
  // Adding a name again replaces its earlier entry.
  classes()[name] = JournalDataClass(name, mayBeSkipped, prototype);
}

void JournalDataClass::add(const AString& name, bool mayBeSkipped, const AString& version,
                           JournalData* prototype) {
  classes()[name] = JournalDataClass(name, mayBeSkipped, prototype, version);
}

bool JournalDataClass::isRegistered(const AString& name) { return classes().count(name) != 0; }

// An unregistered name counts as skippable, so only a registered class can insist on being read.
bool JournalDataClass::mayBeSkipped(const AString& name) {
  auto it = classes().find(name);
  return it == classes().end() || it->second.m_mayBeSkipped;
}

// Loads the hint's values into the registered prototype itself, not a copy, so they stay there
// after the directive has run. Values are taken without comparison. A name that is unregistered,
// or registered without a prototype, stops the playback.
void JournalDataClass::invokeFunction(const AString& name, JournalHint* hint) {
  auto it = classes().find(name);
  JournalData* prototype = it == classes().end() ? nullptr : it->second.m_pPrototype;
  if (!prototype) {
    JournalMgr::reportOutOfSequenceAndStopPlayback(
        AString::format(L"directive \"%s\" names no journal value that runs one", name.c_str()),
        hint ? hint->getLine() : 0);
    return;
  }
  JournalArchive ar(*hint, false);
  prototype->serialize(ar);
  prototype->executeDirective();
}

const std::map<AString, JournalDataClass>& JournalDataClass::registry() { return classes(); }
