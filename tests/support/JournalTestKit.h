/// \file JournalTestKit.h
/// A journal manager for one test (recording into memory), and playback of journal lines
/// through the automation object without the script engine: each line "QelJrn.Verb a , b"
/// becomes a call with its texts, numbers and True / False.
#pragma once

#include <cctype>

#include "journal/JournalEvent.h"
#include "journal/JournalFile.h"
#include "journal/JournalMgr.h"
#include "journal/ScriptHost.h"
#include "journal/XJournal.h"
#include "tarnel/AutoName.h"
#include "tarnel/Debug.h"

#include <functional>
#include <string>
#include <vector>

/// "QelJrn.TestEvent n": an event whose play calls the test's callback with n.
class JournalTestEvent : public JournalEvent {
public:
  JournalTestEvent(JournalFile* file, int which, std::function<void(int)>* callback)
      : JournalEvent(file), m_which(which), m_pCallback(callback) {}
  void play() override {
    if (*m_pCallback) (*m_pCallback)(m_which);
  }

private:
  int m_which;
  std::function<void(int)>* m_pCallback;
};

/// The application's journal manager for its lifetime.
class ScopedJournalMgr {
public:
  /// What "QelJrn.TestEvent n" does when it plays.
  void onTestEvent(std::function<void(int)> callback) { testCallback() = std::move(callback); }
  static std::function<void(int)>& testCallback() {
    static std::function<void(int)> callback;
    return callback;
  }

  ScopedJournalMgr()
      : m_previous(JournalMgr::setAppJournalMgr(&m_mgr)),
        m_currentFolder(AutoName::currentDirectory()) {
    // The process's script host warns once when it is made (it has no type library): made
    // here, before anything records, the warning is no line of a test's journal.
    {
      ScopedWarnCapture quiet;
      Scripting::scripter();
    }
    m_mgr.recordInto(&m_recorded);
  }
  ~ScopedJournalMgr() {
    m_mgr.setPlayingState(JournalMgr::Off);
    m_mgr.setRecordingState(JournalMgr::Off);
    JournalMgr::setAppJournalMgr(m_previous);
    JournalMgr::setScriptRunner(runJournalScript);
    testCallback() = nullptr;
    // A replayed file name makes its folder the current one: the next test starts where
    // this one did.
    AutoName::setCurrentDirectory(m_currentFolder);
  }
  ScopedJournalMgr(const ScopedJournalMgr&) = delete;
  ScopedJournalMgr& operator=(const ScopedJournalMgr&) = delete;

  JournalMgr& mgr() { return m_mgr; }
  /// The bytes recorded so far.
  const std::string& recorded() const { return m_recorded; }
  void startRecording() { m_mgr.setRecordingState(JournalMgr::Recording); }
  std::string stopRecording() {
    m_mgr.setRecordingState(JournalMgr::Off);
    return m_recorded;
  }

  /// Plays a journal's text through the script interpreter.
  JournalPlaybackResult playText(const std::string& text) {
    JournalMgr::setScriptRunner(runJournalScript);
    m_mgr.setPlaybackScript(AString(text));
    m_mgr.setPlayingState(JournalMgr::Playing);
    JournalPlaybackResult result = m_mgr.lastPlaybackResult();
    m_mgr.setPlayingState(JournalMgr::Off);
    return result;
  }

  /// Plays `lines` (one journal line each; lines not starting with "QelJrn." are skipped)
  /// through the automation object, with `between` run before each line (its number).
  JournalPlaybackResult play(const std::vector<std::string>& lines,
                             const std::function<void(int)>& between = nullptr) {
    XJournal x;
    XJournal::addVerb(L"TestEvent", [](XJournal& j, const XJournal::Args& args) {
      j.addOpen(new JournalTestEvent(&j.file(), j.intArg(args, 0), &testCallback()));
      return JournalValue();
    });
    JournalMgr::setScriptRunner([&](bool, const AString&, bool) {
      int n = 0;
      for (const std::string& line : lines) {
        ++n;
        if (between) between(n);
        std::string verb;
        XJournal::Args args;
        if (!parseLine(line, &verb, &args)) continue;
        x.call(AString(verb), args, n);
      }
    });
    m_mgr.setPlaybackScript(AString(L"lines"));
    m_mgr.setAutoPlay(true);
    m_mgr.setPlayingState(JournalMgr::Playing);
    JournalPlaybackResult result = m_mgr.lastPlaybackResult();
    m_mgr.setPlayingState(JournalMgr::Off);
    return result;
  }

  /// Plays a journal of data version `version` (as "1.082") holding one event, whose play
  /// runs `fn`, with `values` (value lines, as "QelJrn.Data \"PageScale\" , 8") inside it.
  JournalPlaybackResult playEvent(const std::string& version,
                                  const std::vector<std::string>& values,
                                  const std::function<void()>& fn) {
    onTestEvent([&](int) { fn(); });
    std::vector<std::string> lines{"QelJrn.Version \"0.500 (alpha)\" , \"" + version + "\"",
                                   "  QelJrn.TestEvent 1"};
    for (const std::string& value : values) lines.push_back("    " + value);
    lines.push_back("  QelJrn.Return");
    lines.push_back("QelJrn.Return");
    JournalPlaybackResult result = play(lines);
    onTestEvent(nullptr);
    return result;
  }

  /// The value lines named `name` of a journal, each with its continuations joined and
  /// without its indentation: "QelJrn.Data \"PageScale\" , 8.00000000000000".
  static std::vector<std::string> valueLines(const std::string& journal, const std::string& name) {
    const std::string head = "QelJrn.Data \"" + name + "\"";
    std::vector<std::string> out;
    std::string current;
    size_t start = 0;
    while (start < journal.size()) {
      size_t end = journal.find('\n', start);
      std::string line =
          journal.substr(start, end == std::string::npos ? std::string::npos : end - start);
      start = end == std::string::npos ? journal.size() : end + 1;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      line.erase(0, line.find_first_not_of(' '));
      const bool continued = line.size() >= 2 && line.compare(line.size() - 2, 2, " _") == 0;
      if (continued) line.resize(line.size() - 2);
      if (!current.empty()) {
        while (current.back() == ' ') current.pop_back();
        current += ' ';
      }
      current += line;
      if (continued) continue;
      if (current.compare(0, head.size(), head) == 0 &&
          (current.size() == head.size() || current[head.size()] == ' '))
        out.push_back(current);
      current.clear();
    }
    return out;
  }

  /// The comment lines of a journal, without their quote and blank.
  static std::vector<std::string> commentLines(const std::string& journal) {
    std::vector<std::string> out;
    for (const std::string& line : joinedLines(journal)) {
      const size_t at = line.find_first_not_of(' ');
      if (at != std::string::npos && line.compare(at, 2, "' ") == 0)
        out.push_back(line.substr(at + 2));
    }
    return out;
  }

  /// "QelJrn.Verb args": texts in double quotes ("" a quote), numbers, True and False,
  /// separated by commas; an empty argument is a missing one.
  static bool parseLine(const std::string& text, std::string* verb, XJournal::Args* args) {
    size_t i = text.find_first_not_of(' ');
    if (i == std::string::npos || text.compare(i, 7, "QelJrn.") != 0) return false;
    i += 7;
    size_t end = text.find(' ', i);
    *verb = text.substr(i, end == std::string::npos ? std::string::npos : end - i);
    args->clear();
    if (end == std::string::npos) return true;
    i = end;
    bool expectValue = true;
    while (i < text.size()) {
      char c = text[i];
      if (c == ' ') {
        ++i;
      } else if (c == ',') {
        if (expectValue) args->push_back(JournalValue::missing());
        expectValue = true;
        ++i;
      } else if (c == '"') {
        std::string s;
        for (++i; i < text.size(); ++i) {
          if (text[i] == '"') {
            if (i + 1 < text.size() && text[i + 1] == '"') {
              s += '"';
              ++i;
            } else {
              ++i;
              break;
            }
          } else {
            s += text[i];
          }
        }
        args->push_back(JournalValue(AString(s)));
        expectValue = false;
      } else {
        size_t stop = text.find_first_of(", ", i);
        std::string word = text.substr(i, stop == std::string::npos ? std::string::npos : stop - i);
        i = stop == std::string::npos ? text.size() : stop;
        if (word == "True" || word == "False")
          args->push_back(JournalValue(word == "True"));
        else if (std::isalpha(static_cast<unsigned char>(word[0])))
          args->push_back(JournalValue()); // a name the script never declares: empty
        else
          args->push_back(JournalValue(std::stod(word)));
        expectValue = false;
      }
    }
    return true;
  }

  /// The journal's lines without their continuations: " _" joins a line to the next.
  static std::vector<std::string> joinedLines(const std::string& journal) {
    std::vector<std::string> out;
    std::string current;
    size_t start = 0;
    while (start < journal.size()) {
      size_t end = journal.find('\n', start);
      std::string line =
          journal.substr(start, end == std::string::npos ? std::string::npos : end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      start = end == std::string::npos ? journal.size() : end + 1;
      if (line.size() >= 2 && line.compare(line.size() - 2, 2, " _") == 0) {
        current += line.substr(0, line.size() - 2);
        continue;
      }
      current += line;
      out.push_back(current);
      current.clear();
    }
    return out;
  }

private:
  JournalMgr m_mgr;
  JournalMgr* m_previous;
  AString m_currentFolder;
  std::string m_recorded;
};

/// A replay's recording without the two notes a playback adds to it, whole lines whatever
/// their indentation: what is left must equal the journal that was played.
inline std::string withoutPlaybackNotes(std::string text) {
  for (const char* note :
       {"' started journal file playback\r\n", "' finished journal file playback\r\n"}) {
    const size_t at = text.find(note);
    if (at == std::string::npos) continue;
    const size_t start = text.rfind('\n', at) + 1;
    text.erase(start, at - start + std::string(note).size());
  }
  return text;
}
