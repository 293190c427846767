// The journal automation object and its open table of verbs.

#include "journal/XJournal.h"

#include "journal/JournalCommand.h"
#include "journal/JournalFile.h"
#include "journal/JournalHint.h"
#include "journal/JournalHost.h"
#include "journal/JournalMgr.h"
#include "journal/ScriptHost.h"

#include "script/CodePage.h"
#include "script/Interpreter.h"

#include <cwctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unordered_map>

namespace {
// Each wide character is folded on its own by towlower, so the result keeps the length of the name
// and depends on the C locale. Storing and looking up both go through this function; a key stored
// any other way would not be found.
std::wstring lowered(std::wstring_view name) {
  std::wstring s(name);
  for (wchar_t& c : s) c = static_cast<wchar_t>(std::towlower(c));
  return s;
}

// The verbs by number, in the order they were added, and their numbers by lowered name.
struct VerbTable {
  // A verb's index here is its number. Entries are appended or replaced in place, never removed,
  // so a number once given out stays good.
  std::vector<std::pair<AString, XJournal::Verb>> verbs;
  std::unordered_map<std::wstring, int> ids;

  // Gives the index into verbs, or -1 for an unknown name; looking up adds nothing to the map.
  int find(std::wstring_view name) const {
    auto it = ids.find(lowered(name));
    return it == ids.end() ? -1 : it->second;
  }
};

// The table is made on first use, so a register function can add verbs whatever order the static
// objects of the program are built in.
VerbTable& verbTable() {
  static VerbTable table;
  return table;
}
} // namespace

void XJournal::addVerb(const AString& name, Verb verb) {
  VerbTable& table = verbTable();
  // The number offered is the table's size before the append: with 3 verbs held, a new name gets 3
  // and emplace_back then puts it at index 3. For a name already there try_emplace changes nothing
  // and `it` leads to the old number, so a replacement keeps both the number and the first
  // spelling.
  auto [it, added] =
      table.ids.try_emplace(lowered(name.wstr()), static_cast<int>(table.verbs.size()));
  if (added)
    table.verbs.emplace_back(name, std::move(verb));
  else
    table.verbs[static_cast<size_t>(it->second)].second = std::move(verb);
}

XJournal& XJournal::instance() {
  static XJournal journal;
  return journal;
}

int XJournal::memberId(std::wstring_view name) { return verbTable().find(name); }

// Translates in three steps: script values to journal values, the call itself, then the result or
// error back. Every argument yields exactly one value, a left-out one included, because the verbs
// address their arguments by position.
script::Variant XJournal::invoke(int id, std::vector<script::Variant>& args, int line) {
  Args values;
  values.reserve(args.size());
  for (script::Variant& a : args) {
    switch (a.type()) {
    case script::Variant::Type::Empty: values.emplace_back(); break;
    case script::Variant::Type::Missing: values.push_back(JournalValue::missing()); break;
    case script::Variant::Type::Bool: values.emplace_back(a.boolValue()); break;
    case script::Variant::Type::Int: values.emplace_back(static_cast<int>(a.intValue())); break;
    case script::Variant::Type::Double: values.emplace_back(a.doubleValue()); break;
    case script::Variant::Type::String: values.emplace_back(AString(a.takeString())); break;
    // Thrown while the arguments are still being converted, so the verb has not run and the
    // journal is unchanged.
    case script::Variant::Type::Object:
      throw script::ScriptError::ofNumber(script::errc::kTypeMismatch,
                                          "an object is no journal value");
    }
  }
  JournalValue result;
  try {
    // Only a JournalScriptError is translated. Exceptions of unrelated types pass through, which
    // lets a playback abort reach the caller of the run.
    result = callVerb(id, values, line);
  } catch (const JournalScriptError& error) {
    throw script::ScriptError::ofNumber(script::errc::kInvalidCall, error.getMessage().astr());
  }
  // Text is the only kind of result handed to the script; any other result becomes an empty
  // variant.
  if (result.type() == JournalValue::Text) return script::Variant(result.text().wstr());
  return script::Variant();
}

bool XJournal::hasVerb(const AString& name) { return verbTable().find(name.wstr()) >= 0; }

std::vector<AString> XJournal::verbNames() {
  std::vector<AString> names;
  for (const auto& verb : verbTable().verbs) names.push_back(verb.first);
  return names;
}

// The way in by name. An unknown verb never reaches callVerb, so the line, the -1 and the name are
// set here first: fail reads the line, and verbName falls back on the stored name when the number
// is -1.
JournalValue XJournal::call(const AString& verb, const Args& args, int line) {
  int id = verbTable().find(verb.wstr());
  if (id < 0) {
    m_line = line;
    m_verbId = -1;
    m_unknownVerb = verb;
    fail(AString(L"QelJrn.") + verb + AString(L" is no journal verb"));
  }
  return callVerb(id, args, line);
}

// The id has to be an index from the table, as it is not checked here. Line and number are stored
// before anything can fail, because fail and verbName read them. The two references point into the
// table's vector, so the table must stay unchanged until the verb returns.
JournalValue XJournal::callVerb(int id, const Args& args, int line) {
  auto& [name, verb] = verbTable().verbs[static_cast<size_t>(id)];
  m_line = line;
  m_verbId = id;
  if (!JournalMgr::isNowPlaying())
    fail(AString(L"QelJrn.") + name + AString(L" while no journal plays"));
  return verb(*this, args);
}

void XJournal::fail(const AString& message) const { throw JournalScriptError(m_line, message); }

const AString& XJournal::verbName() const {
  return m_verbId >= 0 ? verbTable().verbs[static_cast<size_t>(m_verbId)].first : m_unknownVerb;
}

// The m_closed flag only picks the message: without a file, it tells a call that comes too late
// from one that comes before the Version line.
JournalFile& XJournal::file() {
  if (!m_pFile) {
    if (m_closed)
      fail(AString(L"QelJrn.") + verbName() + AString(L" after the journal's last QelJrn.Return"));
    fail(AString(L"QelJrn.") + verbName() + AString(L" before QelJrn.Version"));
  }
  return *m_pFile;
}

void XJournal::takePlayingFile() {
  JournalFile* playing = JournalMgr::playingFile();
  if (!playing) fail(AString(L"QelJrn.Version while no journal plays"));
  // Tested from both sides: the playing file may already be current here, or it may have open
  // events although this object has been reset.
  if (m_pFile == playing || !playing->isStackEmpty())
    fail(AString(L"QelJrn.Version inside the journal"));
  m_pFile = playing;
  m_closed = false;
}

// The line goes into the event before the file gets it. The event stays open, so whatever is added
// next lands under it until a closeCurrent.
void XJournal::addOpen(JournalEvent* event) {
  event->setLine(m_line);
  file().addEvent(event);
}

void XJournal::addValueLine(const AString& name, const Args& args, size_t first, bool isDirective) {
  JournalFile& f = file();
  auto* hint = new JournalHint(&f, name, isDirective);
  // The first value the hint turns down ends the line. With four arguments and first = 1, args[1]
  // to args[3] are offered in turn; if args[2] is refused, args[3] is not tried.
  for (size_t i = first; i < args.size(); ++i)
    if (!hint->addValue(args[i])) break;
  addOpen(hint);
  closeCurrent();
}

void XJournal::addValues(const AString& name, const Args& values) { addValueLine(name, values, 0); }

// The file itself being the open event means that only the root is left, so this close is the
// journal's last. The local reference keeps the file at hand after m_pFile is cleared.
void XJournal::closeCurrent() {
  JournalFile& f = file();
  // Forgotten first: a Return that plays an event may be left by an abort.
  bool last = f.getOpenEvent() == &f;
  if (last) {
    m_pFile = nullptr;
    m_closed = true;
  }
  f.closeEvent(m_line);
}

// The index counts from 0 and the message from 1, so index 0 is reported as argument 1. Any value
// present is taken as text, hence no type mismatch here, unlike the numeric conversions below.
AString XJournal::textArg(const Args& args, size_t i) const {
  if (i >= args.size() || args[i].isMissing())
    fail(AString::format(L"QelJrn.%s: argument %d is missing", verbName().c_str(),
                         static_cast<int>(i + 1)));
  return args[i].toText();
}

// Absence is tested before conversion, so that a left-out argument and one of the wrong type give
// different messages.
int XJournal::intArg(const Args& args, size_t i) const {
  int v = 0;
  if (i >= args.size() || args[i].isMissing())
    fail(AString::format(L"QelJrn.%s: argument %d is missing", verbName().c_str(),
                         static_cast<int>(i + 1)));
  if (!args[i].toInt(v))
    fail(AString::format(L"QelJrn.%s: argument %d: type mismatch", verbName().c_str(),
                         static_cast<int>(i + 1)));
  return v;
}

double XJournal::doubleArg(const Args& args, size_t i) const {
  double v = 0;
  if (i >= args.size() || args[i].isMissing())
    fail(AString::format(L"QelJrn.%s: argument %d is missing", verbName().c_str(),
                         static_cast<int>(i + 1)));
  if (!args[i].toDouble(v))
    fail(AString::format(L"QelJrn.%s: argument %d: type mismatch", verbName().c_str(),
                         static_cast<int>(i + 1)));
  return v;
}

bool XJournal::boolArg(const Args& args, size_t i) const {
  bool v = false;
  if (i >= args.size() || args[i].isMissing())
    fail(AString::format(L"QelJrn.%s: argument %d is missing", verbName().c_str(),
                         static_cast<int>(i + 1)));
  if (!args[i].toBool(v))
    fail(AString::format(L"QelJrn.%s: argument %d: type mismatch", verbName().c_str(),
                         static_cast<int>(i + 1)));
  return v;
}

// The journal object outlives a run, so it is reset before the host gets it. A failure comes back
// in two ways, as an abort thrown through run or as false, and both end as a JournalScriptError.
void runJournalScript(bool breakFirst, const AString& source, bool isFileName) {
  Scripting* host = Scripting::scripter();
  XJournal::instance().reset();
  host->setJournalObject(&XJournal::instance());
  bool ran = false;
  try {
    ran = host->run(breakFirst && isFileName, source, isFileName);
  } catch (const JournalAbortPlayback&) {
    // A script error is raised as a crash report, which the player counts as cancelled by
    // unwinding through here: it is reported as the script error it was, with its line.
    const script::ScriptFailure& failure = host->lastScriptFailure();
    // Without a script error behind it the abort is a real one and goes on to the player
    // unchanged.
    if (!failure.failed) throw;
    throw JournalScriptError(failure.line, AString(failure.description));
  }
  if (!ran) {
    const script::ScriptFailure& failure = host->lastScriptFailure();
    if (failure.failed) throw JournalScriptError(failure.line, AString(failure.description));
    throw JournalScriptError(0, AString(host->lastFailure()));
  }
}

namespace {
// An old value verb: its value line of `name` from the arguments after the ignored ones.
XJournal::Verb valueVerb(const wchar_t* name, size_t firstValue) {
  // The closure keeps the pointer, not a copy of the text, so the name has to outlive the table;
  // the callers pass literals.
  return [name, firstValue](XJournal& x, const XJournal::Args& args) {
    x.addValueLine(AString(name), args, firstValue);
    return JournalValue();
  };
}
} // namespace

void registerJournalVerbs() {
  using Args = XJournal::Args;
  XJournal::addVerb(L"DebugBreak", [](XJournal&, const Args&) { return JournalValue(); });
  XJournal::addVerb(L"Version", [](XJournal& x, const Args& args) {
    // Both texts are read before the file is taken, so a bad argument leaves no current file
    // behind.
    AString engine = x.textArg(args, 0);
    AString data = x.textArg(args, 1);
    x.takePlayingFile();
    JournalFile& f = x.file();
    f.openAsRoot();
    f.setLine(x.line());
    f.setVersions(engine, data);
    if (JournalMgr* mgr = JournalMgr::appJournalMgr()) mgr->setPlayingDataVersion(data);
    return JournalValue();
  });
  XJournal::addVerb(L"Return", [](XJournal& x, const Args&) {
    x.closeCurrent();
    return JournalValue();
  });
  XJournal::addVerb(L"Command", [](XJournal& x, const Args& args) {
    AString descriptor = x.textArg(args, 0);
    int id = 0;
    if (!JournalItem::idOfDescriptor(descriptor, id))
      x.fail(AString(L"QelJrn.Command \"") + descriptor + AString(L"\" names no command"));
    x.addOpen(new JournalCommand(&x.file(), static_cast<unsigned>(id)));
    return JournalValue();
  });
  XJournal::addVerb(L"Data", [](XJournal& x, const Args& args) {
    // The first argument names the line, so the values start at index 1.
    x.addValueLine(x.textArg(args, 0), args, 1);
    return JournalValue();
  });
  XJournal::addVerb(L"Directive", [](XJournal& x, const Args& args) {
    x.addValueLine(x.textArg(args, 0), args, 1, true);
    return JournalValue();
  });
  XJournal::addVerb(L"Attribute", [](XJournal& x, const Args& args) {
    AString name = x.textArg(args, 0);
    x.addValues(name, Args{args.size() > 1 ? args[1] : JournalValue::missing()});
    return JournalValue();
  });
  XJournal::addVerb(L"MessageBox", [](XJournal& x, const Args& args) {
    // The two arguments are stored in reverse: a call with (a, b) gives a line holding b, then a.
    x.addValues(AString(L"MessageBox"), Args{args.size() > 1 ? args[1] : JournalValue::missing(),
                                             args.size() > 0 ? args[0] : JournalValue::missing()});
    return JournalValue();
  });
  XJournal::addVerb(L"FileName", [](XJournal& x, const Args& args) {
    x.addValues(AString(L"File Name"),
                Args{JournalValue(L"IDOK"), args.size() > 0 ? args[0] : JournalValue::missing()});
    return JournalValue();
  });
  // The number is the index of the first value: 0 keeps all the arguments, while the 1 of the view
  // verbs below skips the leading one.
  XJournal::addVerb(L"ModelPosition", valueVerb(L"Position", 0));
  XJournal::addVerb(L"ModelOrientation", valueVerb(L"Orientation", 0));
  XJournal::addVerb(L"ViewPageScale", valueVerb(L"PageScale", 1));
  XJournal::addVerb(L"ViewPageOrigin", valueVerb(L"PageOrigin", 1));
  XJournal::addVerb(L"ViewPageRect", valueVerb(L"PageRect", 1));
  XJournal::addVerb(L"ViewResolution", valueVerb(L"Resolution", 1));
  XJournal::addVerb(L"ViewProjection", [](XJournal&, const Args&) { return JournalValue(); });
  XJournal::addVerb(L"ActiveDocument", [](XJournal&, const Args&) {
    return JournalValue(JournalHost::get().activeDocumentPath());
  });
}
