/// \file ScriptError.h
/// The two ways a script run ends early: an error the script sees (a conversion that fails,
/// an object refusing a call) and an abort that unwinds the whole run.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace script {

/// Error numbers of the script errors, as the run reports them ("Error:%d").
namespace errc {
constexpr int kInvalidCall = 5;   ///< invalid procedure call or argument
constexpr int kOverflow = 6;      ///< a number too large for its type
constexpr int kTypeMismatch = 13; ///< a value that cannot be converted
constexpr int kObjectRequired = 424;
constexpr int kNoSuchMember = 438; ///< the object has no member of that name
constexpr int kIllegalAssignment = 501;
constexpr int kSyntax = 1002; ///< anything the parser does not accept
constexpr int kNameRedefined = 1041;
} // namespace errc

/// Status codes: script errors carry 0x800A0000 plus their number; objects may raise the
/// automation codes below instead.
namespace scode {
constexpr uint32_t kFail = 0x80004005;       ///< E_FAIL
constexpr uint32_t kInvalidArg = 0x80070057; ///< E_INVALIDARG
constexpr uint32_t kTypeMismatch = 0x80020005;
constexpr uint32_t fromError(int number) {
  return 0x800A0000u | (static_cast<uint32_t>(number) & 0xFFFFu);
}
} // namespace scode

/// An error the script sees. Thrown by Variant's conversions and by objects called from a
/// script; the interpreter catches it, ends the run and reports it with the line of the
/// statement that was running.
class ScriptError : public std::runtime_error {
public:
  /// `description` is UTF-8. The error number defaults to the status code's low 16 bits.
  ScriptError(uint32_t scode, const std::string& description, int number = -1)
      : std::runtime_error(description), m_scode(scode),
        m_number(number >= 0 ? number : static_cast<int>(scode & 0xFFFFu)) {}
  /// A script error of the given number, with its status code.
  static ScriptError ofNumber(int number, const std::string& description) {
    return ScriptError(scode::fromError(number), description, number);
  }

  uint32_t scode() const { return m_scode; }
  int number() const { return m_number; }

private:
  uint32_t m_scode;
  int m_number;
};

/// Thrown by an object to end the whole run at once (the journal's abort of a playback
/// derives from it). The interpreter never catches it: it leaves Interpreter::run with every
/// resource released, for the caller to catch. It is deliberately no std::exception, so that
/// a handler of ordinary errors cannot swallow it on the way.
class ScriptAbort {
public:
  virtual ~ScriptAbort() = default;
};

} // namespace script
