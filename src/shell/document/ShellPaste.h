/// \file ShellPaste.h
/// The paste of a document's clipboard as the shell document's Paste and Paste Aligned
/// commands ask it. The clipboard and its cuttings are document exchange's: the object it
/// keeps for each document (`ADocument::getDocumentExchange`) implements this interface
/// too. Without document exchange nothing can be pasted.
#pragma once

class ADocument;
class DBView;
class Editor;

class ShellPaste {
public:
  virtual ~ShellPaste() = default;

  /// The paste of the document's clipboard, or null.
  static ShellPaste* of(const ADocument* doc);

  /// What a paste would take: nothing, a cutting whose building module attached no cutting
  /// environment, or a cutting to paste.
  enum class Source { NoCutting, NoEnvironment, Ready };
  virtual Source pasteSource() = 0;
  /// The clipboard holds a cutting and every type and group outside it still exists.
  virtual bool canPasteClipboard() = 0;
  /// The current cutting's environment can paste it aligned into the view.
  virtual bool canPasteAligned(DBView* view) = 0;
  /// The current cutting's paste editor, for the caller to start; null when it gives none.
  virtual Editor* makePasteEditor() = 0;
  /// Pastes the current cutting aligned into the view; 0 when it did.
  virtual int pasteAligned(DBView* view) = 0;
};
