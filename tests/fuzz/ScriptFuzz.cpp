// Feeds journal text to the script interpreter: Windows-1252 bytes, parsed whole and, when
// they parse, run against objects that take every call and convert their arguments the way
// the journal's automation object does. Nothing may crash, hang or grow without bound; every
// refusal must name a line.
#include "script/CodePage.h"
#include "script/Interpreter.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// Every member exists; each call converts its arguments as numbers, texts and truth values
// (conversion errors are script errors) and answers itself, so that chains keep going.
class AnyObject : public script::ScriptObject {
public:
  int memberId(std::wstring_view name) override { return static_cast<int>(name.size() % 7); }
  script::Variant invoke(int id, std::vector<script::Variant>& args, int) override {
    if (++m_calls > 100000) throw script::ScriptError(script::scode::kFail, "too many calls");
    for (const auto& a : args) {
      switch (id % 4) {
      case 0: a.toInt(); break;
      case 1: a.toDouble(); break;
      case 2: a.toString(); break;
      default: a.toBool(); break;
      }
    }
    if (id == 5) return script::Variant(L"text");
    return script::Variant(static_cast<script::ScriptObject*>(this));
  }

private:
  int m_calls = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::wstring text =
      script::decodeWindows1252(std::string_view(reinterpret_cast<const char*>(data), size));
  AnyObject journal;
  AnyObject host;
  script::Interpreter interp;
  interp.addNamedItem(L"QelJournalScript", &journal);
  interp.addNamedItem(L"Scripter", &host, true);
  if (!interp.parse(text)) {
    if (interp.failure().line < 1) std::abort();
    return 0;
  }
  if (!interp.run() && interp.failure().line < 1) std::abort();
  return 0;
}
