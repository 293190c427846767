/// \file ScriptObject.h
/// What a script calls: an object with named members (methods and read-only properties),
/// found by name without regard to case and called with the values the script passes.
///
/// The interpreter asks an object once per call site for the number of a member
/// (memberId, -1 when there is none: the script error "object does not support ..."), then
/// calls it by that number (invoke) with the arguments in order and the 1-based line of the
/// statement. A property is a member called without arguments whose result the script uses;
/// a method's result is ignored when it is called as a statement. A left-out argument
/// (`obj.M a, , c`) arrives as Variant::missing(); arguments after the last one given are not
/// in the vector at all.
///
/// invoke may throw
///  - ScriptError: an error the script sees (a bad argument, a refused call); the run ends
///    and reports it with the line;
///  - ScriptAbort, or a class derived from it: the whole run ends at once, and the exception
///    leaves Interpreter::run for the caller;
///  - anything else: passes through the interpreter unchanged.
/// Objects are not owned by the interpreter or by the values that refer to them.
#pragma once

#include "script/ScriptError.h"
#include "script/Variant.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace script {

class ScriptObject {
public:
  virtual ~ScriptObject() = default;

  /// The number of the member called `name` (compared without case), or -1.
  virtual int memberId(std::wstring_view name) = 0;
  /// Calls member `id` (a number memberId gave). `args` may be moved from.
  virtual Variant invoke(int id, std::vector<Variant>& args, int line) = 0;
};

/// A member table for objects: the names, found without regard to case, numbered in the
/// order given.
class MemberNames {
public:
  MemberNames(std::initializer_list<const wchar_t*> names);
  /// The index of `name`, or -1.
  int find(std::wstring_view name) const;
  const std::wstring& name(int id) const { return m_names[static_cast<size_t>(id)]; }
  int size() const { return static_cast<int>(m_names.size()); }

private:
  std::vector<std::wstring> m_names;
};

/// ASCII letters compared without case, as script names are.
bool namesEqual(std::wstring_view a, std::wstring_view b);

} // namespace script
