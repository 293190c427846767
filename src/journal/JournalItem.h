/// \file JournalItem.h
/// The base of everything that stands in a journal, the quoting rules of its texts, and
/// the exceptions of recording and playback.
#pragma once

#include "script/ScriptError.h"
#include "tarnel/AString.h"
#include "tarnel/ResourceSymbols.h"

class JournalFile;
class JournalOutput;

/// Ends a playback run; thrown by value, it unwinds through the script interpreter and is
/// caught by the player.
class JournalAbortPlayback : public script::ScriptAbort {};
/// A journal state change that cannot be made; carries the state asked for.
class InvalidJournalingOperation {
public:
  explicit InvalidJournalingOperation(int requested) : m_requested(requested) {}
  int getRequested() const { return m_requested; }

private:
  int m_requested;
};
/// An item recorded that has no line of its own.
class JournalItemUnimplementedError {};

/// A journal that cannot be played as written (a call out of place, an argument of the
/// wrong form): the message names the journal line.
class JournalScriptError {
public:
  JournalScriptError(int line, const AString& message) : m_line(line), m_message(message) {}
  int getLine() const { return m_line; }
  const AString& getMessage() const { return m_message; }
  /// "journal line N: message" (the line left out when unknown).
  AString describe() const;

private:
  int m_line;
  AString m_message;
};

class JournalItem {
public:
  JournalItem() = default;
  explicit JournalItem(JournalFile* file) : m_pFile(file) {}
  virtual ~JournalItem();
  JournalItem(const JournalItem&) = delete;
  JournalItem& operator=(const JournalItem&) = delete;

  /// Writes the item's journal line; the base has none and throws
  /// JournalItemUnimplementedError.
  virtual void write(JournalOutput& out);

  JournalFile* getFile() const { return m_pFile; }
  /// The journal line the item was read from during playback (0 when recorded).
  int getLine() const { return m_line; }
  void setLine(int line) { m_line = line; }

  /// A text for inside a VBScript string literal: quotes doubled, CR LF, CR and LF as
  /// concatenations of vbCrLf, vbCr and vbLf.
  static AString vbQuote(const AString& text);
  /// The text `vbQuote` made `quoted` from: doubled quotes and the line-break
  /// concatenations read left to right, anything else kept as it stands.
  static AString vbUnquote(const AString& quoted);
  /// `vbQuote` between double quotes: the whole literal.
  static AString vbLiteral(const AString& text);
  /// A text for a comment line: every line break is followed by a comment quote.
  static AString commentQuote(const AString& text);

  /// The resource id of a symbol (or of a decimal number); false when it is neither.
  static bool idOfSymbol(const AString& symbol, int& id);
  /// The resource id named by the descriptor's last blank-separated word.
  static bool idOfDescriptor(const AString& descriptor, int& id);
  /// The symbol of a resource id, or the id in decimal.
  static AString symbolOfId(int id);
  /// The symbol that names the id as an item of `kind`, or the id in decimal: what journal
  /// lines write, so that a line never names the item by a symbol of another kind.
  static AString symbolOfId(int id, ResourceKind kind);

protected:
  JournalFile* m_pFile = nullptr;
  int m_line = 0;
};
