// The journal's text as recorded: header, scopes and their Returns, value lines, comments,
// document variables and the quoting of texts.

#include "journal/JournalFile.h"
#include "journal/JournalArchive.h"
#include "journal/JournalCommand.h"
#include "journal/JournalData.h"
#include "journal/JournalHost.h"
#include "journal/JournalItem.h"
#include "journal/JournalMgr.h"
#include "journal/JournalOutput.h"
#include "model/Register.h"
#include "support/JournalTestKit.h"
#include "tarnel/Debug.h"
#include "tarnel/Hook.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Each row gives a text, the form it takes inside a VB string literal and the form it takes inside
// a comment. A line end cannot stand in a literal, so vbQuote closes the literal, joins vbCr, vbLf
// or vbCrLf and opens another. A comment keeps its line end and needs a quote mark at the start of
// the next line.
TEST(JournalQuoting, TextsStayInsideTheirLiteralAndCommentsStayComments) {
  struct Case {
    const wchar_t* text;
    const wchar_t* vb;
    const wchar_t* comment;
  };
  // The CR LF row must give one vbCrLf, not vbCr and then vbLf. A text that ends in a line end
  // leaves an empty literal open behind it, because the surrounding quote marks are not part of
  // what vbQuote returns.
  const Case cases[] = {
      {L"plain", L"plain", L"plain"},
      {L"say \"hi\"", L"say \"\"hi\"\"", L"say \"hi\""},
      {L"a\r\nb", L"a\" & vbCrLf & \"b", L"a\r\n'b"},
      {L"a\rb", L"a\" & vbCr & \"b", L"a\r'b"},
      {L"a\nb", L"a\" & vbLf & \"b", L"a\n'b"},
      {L"ends\r", L"ends\" & vbCr & \"", L"ends\r'"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JournalItem::vbQuote(AString(c.text)), AString(c.vb)) << AString(c.text).astr();
    EXPECT_EQ(JournalItem::commentQuote(AString(c.text)), AString(c.comment));
    EXPECT_EQ(JournalItem::vbUnquote(JournalItem::vbQuote(AString(c.text))), AString(c.text));
  }
  // A text that holds the concatenation's letters itself reads back as it was.
  const AString tricky(L"a\" & vbLf & \"b\"\"");
  // Doubling tells the two apart: the quote mark after the a becomes two, while a join made by
  // vbQuote starts with a single one.
  EXPECT_EQ(JournalItem::vbUnquote(JournalItem::vbQuote(tricky)), tricky);
}

/// Values of n doubles, recorded inside one command.
class ValueLines : public JournalDataNamed<JournalData> {
public:
  // The version "0.0" makes the value older than any journal, so the version rule never leaves it
  // out.
  ValueLines(int n) : JournalDataNamed(L"Probe", L"0.0"), m_n(n) {}
  // Writes 1, 2 and so on up to n with one writeDouble each, which leaves the breaking into
  // continuation lines to the archive.
  void serialize(JournalArchive& ar) override {
    for (int i = 0; i < m_n; ++i) {
      double v = i + 1;
      if (ar.isWriting()) ar.writeDouble(v);
    }
  }
  int m_n;
};

// Records one command holding one value line and returns the whole journal text. The value has to
// be asked for between begin and end to stand in the command's scope.
std::string recordOneCommandWith(int doubles) {
  ScopedJournalMgr journal;
  journal.startRecording();
  auto command = JournalCommand::recordId(57600);
  // The depth is a global counter. The same number goes to begin and end, and the counter must
  // come back to its old value, or the next command would count as nested in this one.
  int depth = ++journalEventDepth;
  command->begin(depth);
  ValueLines(doubles).lookAhead(1);
  command->end(depth);
  --journalEventDepth;
  return journal.stopRecording();
}

TEST(JournalRecording, HeaderScopesAndFinalReturnAreWrittenInOrder) {
  std::string text = recordOneCommandWith(1);
  // The indented Return closes the command and the last one closes the scope that the Version line
  // opened. The two spaces before the underscore are the one that follows the name and the one
  // that begins the continuation.
  std::string expected = "' started recording journal file\r\n"
                         "' Build: " +
                         qelVersionString().astr() +
                         "\r\n"
                         "Dim QelJrn\r\n"
                         "Set QelJrn = QelJournalScript\r\n"
                         "QelJrn.Version \"0.500 (alpha)\" , \"1.082\"\r\n"
                         "  QelJrn.Command \"Create a new project , 57600 , ID_FILE_NEW\"\r\n"
                         "    QelJrn.Data \"Probe\"  _\r\n"
                         "            , 1.00000000000000\r\n"
                         "  QelJrn.Return\r\n"
                         "QelJrn.Return\r\n"
                         "' finished recording journal file\r\n";
  EXPECT_EQ(text, expected);
}

TEST(JournalRecording, ValuesStandThreeToAContinuationLine) {
  struct Case {
    int doubles;
    const char* lines;
  };
  // Four values break after the third, and six fill two lines exactly. The text searched for
  // includes the final line end, so a stray underscore after the sixth value would fail the test.
  const Case cases[] = {
      {4, "    QelJrn.Data \"Probe\"  _\r\n"
          "            , 1.00000000000000, 2.00000000000000, 3.00000000000000 _\r\n"
          "            , 4.00000000000000\r\n"},
      {6, "    QelJrn.Data \"Probe\"  _\r\n"
          "            , 1.00000000000000, 2.00000000000000, 3.00000000000000 _\r\n"
          "            , 4.00000000000000, 5.00000000000000, 6.00000000000000\r\n"},
  };
  for (const Case& c : cases)
    EXPECT_NE(recordOneCommandWith(c.doubles).find(c.lines), std::string::npos) << c.doubles;
}

TEST(JournalRecording, ATopLevelScopeClosesOnlyAtTheNextTopLevelEvent) {
  ScopedJournalMgr journal;
  journal.startRecording();
  // Two commands are needed because the start of the second is what writes the Return of the
  // first.
  for (unsigned id : {57600u, 57601u}) {
    auto command = JournalCommand::recordId(id);
    int depth = ++journalEventDepth;
    command->begin(depth);
    command->end(depth);
    --journalEventDepth;
    // Asked for after the handler returned: still in the command's scope.
    JournalDataNamed<JournalDataDouble> late(L"Late", L"0.0");
    late.lookAhead(1);
  }
  std::string text = journal.stopRecording();
  size_t first = text.find("57600 , ID_FILE_NEW\"");
  // Each search starts where the previous one ended, so this finds the value of the first command
  // and not that of the second. The two leading spaces in the next search keep it from matching
  // the journal's own unindented Return.
  size_t late = text.find("Late", first);
  size_t ret = text.find("  QelJrn.Return", late);
  size_t second = text.find("57601 , ID_FILE_OPEN\"");
  EXPECT_TRUE(first < late && late < ret && ret < second) << text;
}

/// A host with a main window whose active document is the given path.
class DocumentHost : public JournalHost {
public:
  bool hasMainWindow() const override { return true; }
  AString activeDocumentPath() const override { return m_active; }
  AString m_active;
};

// Three commands refer to the active document, to another one and to the active one again. The
// first gets QelDoc0000 and the second QelDoc0001, while the third reuses the first variable and
// declares nothing.
TEST(JournalRecording, DocumentVariablesFollowTheReturnAndQuoteTheirPath) {
  DocumentHost host;
  host.m_active = AString(L"/p/active.qel");
  JournalHost::install(&host);
  ScopedJournalMgr journal;
  journal.startRecording();
  const wchar_t* docs[] = {L"/p/active.qel", L"/p/other \"x\".qel", L"/p/active.qel"};
  for (const wchar_t* doc : docs) {
    auto command = JournalCommand::recordId(57601);
    int depth = ++journalEventDepth;
    command->begin(depth);
    // The reference is posted while the command is still open, yet its variable may only be
    // declared after the command's Return, so the journal has to hold it back until then.
    JournalMgr::postDocumentReference(AString(doc));
    command->end(depth);
    --journalEventDepth;
  }
  std::string text = journal.stopRecording();
  // The host is a local object, so it is taken out before it goes out of scope.
  JournalHost::install(nullptr);
  // The match runs over the Return, the declaration and the next Command, which pins the variable
  // to the gap between the two commands.
  EXPECT_NE(
      text.find("  QelJrn.Return\r\n  Dim QelDoc0000\r\n  QelDoc0000 = QelJrn.ActiveDocument\r\n"
                "  QelJrn.Command"),
      std::string::npos)
      << text;
  EXPECT_NE(text.find("Dim QelDoc0001\r\n  QelDoc0001 = \"/p/other \"\"x\"\".qel\"\r\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("QelDoc0002"), std::string::npos) << "a document referenced again";
}

TEST(JournalRecording, NotANumberAndInfinitiesAreWrittenInAFormThatReadsBack) {
  EXPECT_EQ(JournalArchive::formatDouble(std::numeric_limits<double>::quiet_NaN()),
            AString(L"\"NaN\""));
  EXPECT_EQ(JournalArchive::formatDouble(-std::numeric_limits<double>::infinity()),
            AString(L"\"-Infinity\""));
  for (const wchar_t* word : {L"NaN", L"Infinity", L"-Infinity"}) {
    double d = 0;
    ASSERT_TRUE(JournalValue(AString(word)).toDouble(d));
    EXPECT_EQ(JournalArchive::formatDouble(d), AString(L"\"") + AString(word) + AString(L"\""));
  }
  EXPECT_EQ(JournalArchive::formatDouble(0.1), AString(L"0.10000000000000"));
}

// Finite values are written as the C library's "%.14f" writes them, digit for digit:
// stored journals compare their text.
TEST(JournalRecording, FiniteValuesAreWrittenWithFourteenDecimalsAsPrintfWritesThem) {
  // The values cover a negative zero, which keeps its sign, numbers near half of the last decimal,
  // numbers too large for a 64-bit integer, and 0.49999999999999994, which rounds up to
  // 0.50000000000000.
  const double values[] = {0.0,
                           -0.0,
                           1.0 / 3.0,
                           -2.5,
                           0.000000000000005,
                           0.000000000000015,
                           1e-300,
                           123456789.123456789,
                           -9007199254740993.0,
                           1e21,
                           1.7976931348623157e308,
                           std::numeric_limits<double>::denorm_min(),
                           70.0,
                           0.49999999999999994};
  for (double v : values) {
    // The longest text is that of the largest double: 309 digits, a point and 14 decimals, with
    // room to spare for a sign and the terminating null.
    char expected[400];
    std::snprintf(expected, sizeof expected, "%.14f", v);
    EXPECT_EQ(JournalArchive::formatDouble(v).astr(), std::string(expected)) << v;
  }
}

// Values within about 92233 of 0 take a path of their own; every rounding there, ties
// included, must come out as "%.14f" writes it.
TEST(JournalRecording, CoordinatesAndUnitVectorsRoundAsPrintfRoundsThem) {
  std::vector<double> values;
  // Ties of the fourteenth decimal: odd multiples of 2^-15 and of 2^-16 scaled to 14
  // decimals fall on halves; their neighbours just off them.
  for (int odd = 1; odd < 400; odd += 2) {
    // 1 / 32768 is 0.000030517578125, fifteen decimals ending in 5, so scaled by 10^14 it is
    // 3051757812.5, an exact tie. By contrast odd / 65536 lands on quarters, 1 / 65536 giving
    // 1525878906.25.
    const double tie = odd / 32768.0;
    values.insert(values.end(),
                  {tie, -tie, std::nextafter(tie, 0.0), std::nextafter(tie, 1.0), odd / 65536.0});
  }
  // The range's edges, the smallest values and a spread of mantissas and exponents.
  values.insert(values.end(),
                {89999.99999999999, -89999.99999999999, 90000.0, 5e-15, 4.9999999999999996e-15,
                 1.5e-14, 2.5e-14, std::numeric_limits<double>::denorm_min(),
                 std::numeric_limits<double>::min(), 0.1, 0.7, 1.0 / 3.0, 2.0 / 3.0, 1.0});
  // A xorshift generator with a fixed seed gives the same values on each run, so a failure can be
  // repeated. The seed must not be zero, since the shifts and xors would then give zero for ever.
  uint64_t state = 0x9E3779B97F4A7C15ull;
  for (int i = 0; i < 20000; ++i) {
    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
    // The upper 53 bits divided by 2^53 give a mantissa from 0 up to but not including 1. With
    // exponents from -52 to 17 the magnitudes stay below 131072, which puts values on both sides
    // of the 92233 limit.
    const double mantissa = static_cast<double>(state >> 11) / 9007199254740992.0;
    const int exponent = static_cast<int>(state % 70) - 52;
    values.push_back((i & 1 ? -1 : 1) * std::ldexp(mantissa, exponent));
  }
  int wrong = 0;
  for (double v : values) {
    char expected[400];
    std::snprintf(expected, sizeof expected, "%.14f", v);
    // Every mismatch is counted but only the first four are printed, so a broken rounding does not
    // flood the log with thousands of lines.
    if (JournalArchive::formatDouble(v).astr() != expected && ++wrong < 5)
      ADD_FAILURE() << expected << " written as " << JournalArchive::formatDouble(v).astr();
  }
  EXPECT_EQ(wrong, 0);
}

// The journal is 8-bit text in Windows-1252 with CR LF line ends, each line indented.
TEST(JournalRecording, TextIsWrittenInTheCodePageWithIndentedCrLfLines) {
  struct Case {
    const wchar_t* text;
    const char* bytes;
  };
  // In the last row the empty line is indented too, and the unfinished line at the end gets its
  // indentation but no line end.
  const Case cases[] = {
      {L"plain\n", "  plain\r\n"},
      {L"caf\u00e9 \u00ff\n", "  caf\xe9 \xff\r\n"},
      {L"\u20ac \u2122 \u0178\n", "  \x80 \x99 \x9f\r\n"}, // the code page's own 0x80-0x9F
      {L"\u4e2d \u0081 \u0100\n", "  ? ? ?\r\n"},          // nothing to stand for them
      {L"a\nb\n\nc", "  a\r\n  b\r\n  \r\n  c"},
  };
  for (const Case& c : cases) {
    std::string memory;
    {
      // The output is destroyed before the memory is compared, so the check does not depend on
      // whether it holds text back while it lives.
      JournalOutput out(&memory);
      out.indent();
      out << AString(c.text);
    }
    EXPECT_EQ(memory, std::string(c.bytes)) << AString(c.text).astr();
  }
  // Text in pieces, wide and narrow, continues the line it is on.
  std::string memory;
  {
    JournalOutput out(&memory);
    out.indent(4);
    out << L"x = ";
    // The line feed inside the narrow text also becomes CR LF and starts an indented line, while
    // the pieces before and after it add no indentation in the middle of a line.
    out.writeAscii("12 _\n, 13");
    out << L"\n";
  }
  EXPECT_EQ(memory, "    x = 12 _\r\n    , 13\r\n");
}

/// A value line of numbers, written together, and a bool after them when asked.
class Numbers : public JournalDataNamed<JournalData> {
public:
  Numbers(const wchar_t* name, std::vector<double> values, bool withBool = false)
      : JournalDataNamed(name, L"0.0"), m_values(std::move(values)), m_withBool(withBool) {}
  void serialize(JournalArchive& ar) override {
    if (!ar.isWriting()) return;
    // All numbers go to the archive in one call, unlike the one call per number in ValueLines, and
    // must come out in the same layout.
    ar.writeDoubles(m_values.data(), static_cast<int>(m_values.size()));
    if (m_withBool) ar.writeBool(true);
  }
  std::vector<double> m_values;
  bool m_withBool;
};

// A line of numbers made again of the same is copied from the last one rather than
// formatted again: every line, copied or not, must still be the bytes the grammar gives
// for its own name, numbers and indentation.
TEST(JournalRecording, ALineOfNumbersWrittenAgainIsTheSameBytes) {
  // These two differ only in the sign of the zero. -0.0 == 0.0 holds, yet they are written
  // differently, so a copied line may not be chosen by comparing the numbers with ==.
  const std::vector<double> some = {1.5, -0.0, 2}, zero = {1.5, 0.0, 2};
  std::vector<double> twelve, seventeen;
  // The first twelve numbers go to twelve and the other five to seventeen, which the next loop
  // fills up to ten. Twelve ends on a full continuation line and ten leaves one number on the
  // last.
  for (int i = 0; i < 17; ++i) (i < 12 ? twelve : seventeen).push_back(i / 7.0 - 1);
  for (int i = 0; i < 5; ++i) seventeen.push_back(i * 1e6 + 0.25);
  struct Case {
    const wchar_t* name;
    const std::vector<double>* values;
    int indent; // of the scope the line stands in
    bool withBool;
  } cases[] = {
      {L"Probe", &some, 4, false},      {L"Probe", &some, 4, false}, // the second copied
      {L"Probe", &zero, 4, false},                                   // 0, not -0
      {L"Other", &zero, 4, false},                                   // another name
      {L"Probe", &zero, 6, false},      {L"Probe", &zero, 2, false}, // other indentations
      {L"Probe", &zero, 4, true},                                    // numbers and more
      {L"Probe", &zero, 4, false},      {L"Probe", &twelve, 4, false},
      {L"Probe", &twelve, 4, false},    {L"Probe", &seventeen, 4, false},
      {L"Probe", &seventeen, 4, false}, {L"Probe", &zero, 4, false},
  };
  ScopedJournalMgr journal;
  journal.startRecording();
  auto command = JournalCommand::recordId(57600);
  int depth = ++journalEventDepth;
  command->begin(depth);
  JournalOutput& out = JournalMgr::recordingFile()->output();
  // The header and the command's own line are already written, so the comparison starts behind
  // them.
  const size_t from = journal.recorded().size();
  std::string expected;
  for (const Case& c : cases) {
    // Removing the whole current indentation first makes the next call set an absolute one,
    // whatever the previous row left.
    out.outdent(out.getIndent());
    out.indent(c.indent);
    Numbers(c.name, *c.values, c.withBool).lookAhead(1);
    std::string line = std::string(static_cast<size_t>(c.indent), ' ') + "QelJrn.Data \"" +
                       AString(c.name).astr() + "\" ";
    // Continuation lines stand eight spaces deeper than their value line, so a scope at 4 gives 12
    // spaces.
    const std::string continuation = " _\r\n" + std::string(static_cast<size_t>(c.indent) + 8, ' ');
    for (size_t i = 0; i < c.values->size(); ++i) {
      char number[400];
      std::snprintf(number, sizeof number, "%.14f", (*c.values)[i]);
      line += (i % 3 == 0 ? continuation : std::string()) + ", " + number;
    }
    // The bool counts as one more value: after three numbers it opens a new continuation line.
    if (c.withBool) line += (c.values->size() % 3 == 0 ? continuation : std::string()) + ", 1";
    expected += line + "\r\n";
  }
  // The indentation was changed behind the command's back, so the four spaces of its scope are
  // restored before it is closed.
  out.outdent(out.getIndent());
  out.indent(4);
  EXPECT_EQ(journal.recorded().substr(from), expected);
  command->end(depth);
  --journalEventDepth;
  journal.stopRecording();
}

/// A value line with a name and a text that the journal must quote and convert.
class QuotedText : public JournalDataNamed<JournalData> {
public:
  QuotedText() : JournalDataNamed(L"Say \"\u00e9\"", L"0.0") {}
  void serialize(JournalArchive& ar) override {
    // The text mixes a CR LF, quote marks and characters outside ASCII, so quoting and code page
    // conversion both have to work on one value.
    AString text(L"caf\u00e9\r\n\"\u20ac\"");
    bool yes = true;
    double d = -0.5;
    if (!ar.isWriting()) return;
    ar.writeString(text);
    ar.writeBool(yes);
    ar.writeDouble(d);
    ar.writeBool(!yes);
  }
};

TEST(JournalRecording, ValueLinesQuoteAndConvertTheirNameAndTexts) {
  ScopedJournalMgr journal;
  journal.startRecording();
  auto command = JournalCommand::recordId(57600);
  int depth = ++journalEventDepth;
  command->begin(depth);
  QuotedText().lookAhead(1);
  command->end(depth);
  --journalEventDepth;
  const std::string text = journal.stopRecording();
  // The text counts as a single value although it is joined from two literals, so the bool and the
  // number still share its line and the last bool moves to the next. Three quote marks in a row
  // are a doubled one beside the literal's own.
  EXPECT_NE(
      text.find("    QelJrn.Data \"Say \"\"\xe9\"\"\"  _\r\n"
                "            , \"caf\xe9\" & vbCrLf & \"\"\"\x80\"\"\", 1, -0.50000000000000 _\r\n"
                "            , 0\r\n"),
      std::string::npos)
      << text;
}

// A journal of a run that crashes holds every value line written before the crash: each
// is in the file as soon as it is written, not when the journal closes.
TEST(JournalRecording, EachValueLineIsInTheFileAsSoonAsItIsWritten) {
  fs::path dir = fs::temp_directory_path() / "zolmo-journal-flushed";
  // A leftover from an earlier run would take up file numbers, so the folder starts empty.
  fs::remove_all(dir);
  fs::create_directories(dir);
  JournalMgr mgr;
  JournalMgr* previous = JournalMgr::setAppJournalMgr(&mgr);
  mgr.setRecordingFolder(AString(dir.wstring()));
  mgr.setRecordingState(JournalMgr::Recording);
  auto command = JournalCommand::recordId(57600);
  int depth = ++journalEventDepth;
  command->begin(depth);
  // The file is opened afresh for each look, while the manager still records, so only what has
  // really been written out is seen. Binary mode keeps the CR LF pairs for the comparison.
  auto onDisk = [&] {
    std::ifstream in(fs::path(mgr.getRecordingPath().wstr()), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_NE(onDisk().find("QelJrn.Command"), std::string::npos) << "the event's line";
  ValueLines(2).lookAhead(1);
  EXPECT_NE(onDisk().find("            , 1.00000000000000, 2.00000000000000\r\n"),
            std::string::npos)
      << onDisk();
  command->end(depth);
  --journalEventDepth;
  // Recording ends and the previous manager returns before the folder is deleted.
  mgr.setRecordingState(JournalMgr::Off);
  JournalMgr::setAppJournalMgr(previous);
  fs::remove_all(dir);
}

TEST(JournalRecording, DiagnosticsOfTwoLinesBecomeTwoCommentLines) {
  ScopedJournalMgr journal;
  journal.startRecording();
  // No command is open, so the lines stand at the indentation of the journal's scope. The second
  // quote mark comes from the line break and has no space after it, as commentQuote gives it.
  Hook::logDiagnosticMessage(AString(L"first\nsecond"));
  EXPECT_NE(journal.recorded().find("  ' first\r\n  'second\r\n"), std::string::npos)
      << journal.recorded();
}

TEST(JournalRecording, AnUnwritableStartFolderIsReportedOnceAndTheRunGoesOnUnrecorded) {
  ScopedWarnCapture warnings;
  JournalMgr mgr;
  JournalMgr* previous = JournalMgr::setAppJournalMgr(&mgr);
  // No folder can be created under /proc, so opening the journal fails whatever rights the test
  // runs with.
  mgr.setRecordingFolder(AString(L"/proc/no-such-folder"));
  EXPECT_NO_THROW(mgr.setRecordingState(JournalMgr::Recording));
  for (int i = 0; i < 3; ++i) JournalFile::recordComment(AString(L"more"));
  // The state stays Recording although there is no file, and the three comments above must neither
  // throw nor add warnings: one report in all.
  EXPECT_TRUE(JournalMgr::isNowRecording());
  EXPECT_NO_THROW(mgr.setRecordingState(JournalMgr::Off));
  JournalMgr::setAppJournalMgr(previous);
  EXPECT_EQ(warnings.reports().size(), 1u);
}

TEST(JournalRecording, EachRecordingTakesTheNextFreeNumberedFile) {
  fs::path dir = fs::temp_directory_path() / "zolmo-journal-numbers";
  fs::remove_all(dir);
  fs::create_directories(dir);
  // The first number is taken by a file that is not ours, so the recording must leave its content
  // alone and go to journal0002.txt.
  std::ofstream(dir / "journal0001.txt") << "' someone else's";
  JournalMgr mgr;
  JournalMgr* previous = JournalMgr::setAppJournalMgr(&mgr);
  mgr.setRecordingFolder(AString(dir.wstring()));
  mgr.setRecordingState(JournalMgr::Recording);
  mgr.setRecordingState(JournalMgr::Off);
  JournalMgr::setAppJournalMgr(previous);
  std::ifstream kept(dir / "journal0001.txt");
  std::string first;
  std::getline(kept, first);
  EXPECT_EQ(first, "' someone else's");
  EXPECT_TRUE(JournalMgr::isJournalFile(AString((dir / "journal0002.txt").wstring())));
  fs::remove_all(dir);
}

TEST(JournalFiles, AJournalIsATxtFileStartingWithACommentQuote) {
  fs::path dir = fs::temp_directory_path() / "zolmo-journal-files";
  fs::create_directories(dir);
  struct Case {
    const char* name;
    const char* content;
    bool journal;
  };
  // The extension matches in either case and a lone quote mark is enough, but the right content
  // under another extension, or an empty file, is no journal.
  const Case cases[] = {{"a.txt", "' Build", true},
                        {"b.TXT", "'", true},
                        {"c.txt", "Dim", false},
                        {"d.vbs", "' Build", false},
                        {"e.txt", "", false}};
  for (const Case& c : cases) {
    std::ofstream(dir / c.name) << c.content;
    EXPECT_EQ(JournalMgr::isJournalFile(AString((dir / c.name).wstring())), c.journal) << c.name;
  }
  EXPECT_FALSE(JournalMgr::isJournalFile(AString((dir / "missing.txt").wstring())));
  fs::remove_all(dir);
}

} // namespace
