// The journal script interpreter. Parsing turns the whole text into a flat program (a list
// of statements over an arena of value nodes) before anything runs; names are folded to lower
// case and gathered into one symbol table, bound to variables, constants, published objects
// or members of global objects when a run starts. Running walks the statements in order and
// calls objects through ScriptObject, caching each call site's member number.
#include "script/Interpreter.h"

#include "tarnel/AString.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <deque>
#include <iterator>
#include <unordered_map>

namespace script {

namespace {

constexpr int kMaxDepth = 200;

wchar_t fold(wchar_t c) {
  return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

std::wstring folded(std::wstring_view name) {
  std::wstring out(name);
  for (auto& c : out) c = fold(c);
  return out;
}

bool isLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }
bool isDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
bool isNameChar(wchar_t c) { return isLetter(c) || isDigit(c) || c == L'_'; }
bool isBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

std::string narrow(std::wstring_view text) { return toUtf8(text); }

// Words of the full language that journals never use: named in the error, so that a hand-
// written journal learns which statement is refused.
const wchar_t* const kUnsupportedWords[] = {
    L"if",        L"then",     L"else",          L"elseif",
    L"end",       L"for",      L"next",          L"each",
    L"in",        L"to",       L"step",          L"do",
    L"loop",      L"while",    L"wend",          L"until",
    L"sub",       L"function", L"select",        L"case",
    L"with",      L"exit",     L"const",         L"redim",
    L"option",    L"on",       L"error",         L"resume",
    L"goto",      L"let",      L"private",       L"public",
    L"class",     L"property", L"get",           L"new",
    L"nothing",   L"null",     L"empty",         L"and",
    L"or",        L"not",      L"xor",           L"mod",
    L"is",        L"eqv",      L"imp",           L"erase",
    L"randomize", L"execute",  L"executeglobal", L"me",
    L"byval",     L"byref",
};

// Hashes and compares names without case, so that a name is looked up as the text spells
// it, without making its folded copy first. Tables keep their names folded.
struct FoldedHash {
  using is_transparent = void;
  size_t operator()(std::wstring_view name) const noexcept {
    size_t h = 14695981039346656037ull;
    for (wchar_t c : name) {
      h ^= static_cast<size_t>(fold(c));
      h *= 1099511628211ull;
    }
    return h;
  }
};
struct FoldedEqual {
  using is_transparent = void;
  bool operator()(std::wstring_view a, std::wstring_view b) const noexcept {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (fold(a[i]) != fold(b[i])) return false;
    return true;
  }
};
using NameIndex = std::unordered_map<std::wstring, int, FoldedHash, FoldedEqual>;

// The words the parser knows, in any case.
enum class Word { None, Dim, Set, Stop, Call, Rem, True, False, VbCrLf, VbCr, VbLf, Unsupported };

Word wordOf(std::wstring_view name) {
  // Every name of a journal is asked about: one hashed look-up, no copy of the name.
  static const std::unordered_map<std::wstring, Word, FoldedHash, FoldedEqual> words = [] {
    std::unordered_map<std::wstring, Word, FoldedHash, FoldedEqual> table{
        {L"dim", Word::Dim},     {L"set", Word::Set},       {L"stop", Word::Stop},
        {L"call", Word::Call},   {L"rem", Word::Rem},       {L"true", Word::True},
        {L"false", Word::False}, {L"vbcrlf", Word::VbCrLf}, {L"vbcr", Word::VbCr},
        {L"vblf", Word::VbLf}};
    for (const wchar_t* w : kUnsupportedWords) table.emplace(w, Word::Unsupported);
    return table;
  }();
  auto it = words.find(name);
  return it == words.end() ? Word::None : it->second;
}

bool isConstant(Word w) { return w == Word::VbCrLf || w == Word::VbCr || w == Word::VbLf; }
// Words that are no name: statements, truth values and the words of the full language.
bool isReserved(Word w) { return w != Word::None && !isConstant(w); }

// --- tokens ---------------------------------------------------------------------------------

enum class Tok { Name, Number, String, Op, End, Eof };

struct Token {
  Tok kind = Tok::Eof;
  wchar_t op = 0;         // Op: the character
  std::wstring_view text; // Name: the name; Number: its digits
  std::wstring str;       // String: the unquoted text
  int line = 0;
  int column = 0;
};

struct ParseError {
  int line;
  int column;
  int number;
  std::string description;
};

class Lexer {
public:
  Lexer(std::wstring_view text, int firstLine) : m_text(text), m_line(firstLine) {}

  struct State {
    size_t pos;
    int line;
    size_t lineStart;
  };
  State save() const { return {m_pos, m_line, m_lineStart}; }
  void restore(const State& s) {
    m_pos = s.pos;
    m_line = s.line;
    m_lineStart = s.lineStart;
  }

  int line() const { return m_line; }
  int column() const { return static_cast<int>(m_pos - m_lineStart) + 1; }

  [[noreturn]] void fail(int number, const std::string& what) const {
    throw ParseError{m_line, column(), number, what};
  }

  // Skips the rest of the physical line (a comment).
  void skipLine() {
    while (m_pos < m_text.size() && m_text[m_pos] != L'\n' && m_text[m_pos] != L'\r') ++m_pos;
  }

  Token next() {
    Token t;
    for (;;) {
      while (m_pos < m_text.size() && isBlank(m_text[m_pos])) ++m_pos;
      if (m_pos >= m_text.size()) {
        t.kind = Tok::Eof;
        t.line = m_line;
        t.column = column();
        return t;
      }
      wchar_t c = m_text[m_pos];
      if (c == L'_' && continuation()) continue;
      break;
    }
    t.line = m_line;
    t.column = column();
    wchar_t c = m_text[m_pos];
    if (c == L'\'') {
      skipLine();
      return next();
    }
    if (c == L'\r' || c == L'\n') {
      endLine();
      t.kind = Tok::End;
      return t;
    }
    if (isLetter(c)) {
      size_t start = m_pos;
      while (m_pos < m_text.size() && isNameChar(m_text[m_pos])) ++m_pos;
      t.kind = Tok::Name;
      t.text = m_text.substr(start, m_pos - start);
      return t;
    }
    if (isDigit(c) || (c == L'.' && m_pos + 1 < m_text.size() && isDigit(m_text[m_pos + 1]))) {
      size_t start = m_pos;
      while (m_pos < m_text.size() && isDigit(m_text[m_pos])) ++m_pos;
      if (m_pos < m_text.size() && m_text[m_pos] == L'.') {
        ++m_pos;
        while (m_pos < m_text.size() && isDigit(m_text[m_pos])) ++m_pos;
      }
      if (m_pos < m_text.size() && (m_text[m_pos] == L'e' || m_text[m_pos] == L'E')) {
        size_t save = m_pos;
        ++m_pos;
        if (m_pos < m_text.size() && (m_text[m_pos] == L'+' || m_text[m_pos] == L'-')) ++m_pos;
        if (m_pos < m_text.size() && isDigit(m_text[m_pos])) {
          while (m_pos < m_text.size() && isDigit(m_text[m_pos])) ++m_pos;
        } else {
          m_pos = save;
        }
      }
      if (m_pos < m_text.size() && isNameChar(m_text[m_pos])) fail(errc::kSyntax, "invalid number");
      t.kind = Tok::Number;
      t.text = m_text.substr(start, m_pos - start);
      return t;
    }
    if (c == L'"') {
      ++m_pos;
      t.kind = Tok::String;
      for (;;) {
        // The run of plain characters up to the next quote, taken whole.
        size_t run = m_pos;
        wchar_t d = 0;
        while (m_pos < m_text.size()) {
          d = m_text[m_pos];
          if (d == L'"' || d == L'\n' || d == L'\r' || d == 0) break;
          ++m_pos;
        }
        t.str.append(m_text.data() + run, m_pos - run);
        if (m_pos >= m_text.size() || d == L'\n' || d == L'\r') fail(1033, "unterminated string");
        if (d == 0) fail(errc::kSyntax, "invalid character (NUL) in a string");
        ++m_pos;
        if (m_pos < m_text.size() && m_text[m_pos] == L'"') {
          t.str += L'"';
          ++m_pos;
          continue;
        }
        break;
      }
      return t;
    }
    switch (c) {
    case L'=':
    case L',':
    case L'.':
    case L'(':
    case L')':
    case L'&':
    case L'-':
    case L'+':
    case L':':
    case L'*':
    case L'/':
    case L'\\':
    case L'^':
    case L'<':
    case L'>':
    case L'[':
    case L']':
    case L'#':
      ++m_pos;
      t.kind = Tok::Op;
      t.op = c;
      return t;
    default: break;
    }
    // Control characters, C1 ones too, are named by their code: printed, they would show
    // nothing or garble the message.
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
      fail(errc::kSyntax, "invalid character (code " + std::to_string(static_cast<int>(c)) + ")");
    fail(errc::kSyntax, "invalid character '" + narrow(std::wstring_view(&c, 1)) + "'");
  }

private:
  // At an underscore: a line continuation when blanks precede it (or it starts the line) and
  // nothing but blanks follow it on the line. Moves to the next line and returns true.
  bool continuation() {
    if (m_pos > m_lineStart && !isBlank(m_text[m_pos - 1])) return false;
    size_t p = m_pos + 1;
    while (p < m_text.size() && isBlank(m_text[p])) ++p;
    if (p < m_text.size() && m_text[p] != L'\r' && m_text[p] != L'\n') return false;
    if (p >= m_text.size()) {
      m_pos = p;
      fail(errc::kSyntax, "line continuation at the end of the text");
    }
    m_pos = p;
    endLine();
    return true;
  }

  void endLine() {
    if (m_text[m_pos] == L'\r' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == L'\n') ++m_pos;
    ++m_pos;
    ++m_line;
    m_lineStart = m_pos;
  }

  std::wstring_view m_text;
  size_t m_pos = 0;
  int m_line;
  size_t m_lineStart = 0;
};

std::string describe(const Token& t) {
  switch (t.kind) {
  case Tok::Name: return "'" + narrow(t.text) + "'";
  case Tok::Number: return "the number " + narrow(t.text);
  case Tok::String: return "a string";
  case Tok::Op: return "'" + narrow(std::wstring_view(&t.op, 1)) + "'";
  case Tok::End: return "the end of the line";
  case Tok::Eof: return "the end of the text";
  }
  return "?";
}

// --- the program ------------------------------------------------------------------------------

enum class NodeKind { Literal, Ref, Concat, Negate, Plus };

// One value node. A Ref is a name (base < 0, symbol) or a member of the value of another node
// (base >= 0, member); with `call`, its arguments are args[argBegin, argEnd).
struct Node {
  NodeKind kind;
  int a = -1;    // Literal: index in literals; Ref: base node or -1; Negate/Plus: operand
  int name = -1; // Ref: symbol (no base) or member name index
  int argBegin = 0;
  int argEnd = 0;
  bool call = false;
};

// Run time: the member number found for the object last called by that name.
struct MemberCache {
  ScriptObject* object = nullptr;
  int id = -1;
};

enum class StmtKind { Set, Let, Call };

struct Stmt {
  StmtKind kind;
  int line;
  int target = -1; // Set / Let: symbol
  int node = -1;   // the value, or the call
};

enum class Binding { Variable, NamedItem, GlobalMember };

struct Symbol {
  std::wstring display;
  bool declared = false;
  bool assigned = false;
  // Bound when a run starts.
  Binding binding = Binding::Variable;
  ScriptObject* object = nullptr;
  int memberId = -1;
};

struct ProgramData {
  std::vector<Stmt> stmts;
  std::vector<Node> nodes;
  std::vector<int> args; // node indices; -1 is a left-out argument
  std::vector<Variant> literals;
  // Member names, each once however often the text names it (by its folded name).
  std::vector<std::wstring> members;
  NameIndex memberIndex;
  std::vector<MemberCache> memberCache; // one per member, for the run
  std::vector<Symbol> symbols;
  NameIndex symbolIndex;
  std::vector<Variant> variables; // one per symbol, for the run
};

class Parser {
public:
  Parser(std::wstring_view text, int firstLine, ProgramData& program)
      : m_lex(text, firstLine), m_stmts(program.stmts), m_nodes(program.nodes),
        m_args(program.args), m_literals(program.literals), m_members(program.members),
        m_memberIndex(program.memberIndex), m_symbols(program.symbols),
        m_symbolIndex(program.symbolIndex) {}

  void parseAll() {
    for (;;) {
      m_tok = m_lex.next();
      if (m_tok.kind == Tok::Eof) return;
      if (m_tok.kind == Tok::End) continue;
      statement();
    }
  }

private:
  [[noreturn]] void failAt(const Token& t, int number, const std::string& what) {
    throw ParseError{t.line, t.column, number, what};
  }
  [[noreturn]] void unexpected(const std::string& expected) {
    if (atOp(L':'))
      failAt(m_tok, errc::kSyntax, "several statements on one line (':') are not supported");
    failAt(m_tok, errc::kSyntax, "expected " + expected + ", found " + describe(m_tok));
  }

  void advance() { m_tok = m_lex.next(); }
  bool atOp(wchar_t c) const { return m_tok.kind == Tok::Op && m_tok.op == c; }
  bool atEnd() const { return m_tok.kind == Tok::End || m_tok.kind == Tok::Eof; }
  void expectEnd() {
    if (atEnd()) return;
    if (atOp(L':'))
      failAt(m_tok, errc::kSyntax, "several statements on one line (':') are not supported");
    unexpected("the end of the statement");
  }

  // A name that may be declared or assigned: not a keyword, not a constant.
  int targetSymbol(const Token& t, bool declaring) {
    const Word w = wordOf(t.text);
    if (isConstant(w))
      failAt(t, declaring ? errc::kNameRedefined : errc::kIllegalAssignment,
             declaring ? "the constant '" + narrow(t.text) + "' cannot be declared"
                       : "illegal assignment to the constant '" + narrow(t.text) + "'");
    if (isReserved(w))
      failAt(t, errc::kSyntax, "expected a name, found the word '" + narrow(t.text) + "'");
    return symbol(t.text);
  }

  // The symbol of a name, made at its first use, where it keeps the text's spelling.
  int symbol(std::wstring_view display) {
    Recent& recent = recentSlot(m_recentSymbols, display);
    if (recent.text == display) return recent.index;
    auto it = m_symbolIndex.find(display);
    int index = 0;
    if (it != m_symbolIndex.end()) {
      index = it->second;
    } else {
      index = static_cast<int>(m_symbols.size());
      m_symbolIndex.emplace(folded(display), index);
      Symbol s;
      s.display = std::wstring(display);
      m_symbols.push_back(std::move(s));
    }
    recent = Recent{display, index};
    return index;
  }

  int member(std::wstring_view name) {
    Recent& recent = recentSlot(m_recentMembers, name);
    if (recent.text == name) return recent.index;
    auto it = m_memberIndex.find(name);
    int index = 0;
    if (it != m_memberIndex.end()) {
      index = it->second;
    } else {
      index = static_cast<int>(m_members.size());
      m_memberIndex.emplace(folded(name), index);
      m_members.emplace_back(name);
    }
    recent = Recent{name, index};
    return index;
  }

  int addNode(Node n) {
    m_nodes.push_back(n);
    return static_cast<int>(m_nodes.size()) - 1;
  }

  int literal(Variant v) {
    m_literals.push_back(std::move(v));
    Node n{NodeKind::Literal};
    n.a = static_cast<int>(m_literals.size()) - 1;
    return addNode(n);
  }

  void statement() {
    const Token first = m_tok;
    if (first.kind != Tok::Name) {
      if (atOp(L':'))
        failAt(m_tok, errc::kSyntax, "several statements on one line (':') are not supported");
      unexpected("a statement");
    }
    const Word w = wordOf(first.text);
    if (w == Word::Rem) {
      m_lex.skipLine();
      advance();
      expectEnd();
      return;
    }
    if (w == Word::Dim) {
      advance();
      for (;;) {
        if (m_tok.kind != Tok::Name) unexpected("a name to declare");
        int s = targetSymbol(m_tok, true);
        if (m_symbols[static_cast<size_t>(s)].declared)
          failAt(m_tok, errc::kNameRedefined,
                 "the name '" + narrow(m_tok.text) + "' is declared twice");
        m_symbols[static_cast<size_t>(s)].declared = true;
        advance();
        if (atOp(L'(')) failAt(m_tok, errc::kSyntax, "arrays are not supported");
        if (!atOp(L',')) break;
        advance();
      }
      expectEnd();
      return;
    }
    if (w == Word::Stop) {
      advance();
      expectEnd();
      return;
    }
    if (w == Word::Set) {
      advance();
      if (m_tok.kind != Tok::Name) unexpected("a name after Set");
      Token target = m_tok;
      int s = targetSymbol(target, false);
      advance();
      if (atOp(L'.'))
        failAt(m_tok, errc::kSyntax, "setting a property of an object is not supported");
      if (!atOp(L'=')) unexpected("'='");
      advance();
      int value = expression(0);
      expectEnd();
      m_symbols[static_cast<size_t>(s)].assigned = true;
      m_stmts.push_back(Stmt{StmtKind::Set, first.line, s, value});
      return;
    }
    if (w == Word::Call) {
      advance();
      if (m_tok.kind != Tok::Name) unexpected("a name after Call");
      int ref = chain(true, 0);
      expectEnd();
      m_stmts.push_back(Stmt{StmtKind::Call, first.line, -1, ref});
      return;
    }
    if (isReserved(w)) {
      if (w == Word::True || w == Word::False) unexpected("a statement");
      failAt(first, errc::kSyntax, "the statement '" + narrow(first.text) + "' is not supported");
    }
    if (isConstant(w)) {
      advance();
      if (atOp(L'='))
        failAt(first, errc::kIllegalAssignment,
               "illegal assignment to the constant '" + narrow(first.text) + "'");
      failAt(first, errc::kSyntax, "'" + narrow(first.text) + "' is a constant, not a statement");
    }

    // A name: an assignment `a = value` or a call, with or without its arguments in
    // parentheses.
    Lexer::State afterName = m_lex.save();
    advance();
    if (atOp(L'=')) {
      int s = targetSymbol(first, false);
      advance();
      int value = expression(0);
      expectEnd();
      m_symbols[static_cast<size_t>(s)].assigned = true;
      m_stmts.push_back(Stmt{StmtKind::Let, first.line, s, value});
      return;
    }
    m_lex.restore(afterName);
    m_tok = first;
    int ref = statementCall();
    m_stmts.push_back(Stmt{StmtKind::Call, first.line, -1, ref});
  }

  // `a.b.c args`, `a.b(x)`, `a.b(x).c y`: the last member takes the statement's arguments.
  int statementCall() {
    Token first = m_tok;
    Node n{NodeKind::Ref};
    n.name = symbol(first.text);
    int current = -1;
    int depth = 0;
    auto deeper = [&] {
      if (++depth > kMaxDepth) failAt(m_tok, errc::kSyntax, "the value is nested too deeply");
    };
    advance();
    for (;;) {
      if (atOp(L'(')) {
        // Either the argument list of this element (`a.b(x).c`, or a whole statement
        // `a.b(x)`), or the first argument of the statement in parentheses (`a.b (x), y`).
        Lexer::State atParen = m_lex.save();
        Token paren = m_tok;
        advance();
        const size_t list = argumentList(L')', 1);
        if (!atOp(L')')) unexpected("')'");
        advance();
        if (atOp(L'.') || atEnd()) {
          if (atEnd() && m_pending.size() - list > 1)
            failAt(paren, errc::kSyntax,
                   "a call used as a statement takes its arguments without parentheses");
          n.call = true;
          setArgs(n, list);
          current = addNode(n);
          if (atEnd()) return current;
          // on to the member after the '.'
          deeper();
          advance();
          if (m_tok.kind != Tok::Name) unexpected("a member name after '.'");
          n = Node{NodeKind::Ref};
          n.a = current;
          n.name = member(m_tok.text);
          advance();
          continue;
        }
        // The parentheses were the first argument: read the arguments again from there.
        m_pending.resize(list);
        m_lex.restore(atParen);
        m_tok = paren;
        break;
      }
      if (atOp(L'.')) {
        deeper();
        current = addNode(n);
        advance();
        if (m_tok.kind != Tok::Name) unexpected("a member name after '.'");
        n = Node{NodeKind::Ref};
        n.a = current;
        n.name = member(m_tok.text);
        advance();
        continue;
      }
      break;
    }
    n.call = true;
    const size_t list = atEnd() ? m_pending.size() : argumentList(0, 1);
    expectEnd();
    setArgs(n, list);
    return addNode(n);
  }

  // The node's arguments are the pending ones from `list` on, which they leave.
  void setArgs(Node& n, size_t list) {
    n.argBegin = static_cast<int>(m_args.size());
    m_args.insert(m_args.end(), m_pending.begin() + static_cast<std::ptrdiff_t>(list),
                  m_pending.end());
    n.argEnd = static_cast<int>(m_args.size());
    m_pending.resize(list);
  }

  // Arguments separated by ',' up to `close` (')') or the end of the statement (0); an
  // argument left out is -1. They are appended to the pending arguments (a list inside an
  // argument has left again by the time its argument is appended); returns where they start.
  size_t argumentList(wchar_t close, int depth) {
    const size_t list = m_pending.size();
    auto atClose = [&] { return close ? atOp(close) : atEnd(); };
    if (atClose()) return list;
    for (;;) {
      if (atOp(L',')) {
        m_pending.push_back(-1);
        advance();
        if (atClose()) {
          m_pending.push_back(-1);
          return list;
        }
        continue;
      }
      const int value = expression(depth);
      m_pending.push_back(value);
      if (atOp(L',')) {
        advance();
        if (atClose()) {
          m_pending.push_back(-1);
          return list;
        }
        continue;
      }
      return list;
    }
  }

  // a.b(x).c in a value: '(' after a name or member is always its argument list.
  int chain(bool allowCall, int depth) {
    Node n{NodeKind::Ref};
    n.name = symbol(m_tok.text);
    advance();
    for (;;) {
      if (atOp(L'(')) {
        advance();
        const size_t list = argumentList(L')', depth + 1);
        if (!atOp(L')')) unexpected("')'");
        advance();
        n.call = true;
        setArgs(n, list);
      }
      if (!atOp(L'.')) break;
      // Each member is a level of the value: running and naming it walk back through them.
      if (++depth > kMaxDepth) failAt(m_tok, errc::kSyntax, "the value is nested too deeply");
      int base = addNode(n);
      advance();
      if (m_tok.kind != Tok::Name) unexpected("a member name after '.'");
      n = Node{NodeKind::Ref};
      n.a = base;
      n.name = member(m_tok.text);
      advance();
    }
    if (allowCall) n.call = true;
    return addNode(n);
  }

  // value := term { '&' term }
  int expression(int depth) {
    if (depth > kMaxDepth) failAt(m_tok, errc::kSyntax, "the value is nested too deeply");
    int first = term(depth);
    if (!atOp(L'&')) {
      refuseOperator();
      return first;
    }
    const size_t parts = m_pending.size();
    m_pending.push_back(first);
    while (atOp(L'&')) {
      advance();
      const int next = term(depth);
      m_pending.push_back(next);
    }
    refuseOperator();
    Node n{NodeKind::Concat};
    setArgs(n, parts);
    return addNode(n);
  }

  void refuseOperator() {
    if (m_tok.kind == Tok::Op) {
      switch (m_tok.op) {
      case L'+':
      case L'-':
      case L'*':
      case L'/':
      case L'\\':
      case L'^':
      case L'<':
      case L'>':
      case L'=':
        failAt(m_tok, errc::kSyntax,
               "the operator '" + narrow(std::wstring_view(&m_tok.op, 1)) + "' is not supported");
      default: break;
      }
    }
    if (m_tok.kind == Tok::Name && wordOf(m_tok.text) == Word::Unsupported)
      failAt(m_tok, errc::kSyntax, "the operator '" + narrow(m_tok.text) + "' is not supported");
  }

  int term(int depth) {
    if (depth > kMaxDepth) failAt(m_tok, errc::kSyntax, "the value is nested too deeply");
    if (atOp(L'-') || atOp(L'+')) {
      NodeKind kind = atOp(L'-') ? NodeKind::Negate : NodeKind::Plus;
      advance();
      Node n{kind};
      n.a = term(depth + 1);
      return addNode(n);
    }
    if (atOp(L'(')) {
      advance();
      int inner = expression(depth + 1);
      if (!atOp(L')')) unexpected("')'");
      advance();
      return inner;
    }
    if (m_tok.kind == Tok::Number) {
      int node = number(m_tok);
      advance();
      return node;
    }
    if (m_tok.kind == Tok::String) {
      int node = literal(Variant(std::move(m_tok.str)));
      advance();
      return node;
    }
    if (m_tok.kind == Tok::Name) {
      const Word w = wordOf(m_tok.text);
      if (w == Word::True || w == Word::False) {
        int node = literal(Variant(w == Word::True));
        advance();
        return node;
      }
      if (isConstant(w)) {
        int node = literal(Variant(w == Word::VbCrLf ? L"\r\n" : w == Word::VbCr ? L"\r" : L"\n"));
        advance();
        return node;
      }
      if (isReserved(w))
        failAt(m_tok, errc::kSyntax,
               "the word '" + narrow(m_tok.text) + "' is not supported in a value");
      return chain(false, depth + 1);
    }
    unexpected("a value");
  }

  int number(const Token& t) {
    // The digits are plain ASCII: copied byte by byte, on the stack for every usual length.
    char stack[64];
    std::string heap;
    char* text = stack;
    if (t.text.size() > sizeof stack) {
      heap.resize(t.text.size());
      text = heap.data();
    }
    for (size_t i = 0; i < t.text.size(); ++i) text[i] = static_cast<char>(t.text[i]);
    const std::string_view digits(text, t.text.size());
    bool integral = digits.find_first_of(".eE") == std::string::npos;
    if (integral) {
      int32_t v = 0;
      auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
      if (ec == std::errc() && end == digits.data() + digits.size()) return literal(Variant(v));
    }
    double d = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), d);
    if (ec != std::errc() || end != digits.data() + digits.size() || !std::isfinite(d))
      failAt(t, errc::kOverflow, "the number " + std::string(digits) + " is out of range");
    return literal(Variant(d));
  }

  Lexer m_lex;
  Token m_tok;
  std::vector<Stmt>& m_stmts;
  std::vector<Node>& m_nodes;
  std::vector<int>& m_args;
  std::vector<Variant>& m_literals;
  std::vector<std::wstring>& m_members;
  NameIndex& m_memberIndex;
  std::vector<Symbol>& m_symbols;
  NameIndex& m_symbolIndex;
  // Arguments and parts of values being read, innermost last: one array for every list.
  std::vector<int> m_pending;
  // The names met last, as the text spells them: a journal names the same object and the
  // same few members on every line, which are then found without hashing.
  struct Recent {
    std::wstring_view text;
    int index = -1;
  };
  Recent m_recentSymbols[8];
  Recent m_recentMembers[8];
  static Recent& recentSlot(Recent* recent, std::wstring_view text) {
    return recent[(text.size() * 7 + static_cast<size_t>(text.front()) +
                   static_cast<size_t>(text.back())) &
                  7];
  }
};

} // namespace

struct Interpreter::Program : ProgramData {};

std::string ScriptFailure::message() const {
  return "line " + std::to_string(line) + ": " + description;
}

Interpreter::Interpreter() = default;
Interpreter::~Interpreter() = default;

void Interpreter::addNamedItem(std::wstring_view name, ScriptObject* object, bool globalMembers) {
  std::wstring f = folded(name);
  for (auto& item : m_items)
    if (item.folded == f) {
      item.object = object;
      item.globalMembers = globalMembers;
      return;
    }
  m_items.push_back(Item{std::move(f), object, globalMembers});
}

void Interpreter::clearNamedItems() { m_items.clear(); }

bool Interpreter::isParsed() const { return m_program != nullptr; }

size_t Interpreter::statementCount() const { return m_program ? m_program->stmts.size() : 0; }

bool Interpreter::parse(std::wstring_view text, int firstLine) {
  m_failure = ScriptFailure{};
  m_program.reset();
  auto program = std::make_unique<Program>();
  // A journal is about one statement a line with a few values each: the arrays are sized
  // once from the number of lines, rather than copied as they grow through a long text.
  const size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), L'\n')) + 1;
  program->stmts.reserve(lines);
  program->nodes.reserve(lines * 3);
  program->args.reserve(lines * 2);
  program->literals.reserve(lines * 2);
  try {
    Parser parser(text, firstLine, *program);
    parser.parseAll();
  } catch (const ParseError& e) {
    m_failure.failed = true;
    m_failure.duringParse = true;
    m_failure.line = e.line;
    m_failure.column = e.column;
    m_failure.number = e.number;
    m_failure.scode = scode::fromError(e.number);
    m_failure.description = e.description;
    m_failure.source = "script syntax error";
    return false;
  }
  m_program = std::move(program);
  return true;
}

namespace {

[[noreturn]] void runtimeError(int number, const std::string& what) {
  throw ScriptError::ofNumber(number, what);
}

// Evaluates values and calls of one run; `line` is the statement's, for the objects called.
struct Evaluator {
  ProgramData& p;
  int line;
  // The argument arrays of the calls in progress, one per nesting level, kept from call to
  // call so that a call allocates no array (a deque: deeper levels leave outer ones put).
  std::deque<std::vector<Variant>> argumentArrays;
  size_t callDepth = 0;

  // The arguments of one call, in the array of its level, emptied again when the call ends.
  struct Arguments {
    Evaluator& eval;
    std::vector<Variant>& list;
    Arguments(Evaluator& e, const Node& n) : eval(e), list(e.level()) {
      try {
        for (int i = n.argBegin; i < n.argEnd; ++i) {
          int a = eval.p.args[static_cast<size_t>(i)];
          list.push_back(a < 0 ? Variant::missing() : eval.value(a));
        }
      } catch (...) {
        release();
        throw;
      }
    }
    ~Arguments() { release(); }
    void release() {
      list.clear();
      if (eval.callDepth > 0 && &eval.argumentArrays[eval.callDepth - 1] == &list) --eval.callDepth;
    }
  };
  std::vector<Variant>& level() {
    if (callDepth == argumentArrays.size()) argumentArrays.emplace_back();
    return argumentArrays[callDepth++];
  }

  Variant value(int index) {
    Node& n = p.nodes[static_cast<size_t>(index)];
    switch (n.kind) {
    case NodeKind::Literal: return p.literals[static_cast<size_t>(n.a)];
    case NodeKind::Concat: {
      std::wstring text;
      for (int i = n.argBegin; i < n.argEnd; ++i) {
        Variant part = value(p.args[static_cast<size_t>(i)]);
        if (part.isObject() || part.isMissing())
          runtimeError(errc::kTypeMismatch,
                       std::string("type mismatch: '&' joins texts and numbers, not ") +
                           part.typeName());
        text += part.toString();
      }
      return Variant(std::move(text));
    }
    case NodeKind::Negate: {
      Variant v = value(n.a);
      switch (v.type()) {
      case Variant::Type::Empty: return Variant(int32_t{0});
      case Variant::Type::Int:
        if (v.intValue() == INT32_MIN) return Variant(-static_cast<double>(v.intValue()));
        return Variant(static_cast<int32_t>(-v.intValue()));
      case Variant::Type::Bool: return Variant(static_cast<int32_t>(v.boolValue() ? 1 : 0));
      default: return Variant(-v.toDouble());
      }
    }
    case NodeKind::Plus: {
      Variant v = value(n.a);
      if (v.isObject() || v.isMissing()) v.toDouble(); // the type mismatch
      return v;
    }
    case NodeKind::Ref: return ref(n, false);
    }
    return Variant();
  }

  Variant ref(Node& n, bool asStatement) {
    if (n.a < 0) {
      Symbol& s = p.symbols[static_cast<size_t>(n.name)];
      switch (s.binding) {
      case Binding::GlobalMember: {
        Arguments args(*this, n);
        return s.object->invoke(s.memberId, args.list, line);
      }
      case Binding::NamedItem:
        if (n.call && (asStatement || n.argEnd > n.argBegin))
          runtimeError(errc::kTypeMismatch,
                       "type mismatch: '" + narrow(s.display) + "' is an object, not a method");
        return Variant(s.object);
      case Binding::Variable:
        if (n.call && (asStatement || n.argEnd > n.argBegin))
          runtimeError(errc::kTypeMismatch,
                       "type mismatch: '" + narrow(s.display) + "' is no method");
        return p.variables[static_cast<size_t>(n.name)];
      }
      return Variant();
    }
    Variant base = value(n.a);
    const std::wstring& name = p.members[static_cast<size_t>(n.name)];
    if (!base.isObject() || base.objectValue() == nullptr)
      runtimeError(errc::kObjectRequired, "object required: '" + baseName(n.a) + "' is " +
                                              base.typeName() + " (calling its member '" +
                                              narrow(name) + "')");
    ScriptObject* object = base.objectValue();
    MemberCache& cache = p.memberCache[static_cast<size_t>(n.name)];
    if (cache.object != object) {
      cache.id = object->memberId(name);
      cache.object = object;
    }
    if (cache.id < 0)
      runtimeError(errc::kNoSuchMember,
                   "the object '" + baseName(n.a) + "' has no member '" + narrow(name) + "'");
    Arguments args(*this, n);
    return object->invoke(cache.id, args.list, line);
  }

  std::string baseName(int index) const {
    const Node& n = p.nodes[static_cast<size_t>(index)];
    if (n.kind != NodeKind::Ref) return "(value)";
    if (n.a < 0) return narrow(p.symbols[static_cast<size_t>(n.name)].display);
    return baseName(n.a) + "." + narrow(p.members[static_cast<size_t>(n.name)]);
  }
};

} // namespace

bool Interpreter::run() {
  m_failure = ScriptFailure{};
  if (!m_program) {
    m_failure.failed = true;
    m_failure.number = errc::kSyntax;
    m_failure.scode = scode::fromError(errc::kSyntax);
    m_failure.description = "no script has been parsed";
    m_failure.source = "script runtime error";
    return false;
  }
  if (m_running) {
    m_failure.failed = true;
    m_failure.number = errc::kInvalidCall;
    m_failure.scode = scode::fromError(errc::kInvalidCall);
    m_failure.description = "the script is already running";
    m_failure.source = "script runtime error";
    return false;
  }
  Program& p = *m_program;

  // Bind every name: variables first, then published objects, then members of the objects
  // whose members are global; the rest are undeclared variables, Empty until assigned.
  for (auto& [f, index] : p.symbolIndex) {
    Symbol& s = p.symbols[static_cast<size_t>(index)];
    s.binding = Binding::Variable;
    s.object = nullptr;
    s.memberId = -1;
    if (s.declared || s.assigned) continue;
    bool bound = false;
    for (const Item& item : m_items)
      if (item.folded == f) {
        s.binding = Binding::NamedItem;
        s.object = item.object;
        bound = true;
        break;
      }
    if (bound) continue;
    for (const Item& item : m_items) {
      if (!item.globalMembers || !item.object) continue;
      int id = item.object->memberId(s.display);
      if (id >= 0) {
        s.binding = Binding::GlobalMember;
        s.object = item.object;
        s.memberId = id;
        break;
      }
    }
  }
  p.memberCache.assign(p.members.size(), MemberCache());
  p.variables.assign(p.symbols.size(), Variant());

  struct Running {
    bool& flag;
    explicit Running(bool& f) : flag(f) { flag = true; }
    ~Running() { flag = false; }
  } running(m_running);

  Evaluator eval{p, 0, {}, 0};
  for (const Stmt& st : p.stmts) {
    eval.line = st.line;
    try {
      switch (st.kind) {
      case StmtKind::Set: {
        Variant v = eval.value(st.node);
        if (!v.isObject())
          runtimeError(errc::kObjectRequired,
                       "object required: Set gives '" +
                           narrow(p.symbols[static_cast<size_t>(st.target)].display) + "' " +
                           v.typeName());
        p.variables[static_cast<size_t>(st.target)] = std::move(v);
        break;
      }
      case StmtKind::Let: {
        Variant v = eval.value(st.node);
        if (v.isObject())
          runtimeError(errc::kNoSuchMember,
                       "an object is assigned with Set ('" +
                           narrow(p.symbols[static_cast<size_t>(st.target)].display) + "')");
        if (v.isMissing()) v = Variant();
        p.variables[static_cast<size_t>(st.target)] = std::move(v);
        break;
      }
      case StmtKind::Call: eval.ref(p.nodes[static_cast<size_t>(st.node)], true); break;
      }
    } catch (const ScriptError& e) {
      m_failure.failed = true;
      m_failure.line = st.line;
      m_failure.number = e.number();
      m_failure.scode = e.scode();
      m_failure.description = e.what();
      m_failure.source = "script runtime error";
      return false;
    }
  }
  return true;
}

} // namespace script
