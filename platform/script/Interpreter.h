/// \file Interpreter.h
/// The interpreter of journal scripts: exactly the small part of the scripting language that
/// journals are written in, parsed whole before anything runs, then run statement by
/// statement against the objects published to it.
///
/// The language:
///  - one statement a line; a line ending in " _" continues on the next; "'" and a leading
///    `Rem` start a comment; names are letters, digits and "_", compared without case;
///  - `Dim a, b`; `Set a = <object>`; `a = <value>`; `Stop` (nothing happens);
///  - calls of members of objects: `obj.Method a, b` (without parentheses, left-out
///    arguments as in `obj.M a, , c`), `obj.Method(a)`, `Call obj.Method(a, b)`, and in
///    values `obj.Property` or `obj.Method(a, b)`; chains `a.b.c`;
///  - values: numbers ("12", "-0.5", "1.5E+3"), texts in double quotes with "" for a quote,
///    True, False, the constants vbCrLf, vbCr and vbLf, texts and numbers joined with "&",
///    a leading "-" or "+", parentheses;
///  - a name that is neither declared nor assigned nor published reads as Empty.
/// Anything else is refused when the text is parsed, with the line; errors while running
/// (a conversion, an unknown member, an object's refusal) end the run with the line of the
/// statement.
#pragma once

#include "script/ScriptObject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace script {

/// Why a parse or a run failed.
struct ScriptFailure {
  bool failed = false;
  bool duringParse = false;
  /// The line of the statement, counted from the first line number given to parse.
  int line = 0;
  /// Parse errors: the 1-based column on that line; 0 otherwise.
  int column = 0;
  int number = 0;
  uint32_t scode = 0;
  /// UTF-8: what went wrong ("expected end of statement, found ','").
  std::string description;
  /// "script syntax error" or "script runtime error".
  std::string source;

  /// "line 12: expected end of statement, found ','".
  std::string message() const;
};

class Interpreter {
public:
  Interpreter();
  ~Interpreter();
  Interpreter(const Interpreter&) = delete;
  Interpreter& operator=(const Interpreter&) = delete;

  /// Publishes `object` under `name`. With `globalMembers` the object's members can also be
  /// named without the object (`HostCreateObject "x"`). Publishing a name again replaces
  /// the object. Items may be added before or after parse, but not while running.
  void addNamedItem(std::wstring_view name, ScriptObject* object, bool globalMembers = false);
  void clearNamedItems();

  /// Parses the whole text; its first line has the number `firstLine`. On an error returns
  /// false with failure() set, and no program is kept. Nothing is run.
  bool parse(std::wstring_view text, int firstLine = 1);
  bool isParsed() const;
  /// Statements of the parsed program (comments and blank lines are none).
  size_t statementCount() const;

  /// Runs the parsed program from its start with fresh variables. Returns true when it ran
  /// to its end; false with failure() on a script error. ScriptAbort and every exception
  /// that is no ScriptError pass through, with the interpreter ready to run again.
  bool run();
  bool isRunning() const { return m_running; }

  const ScriptFailure& failure() const { return m_failure; }

private:
  struct Program;
  std::unique_ptr<Program> m_program;
  ScriptFailure m_failure;
  bool m_running = false;

  struct Item {
    std::wstring folded;
    ScriptObject* object;
    bool globalMembers;
  };
  std::vector<Item> m_items;
};

} // namespace script
