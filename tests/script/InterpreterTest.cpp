/*
 * Feeds short scripts to an Interpreter whose published objects record the calls they get, then
 * compares that record, written as text, with the expected one. Fixture wires up a journal and a
 * host object, and show() turns their calls into one line. A script is parsed first and run
 * afterwards; both steps answer false on failure and leave line, number and wording in failure().
 * Calls pile up in the recording objects over several runs until a test clears them.
 */
#include "script/Interpreter.h"

#include "RecordingObject.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

using script::Interpreter;
using script::Variant;

namespace {

// "Name(arg|arg)" for each call, args written with their type: s"text", i12, d0.5, bTrue,
// e (Empty), m (missing), o (object).
std::string show(const Variant& v) {
  switch (v.type()) {
  case Variant::Type::Empty: return "e";
  case Variant::Type::Missing: return "m";
  case Variant::Type::Bool: return v.boolValue() ? "bTrue" : "bFalse";
  case Variant::Type::Int: return "i" + std::to_string(v.intValue());
  case Variant::Type::Double: {
    // The script's own spelling of the number is used, so 3.0 shows as d3 and -2.50000000000000 as
    // d-2.5. The leading d still tells such a value from the integer i3.
    std::wstring t = v.toString();
    return "d" + std::string(t.begin(), t.end());
  }
  case Variant::Type::String: {
    std::string out = "s\"";
    // Line ends are escaped to keep the expected text on one line. Quotes inside the string stay
    // bare, and other characters are cut down to one char, so only ASCII text shows faithfully.
    for (wchar_t c : v.stringValue()) {
      if (c == L'\r')
        out += "\\r";
      else if (c == L'\n')
        out += "\\n";
      else
        out += static_cast<char>(c);
    }
    return out + "\"";
  }
  case Variant::Type::Object: return "o";
  }
  // Reached only when the type is none of those handled above.
  return "?";
}

// Joins the calls with blanks and puts the line after an @, as in "Return@3() Command@4(i1)".
std::string show(const std::vector<RecordedCall>& calls) {
  std::string out;
  for (const auto& c : calls) {
    if (!out.empty()) out += " ";
    out += std::string(c.member.begin(), c.member.end()) + "@" + std::to_string(c.line) + "(";
    // The bar goes before each argument but the first, so a call without arguments ends in "()".
    for (size_t i = 0; i < c.args.size(); ++i) out += (i ? "|" : "") + show(c.args[i]);
    out += ")";
  }
  return out;
}

// The interpreter gets plain pointers to both objects and is declared after them, so it is
// destroyed first. The handlers capture this, so a Fixture has to stay where it was built: those
// of a copy would still answer with the first one's journal.
struct Fixture {
  RecordingObject journal{{L"Version", L"Command", L"Return", L"Data", L"MessageBox",
                           L"LButtonDown", L"ActiveDocument", L"DropFiles", L"Echo", L"Self"}};
  RecordingObject host{{L"XJournal", L"HostCreateObject"}};
  Interpreter interp;

  Fixture() {
    journal.on(L"ActiveDocument", [](auto&, int) { return Variant(L"C:\\p\\a.zmo"); });
    journal.on(L"Echo", [](auto& args, int) { return args.empty() ? Variant() : args[0]; });
    // Answers the journal itself, which lets a script chain members: QelJrn.Self.Self.Data 1
    // records two Self calls and then Data.
    journal.on(L"Self", [this](auto&, int) {
      return Variant(static_cast<script::ScriptObject*>(&journal));
    });
    host.on(L"XJournal",
            [this](auto&, int) { return Variant(static_cast<script::ScriptObject*>(&journal)); });
    interp.addNamedItem(L"QelJournalScript", &journal);
    // The third argument publishes the host's members as global names, so a script reaches the
    // journal through XJournal alone as well as through Scripter.XJournal.
    interp.addNamedItem(L"Scripter", &host, true);
  }

  // The calls of a script that must parse and run.
  std::string calls(const std::wstring& text) {
    // EXPECT is used because the ASSERT macros return without a value and do not compile in a
    // function that returns a string. Only the journal's calls are returned; a test that wants the
    // host's reads host.calls.
    EXPECT_TRUE(interp.parse(text)) << interp.failure().message();
    EXPECT_TRUE(interp.run()) << interp.failure().message();
    return show(journal.calls);
  }
};

const wchar_t* const kHeader = L"Dim QelJrn\nSet QelJrn = QelJournalScript\n";

} // namespace

TEST(Interpreter, RunsTheJournalGrammar) {
  struct Case {
    const wchar_t* body;
    const char* calls; // the journal object's calls, lines counted after the two header lines
  };
  // A call is recorded under the line where its statement starts, even when an underscore
  // continues it. An argument left out shows as m, also after a trailing comma: "1," gives i1|m.
  // In "Data (1) & "x"" the parentheses belong to the value, so one argument 1x arrives.
  // 2147483648 is one above the largest 32-bit integer and becomes a double. MainWnd is never
  // assigned and reads as Empty. CR LF, a lone CR and a lone LF each end one line.
  const Case cases[] = {
      {L"QelJrn.Version \"0.500 (alpha)\" , \"1.082\"", "Version@3(s\"0.500 (alpha)\"|s\"1.082\")"},
      {L"qeljrn.RETURN", "Return@3()"},
      {L"QelJrn.Return 0", "Return@3(i0)"},
      {L"QelJrn.LButtonDown    1 ,     70 ,     46", "LButtonDown@3(i1|i70|i46)"},
      {L"QelJrn.Data \"PageRect\"  _\n        , 1.00000000000000, -2.50000000000000, 3.0 _\n       "
       L" , 4, 5, 6",
       "Data@3(s\"PageRect\"|d1|d-2.5|d3|i4|i5|i6)"},
      {L"QelJrn.Data \"EditText\" _\n        , \"say \"\"hi\"\"\" & vbCrLf & \"two\" & vbCr & \"\" "
       L"& vbLf",
       "Data@3(s\"EditText\"|s\"say \"hi\"\\r\\ntwo\\r\\n\")"},
      {L"QelJrn.MessageBox \"IDOK\", True, False", "MessageBox@3(s\"IDOK\"|bTrue|bFalse)"},
      {L"QelJrn.Data \"x\", , 3", "Data@3(s\"x\"|m|i3)"},
      {L"QelJrn.Data \"x\", 1,", "Data@3(s\"x\"|i1|m)"},
      {L"QelJrn.Data(\"only\")", "Data@3(s\"only\")"},
      {L"QelJrn.Data (\"first\"), 2", "Data@3(s\"first\"|i2)"},
      {L"QelJrn.Data (1) & \"x\"", "Data@3(s\"1x\")"},
      {L"Call QelJrn.Data(\"a\", 2)", "Data@3(s\"a\"|i2)"},
      {L"QelJrn.Data \"n\" & 1.5 & True", "Data@3(s\"n1.5True\")"},
      {L"QelJrn.Data -3, +4, -(2.5), - - 1", "Data@3(i-3|i4|d-2.5|i1)"},
      {L"QelJrn.Data 2147483648, 1.5E+3, .5", "Data@3(d2147483648|d1500|d0.5)"},
      {L"QelJrn.DropFiles MainWnd , \"\"", "DropFiles@3(e|s\"\")"},
      {L"Dim QelDoc0001\nQelDoc0001 = QelJrn.ActiveDocument\nQelJrn.Data QelDoc0001",
       "ActiveDocument@4() Data@5(s\"C:\\p\\a.zmo\")"},
      {L"x = QelJrn.Echo(\"a\", 2) & QelJrn.ActiveDocument()\nQelJrn.Data x",
       "Echo@3(s\"a\"|i2) ActiveDocument@3() Data@4(s\"aC:\\p\\a.zmo\")"},
      {L"QelJrn.Self.Self.Data 1", "Self@3() Self@3() Data@3(i1)"},
      {L"Set j = XJournal\nj.Return", "Return@4()"},
      {L"Set j = Scripter.XJournal\nj.Return", "Return@4()"},
      {L"' a comment\n  Rem another\nStop\nQelJrn.Return ' trailing", "Return@6()"},
      {L"QelJrn.Return\r\nQelJrn.Return\rQelJrn.Return\n", "Return@3() Return@4() Return@5()"},
      {L"QelJrn.Data \"it's\" ' quote inside a string is no comment", "Data@3(s\"it's\")"},
      {L"QelJrn.Data \"a\" _   \n  , \"b\"", "Data@3(s\"a\"|s\"b\")"},
      {L"\n\n   \n\tQelJrn.Return", "Return@6()"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.body, c.body + wcslen(c.body)));
    // A new Fixture for each case keeps the calls of one script out of the next one's record.
    Fixture f;
    EXPECT_EQ(f.calls(std::wstring(kHeader) + c.body), c.calls);
  }
}

TEST(Interpreter, NamesAreFoundWithoutRegardToCase) {
  Fixture f;
  EXPECT_EQ(f.calls(L"dim QELJRN\nSET qeljrn = qeljournalscript\nQelJrn.version \"a\", \"b\"\n"
                    L"x = 1\nQelJrn.Data X\nQelJrn.Data VBCRLF"),
            "Version@3(s\"a\"|s\"b\") Data@5(i1) Data@6(s\"\\r\\n\")");
}

TEST(Interpreter, NamesAlikeInLengthAndEndsStayApart) {
  // Names of one length and the same first and last letters: each keeps its own member or
  // variable, and only a spelling in another case is the same name.
  RecordingObject o{{L"Data", L"Dota", L"Echo"}};
  o.on(L"Echo", [](auto& args, int) { return args.empty() ? Variant() : args[0]; });
  Interpreter interp;
  interp.addNamedItem(L"o", &o);
  ASSERT_TRUE(interp.parse(L"axb = 1\nayb = 2\no.Data axb, ayb, AXB\no.Dota 3\no.DATA 4\no.dota 5"))
      << interp.failure().message();
  ASSERT_TRUE(interp.run()) << interp.failure().message();
  // RecordingObject notes the spelling of its own member list, not the script's, so o.DATA shows
  // as Data and o.dota as Dota.
  EXPECT_EQ(show(o.calls), "Data@3(i1|i2|i1) Dota@4(i3) Data@5(i4) Dota@6(i5)");
}

TEST(Interpreter, CallsInsideArgumentsAndJoinsKeepTheirOwnArguments) {
  RecordingObject o{{L"Data", L"Echo"}};
  o.on(L"Echo", [](auto& args, int) { return args.empty() ? Variant() : args[0]; });
  Interpreter interp;
  interp.addNamedItem(L"o", &o);
  ASSERT_TRUE(interp.parse(L"o.Data \"a\" & o.Echo(\"b\", o.Echo(1, 2)) & \"c\", o.Echo(3), , 4"))
      << interp.failure().message();
  // One parse serves both runs, and the second must give the same calls, with no arguments left
  // over from the first.
  for (int run = 0; run < 2; ++run) {
    o.calls.clear();
    ASSERT_TRUE(interp.run()) << interp.failure().message();
    // Inner calls come first. Echo(1, 2) answers 1, which becomes the second argument of the next
    // Echo; that one answers b, and the join makes abc. Echo(3) follows, and Data is called last,
    // with the empty place as m.
    EXPECT_EQ(show(o.calls), "Echo@1(i1|i2) Echo@1(s\"b\"|i1) Echo@1(i3) Data@1(s\"abc\"|i3|m|i4)");
  }
}

TEST(Interpreter, GlobalMembersOfTheHostNeedNoPrefix) {
  Fixture f;
  // The returned text covers the journal only, so it is dropped here and the host's own record is
  // read below.
  f.calls(L"HostCreateObject \"Some.Server\"\nSet x = XJournal");
  ASSERT_EQ(f.host.calls.size(), 2u);
  EXPECT_EQ(f.host.calls[0].member, L"HostCreateObject");
  EXPECT_EQ(show(f.host.calls[0].args[0]), "s\"Some.Server\"");
  EXPECT_EQ(f.host.calls[1].member, L"XJournal");
}

TEST(Interpreter, ParsesTheWholeTextBeforeRunningAnything) {
  Fixture f;
  EXPECT_FALSE(
      f.interp.parse(std::wstring(kHeader) + L"QelJrn.Return\nQelJrn.Return +\nQelJrn.Return"));
  EXPECT_TRUE(f.journal.calls.empty());
  EXPECT_EQ(f.interp.failure().line, 4);
  EXPECT_TRUE(f.interp.failure().duringParse);
  EXPECT_FALSE(f.interp.isParsed());
  EXPECT_FALSE(f.interp.run());
}

TEST(Interpreter, RefusesMalformedScriptsNamingTheLine) {
  struct Case {
    const wchar_t* body;
    int line;
    const char* says;
  };
  const Case cases[] = {
      {L"QelJrn.Data \"open", 3, "unterminated string"},
      {L"QelJrn.Data \"open\n\"", 3, "unterminated string"},
      {L"If x Then QelJrn.Return", 3, "'If' is not supported"},
      {L"For i = 1 To 3", 3, "'For' is not supported"},
      {L"Sub Foo", 3, "'Sub' is not supported"},
      {L"QelJrn.Data 1 + 2", 3, "operator '+'"},
      {L"QelJrn.Data 1 * 2", 3, "operator '*'"},
      {L"QelJrn.Data 1 And 2", 3, "operator 'And'"},
      {L"x = 1 = 2", 3, "operator '='"},
      {L"QelJrn.Return : QelJrn.Return", 3, "several statements"},
      {L"QelJrn.Data(1, 2)", 3, "without parentheses"},
      {L"QelJrn.Data (1, 2)", 3, "without parentheses"},
      {L"QelJrn.Data 1 _", 3, "continuation at the end"},
      {L"QelJrn.Data 1 _ 2", 3, "invalid character '_'"},
      {L"QelJrn.Data 1_", 3, "invalid number"},
      {L"QelJrn.Data 12abc", 3, "invalid number"},
      {L"QelJrn.Data 1e999", 3, "out of range"},
      {L"QelJrn.Data #1/1/2000#", 3, "expected a value"},
      {L"QelJrn.Data 1 _\n , 2 )", 4, "end of the statement"},
      {L"QelJrn.Data (1", 3, "expected ')'"},
      {L"QelJrn.", 3, "member name"},
      {L"QelJrn..Return", 3, "member name"},
      {L"Dim", 3, "a name to declare"},
      {L"Dim a, a", 3, "declared twice"},
      {L"Dim a\nDim A", 4, "declared twice"},
      {L"Dim a(3)", 3, "arrays"},
      {L"Dim vbCrLf", 3, "cannot be declared"},
      {L"vbCr = 1", 3, "illegal assignment"},
      {L"Set = QelJrn", 3, "a name after Set"},
      {L"Set x QelJrn", 3, "'='"},
      {L"Set QelJrn.x = 1", 3, "property"},
      {L"QelJrn.x = 1", 3, "expected"},
      {L"= 1", 3, "a statement"},
      {L"5", 3, "a statement"},
      {L"\"text\"", 3, "a statement"},
      {L"True", 3, "a statement"},
      {L"QelJrn.Data Nothing", 3, "'Nothing' is not supported"},
      {L"QelJrn.Data \"a\" \"b\"", 3, "end of the statement"},
      {L"QelJrn.Data \u00e9", 3, "invalid character"},
      {L"QelJrn.Data 1 ,\n\nStop x", 5, "end of the statement"},
  };
  for (const Case& c : cases) {
    std::wstring body = c.body;
    SCOPED_TRACE(std::string(body.begin(), body.end()));
    Fixture f;
    EXPECT_FALSE(f.interp.parse(std::wstring(kHeader) + body));
    EXPECT_EQ(f.interp.failure().line, c.line) << f.interp.failure().message();
    // Only a fragment of the message is compared, so its remaining wording may change without
    // breaking the table.
    EXPECT_NE(f.interp.failure().message().find(c.says), std::string::npos)
        << f.interp.failure().message();
    EXPECT_EQ(f.interp.failure().source, "script syntax error");
    EXPECT_TRUE(f.journal.calls.empty());
  }
}

TEST(Interpreter, RefusesControlCharactersAndNestingTooDeep) {
  // One interpreter takes all these texts in turn, so each failed parse must leave it usable and
  // replace the failure of the one before.
  Fixture f;
  // The length 27 is made up of 13 characters for the first line, 1 for its newline, 12 for
  // "QelJrn.Data " and 1 for the control character.
  EXPECT_FALSE(f.interp.parse(std::wstring(L"QelJrn.Data 1\nQelJrn.Data \x01", 27)));
  EXPECT_EQ(f.interp.failure().line, 2);
  EXPECT_NE(f.interp.failure().description.find("invalid character (code 1)"), std::string::npos);
  // A byte the code page leaves undefined reads as a C1 control character: named the same way.
  for (const auto& [text, says] :
       {std::pair{L"QelJrn.Data \x81", "invalid character (code 129)"},
        std::pair{L"QelJrn.Data \x9d", "invalid character (code 157)"},
        std::pair{L"QelJrn.Data \x7f", "invalid character (code 127)"}}) {
    EXPECT_FALSE(f.interp.parse(std::wstring(text)));
    EXPECT_NE(f.interp.failure().description.find(says), std::string::npos)
        << f.interp.failure().description;
  }

  // The NUL is appended separately because a string made from one literal would end there. It is
  // refused even between quotes, where other text is free.
  std::wstring nul = L"QelJrn.Data \"a";
  nul += L'\0';
  nul += L"b\"";
  EXPECT_FALSE(f.interp.parse(nul));
  EXPECT_NE(f.interp.failure().description.find("NUL"), std::string::npos);

  // Parsing must end in a reported failure at this depth; recursion without a limit would exhaust
  // the stack and take the test program down.
  std::wstring deep =
      L"QelJrn.Data " + std::wstring(100000, L'(') + L"1" + std::wstring(100000, L')');
  EXPECT_FALSE(f.interp.parse(deep));
  EXPECT_NE(f.interp.failure().description.find("nested too deeply"), std::string::npos);
  // Each minus sign takes the rest as its operand, so a row of them nests like parentheses do.
  std::wstring minus = L"QelJrn.Data " + std::wstring(100000, L'-') + L"1";
  EXPECT_FALSE(f.interp.parse(minus));

  // A chain of members is as deep as it is long, in a value and as a statement.
  std::wstring members;
  for (int i = 0; i < 100000; ++i) members += L".m";
  for (const std::wstring& chain : {L"QelJrn.Data QelJrn" + members, L"QelJrn" + members}) {
    EXPECT_FALSE(f.interp.parse(chain));
    EXPECT_NE(f.interp.failure().description.find("nested too deeply"), std::string::npos);
  }
}

TEST(Interpreter, RuntimeErrorsEndTheRunWithTheLineOfTheStatement) {
  struct Case {
    const wchar_t* body;
    int line;
    int number;
    const char* says;
    const char* callsBefore;
  };
  const Case cases[] = {
      {L"QelJrn.Return\nQelJrn.Frobnicate 1", 4, 438, "no member 'Frobnicate'", "Return@3()"},
      {L"MainWnd.Return", 3, 424, "object required: 'MainWnd' is Empty", ""},
      {L"x = 1\nx.Return", 4, 424, "object required", ""},
      {L"Set y = 1", 3, 424, "object required", ""},
      {L"y = QelJrn", 3, 438, "assigned with Set", ""},
      {L"Undefined 1, 2", 3, 13, "'Undefined' is no method", ""},
      {L"QelJournalScript 1", 3, 13, "is an object", ""},
      {L"QelJrn.Data \"a\" & QelJrn", 3, 13, "'&' joins", ""},
      {L"QelJrn.Data -QelJrn", 3, 13, "type mismatch", ""},
      {L"QelJrn.Data -\"abc\"", 3, 13, "type mismatch", ""},
      {L"QelJrn.Echo 1\n\nQelJrn.Echo _\n  QelJrn.Self.Nope", 5, 438,
       "'QelJrn.Self' has no member 'Nope'", "Echo@3(i1) Self@5()"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.body, c.body + wcslen(c.body)));
    Fixture f;
    ASSERT_TRUE(f.interp.parse(std::wstring(kHeader) + c.body)) << f.interp.failure().message();
    EXPECT_FALSE(f.interp.run());
    EXPECT_EQ(f.interp.failure().line, c.line);
    EXPECT_EQ(f.interp.failure().number, c.number);
    EXPECT_EQ(f.interp.failure().scode, script::scode::fromError(c.number));
    EXPECT_EQ(f.interp.failure().source, "script runtime error");
    EXPECT_NE(f.interp.failure().description.find(c.says), std::string::npos)
        << f.interp.failure().description;
    // Calls made before the error stay in the record; a failed run does not undo them.
    EXPECT_EQ(show(f.journal.calls), c.callsBefore);
    EXPECT_FALSE(f.interp.isRunning());
  }
}

TEST(Interpreter, AnObjectsErrorStopsTheRunAtItsLine) {
  Fixture f;
  f.journal.on(L"Command", [](auto& args, int line) -> Variant {
    // The conversion throws a ScriptError out of the object, and run() turns it into a false
    // result with that error's number.
    args.at(0).toInt(); // a word where a number is expected
    return Variant();
  });
  ASSERT_TRUE(f.interp.parse(std::wstring(kHeader) +
                             L"QelJrn.Return\nQelJrn.Command \"abc\"\nQelJrn.Return"));
  EXPECT_FALSE(f.interp.run());
  EXPECT_EQ(f.interp.failure().line, 4);
  EXPECT_EQ(f.interp.failure().number, script::errc::kTypeMismatch);
  EXPECT_EQ(f.journal.calls.size(), 2u);

  // Swapping the handler needs no new parse: the parsed script runs again after a failed run and
  // looks up the handler at each call.
  f.journal.on(L"Command", [](auto&, int) -> Variant {
    throw script::ScriptError(script::scode::kFail, "refused");
  });
  f.journal.calls.clear();
  EXPECT_FALSE(f.interp.run());
  EXPECT_EQ(f.interp.failure().scode, script::scode::kFail);
  // The handler gave only an scode, so this number is derived from it.
  EXPECT_EQ(f.interp.failure().number, 0x4005);
  EXPECT_EQ(f.interp.failure().description, "refused");
}

TEST(Interpreter, AnAbortUnwindsTheWholeRunAndTheInterpreterRunsAgain) {
  // An exception of this family is not turned into a failure as a ScriptError is: it leaves run()
  // with its own type, for the host to catch.
  struct Abort : script::ScriptAbort {};
  Fixture f;
  int commands = 0;
  f.journal.on(L"Command", [&](auto&, int) -> Variant {
    // Only the first Command throws, so the second run can go through to the end.
    if (++commands == 1) throw Abort();
    return Variant();
  });
  ASSERT_TRUE(
      f.interp.parse(std::wstring(kHeader) + L"QelJrn.Return\nQelJrn.Command 1\nQelJrn.Return"));
  EXPECT_THROW(f.interp.run(), Abort);
  // The running state has to be reset while the exception passes through, or the interpreter would
  // still look busy.
  EXPECT_FALSE(f.interp.isRunning());
  EXPECT_EQ(show(f.journal.calls), "Return@3() Command@4(i1)");
  f.journal.calls.clear();
  EXPECT_TRUE(f.interp.run());
  EXPECT_EQ(show(f.journal.calls), "Return@3() Command@4(i1) Return@5()");
}

TEST(Interpreter, EachRunStartsWithFreshVariables) {
  Fixture f;
  // x is read before it is assigned, so a value surviving the first run would show as i5 in the
  // second instead of e.
  ASSERT_TRUE(f.interp.parse(std::wstring(kHeader) + L"QelJrn.Data x\nx = 5"));
  EXPECT_TRUE(f.interp.run());
  EXPECT_TRUE(f.interp.run());
  EXPECT_EQ(show(f.journal.calls), "Data@3(e) Data@3(e)");
}

TEST(Interpreter, LinesCountFromTheFirstLineNumberGiven) {
  Fixture f;
  // A host that puts a line of its own before the journal numbers the journal's lines from 1.
  ASSERT_TRUE(f.interp.parse(L"Stop\n" + std::wstring(kHeader) + L"QelJrn.Return\nQelJrn.Nope", 0));
  EXPECT_FALSE(f.interp.run());
  EXPECT_EQ(f.interp.failure().line, 4);
  EXPECT_EQ(show(f.journal.calls), "Return@3()");
}

TEST(Interpreter, AVariableHidesAPublishedObjectOfTheSameName) {
  Fixture f;
  // The Dim turns the published name into a variable, so the 3 is stored there and Data receives
  // it. The journal then has to be fetched through XJournal.
  EXPECT_EQ(f.calls(L"Dim QelJournalScript\nSet QelJrn = XJournal\nQelJournalScript = "
                    L"3\nQelJrn.Data QelJournalScript"),
            "Data@4(i3)");
}
