// Journal items, the quoting of texts inside journal lines, and resource ids by symbol.

#include "journal/JournalItem.h"

#include "tarnel/ResourceSymbols.h"

#include <algorithm>
#include <string_view>
#include <utility>

JournalItem::~JournalItem() = default;

void JournalItem::write(JournalOutput&) { throw JournalItemUnimplementedError(); }

AString JournalScriptError::describe() const {
  if (m_line <= 0) return m_message;
  return AString::format(L"journal line %d: %s", m_line, m_message.c_str());
}

AString JournalItem::vbQuote(const AString& text) {
  const std::wstring& in = text.wstr();
  std::wstring out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    wchar_t c = in[i];
    if (c == L'"') {
      out += L"\"\"";
    } else if (c == L'\r' && i + 1 < in.size() && in[i + 1] == L'\n') {
      out += L"\" & vbCrLf & \"";
      ++i;
    } else if (c == L'\r') {
      out += L"\" & vbCr & \"";
    } else if (c == L'\n') {
      out += L"\" & vbLf & \"";
    } else {
      out += c;
    }
  }
  return AString(std::move(out));
}

AString JournalItem::vbUnquote(const AString& quoted) {
  static const std::pair<std::wstring_view, std::wstring_view> kBreaks[] = {
      {L"\" & vbCrLf & \"", L"\r\n"}, {L"\" & vbCr & \"", L"\r"}, {L"\" & vbLf & \"", L"\n"}};
  const std::wstring_view in = quoted.wstr();
  std::wstring out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size();) {
    if (in[i] != L'"') {
      out += in[i++];
      continue;
    }
    if (in.substr(i, 2) == L"\"\"") {
      out += L'"';
      i += 2;
      continue;
    }
    bool matched = false;
    for (const auto& [vb, text] : kBreaks)
      if (in.substr(i, vb.size()) == vb) {
        out += text;
        i += vb.size();
        matched = true;
        break;
      }
    if (!matched) out += in[i++];
  }
  return AString(std::move(out));
}

AString JournalItem::vbLiteral(const AString& text) {
  return AString(L"\"") + vbQuote(text) + AString(L"\"");
}

AString JournalItem::commentQuote(const AString& text) {
  const std::wstring& in = text.wstr();
  std::wstring out;
  for (size_t i = 0; i < in.size(); ++i) {
    wchar_t c = in[i];
    out += c;
    if (c == L'\r' && i + 1 < in.size() && in[i + 1] == L'\n') {
      out += L'\n';
      ++i;
      out += L'\'';
    } else if (c == L'\r' || c == L'\n') {
      out += L'\'';
    }
  }
  return AString(std::move(out));
}

// Symbols come from the table compiled in; an id without one is written and read in
// decimal, which journals have always understood.
bool JournalItem::idOfSymbol(const AString& symbol, int& id) {
  return resourceSymbolToId(symbol, id);
}

bool JournalItem::idOfDescriptor(const AString& descriptor, int& id) {
  const std::wstring_view d = descriptor.view();
  size_t blank = d.find_last_of(L' ');
  const std::wstring_view word = blank == std::wstring_view::npos ? d : d.substr(blank + 1);
  // A command without a symbol is written in decimal: read at once, as no symbol is made
  // of digits alone. Longer numbers take the general way, which refuses what overflows.
  if (!word.empty() && word.size() <= 9 &&
      std::all_of(word.begin(), word.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; })) {
    int value = 0;
    for (wchar_t c : word) value = value * 10 + (c - L'0');
    id = value;
    return true;
  }
  return resourceSymbolToId(word, id);
}

AString JournalItem::symbolOfId(int id) { return resourceIdToSymbol(id); }

AString JournalItem::symbolOfId(int id, ResourceKind kind) { return resourceIdToSymbol(id, kind); }
