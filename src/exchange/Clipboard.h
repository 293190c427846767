/// \file Clipboard.h
/// The document's clipboard: the stack of cut or copied element sets made in the document
/// (at most one), from which pasting copies again.
#pragma once

class ADocument;

/// Owned by its document and created empty with it. Cutting and pasting come with the
/// element cuttings of document exchange; until then it holds none.
class Clipboard {
public:
  explicit Clipboard(ADocument* doc);
  ~Clipboard();
  Clipboard(const Clipboard&) = delete;
  Clipboard& operator=(const Clipboard&) = delete;

  /// 1 when the clipboard holds a cutting, else 0.
  int size() const { return 0; }
  /// Removes the current cutting, when there is one.
  void deleteCurrent() {}
  ADocument* getADocument() const { return m_pADoc; }
  int getCurrentIndex() const { return m_current; }

private:
  int m_current = 0;
  ADocument* m_pADoc;
};
