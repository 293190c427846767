#include "journal/ScriptHost.h"

#include "os/DynamicModule.h"
#include "script/CodePage.h"
#include "settings/TypeLibRegistration.h"
#include "tarnel/AutoName.h"
#include "tarnel/Debug.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

// Warnings and reports of the host name it as their source file.
constexpr const char* kSource = "Scripting";

enum Member { kXJournal, kHostCreateObject };
const script::MemberNames kMembers{L"XJournal", L"HostCreateObject"};

} // namespace

Scripting* Scripting::scripter() {
  static const std::unique_ptr<Scripting> host = std::make_unique<Scripting>(777);
  return host.get();
}

Scripting::Scripting(int) {
  // The scripts' type information comes from the type library beside the program; without
  // it the host still works, and says so to the developer.
  std::string why;
  if (!registerTypeLibrary(executableDirectory() + "/" + kTypeLibraryFile, &why))
    dbgWarn(__LINE__, kSource, "Failed to register typelib!", why.c_str());
}

Scripting::~Scripting() { stop(); }

bool Scripting::fail(int line, const std::string& warning) {
  dbgWarn(line, kSource, warning.c_str());
  m_lastFailure = warning;
  return false;
}

bool Scripting::createEngine() {
  m_engine = std::make_unique<script::Interpreter>();
  m_engine->addNamedItem(L"Scripter", this, true);
  if (!m_journal) {
    // Without the journal object no journal line can run: the run fails here rather than
    // at its first line.
    m_engine.reset();
    return fail(__LINE__, "Couldn't add named item QelJournalScript");
  }
  m_engine->addNamedItem(L"QelJournalScript", m_journal);
  return true;
}

void Scripting::stop() {
  m_engine.reset();
  m_running = false;
}

void Scripting::reportScriptFailure(const script::ScriptFailure& failure) {
  char tail[96];
  std::snprintf(tail, sizeof tail, "\nLine:%d Error:%d Scode:%x", failure.line,
                failure.number & 0xFFFF, static_cast<unsigned>(failure.scode));
  m_lastFailure = "Scripting failure " + failure.description + "\nSrc: " + failure.source + tail;
  m_lastScriptFailure = failure;
  stop();
  dbgCrash(__LINE__, kSource, m_lastFailure.c_str());
}

bool Scripting::run(bool breakFirst, const AString& source, bool isFileName) {
  m_lastFailure.clear();
  m_lastScriptFailure = script::ScriptFailure();
  if (m_executing) {
    // Called from inside a running script: the running interpreter is below us on the stack
    // and is left alone.
    return fail(__LINE__, "attempt to run script while a script is running");
  }
  if (m_running) {
    dbgWarn(__LINE__, kSource, "attempt to run script while a script is running");
    stop();
    if (m_running) return false;
  }
  if (!createEngine()) {
    dbgWarn(__LINE__, kSource, "Failed to create script engine. Cannot execute script.");
    return false;
  }

  std::wstring text;
  int firstLine = 1;
  if (isFileName) {
    std::string path = AutoName::absolutePath(source).astr();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
      stop();
      return fail(__LINE__, "cannot open the journal file \"" + path + "\"");
    }
    std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size > kMaxJournalBytes) {
      stop();
      return fail(__LINE__,
                  ec ? "cannot open the journal file \"" + path + "\"" : "ridiculously large file");
    }
    std::string bytes(static_cast<size_t>(size), '\0');
    std::ifstream in(path, std::ios::binary);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!in || in.gcount() != static_cast<std::streamsize>(bytes.size())) {
      stop();
      return fail(__LINE__, "cannot read the journal file \"" + path + "\"");
    }
    text = script::decodeWindows1252(bytes);
    if (breakFirst) {
      // A debugger would stop here; the journal's own lines keep their numbers.
      text.insert(0, L"Stop\n");
      firstLine = 0;
    }
  }

  // A script given as text is parsed where it stands: the program keeps nothing of it.
  std::wstring_view script = isFileName ? std::wstring_view(text) : source.view();
  if (!m_engine->parse(script, firstLine)) reportScriptFailure(m_engine->failure());

  m_running = true;
  bool ranToEnd = false;
  try {
    struct Executing {
      bool& flag;
      explicit Executing(bool& f) : flag(f) { flag = true; }
      ~Executing() { flag = false; }
    } executing(m_executing);
    ranToEnd = m_engine->run();
  } catch (...) {
    // An abort of the playback, or anything else: the run ends here too.
    stop();
    throw;
  }
  if (!ranToEnd) reportScriptFailure(m_engine->failure());
  stop();
  return true;
}

int Scripting::memberId(std::wstring_view name) { return kMembers.find(name); }

script::Variant Scripting::invoke(int id, std::vector<script::Variant>& args, int) {
  if (id == kXJournal) {
    if (!m_journal) return script::Variant();
    return script::Variant(m_journal);
  }
  // HostCreateObject
  if (args.empty() || !args[0].isString())
    throw script::ScriptError(script::scode::kInvalidArg,
                              "HostCreateObject takes the ProgID as a text");
  dbgWarn(__LINE__, kSource, "HostCreateObject failed to create object");
  throw script::ScriptError(script::scode::kFail, "HostCreateObject failed to create object");
}
