/// \file DocHook.h
/// A document's termination hook: before the program stops after a fatal error, it rolls
/// back the change under way and offers a recovery copy of unsaved work.
#pragma once

#include "tarnel/Hook.h"

class ADocument;

/// Lives exactly as long as its document; the foundation library's hook registration
/// brackets its life.
class DocHook : public Hook {
public:
  explicit DocHook(ADocument* doc);
  /// The document goes with its hook: it is no longer the document in transaction.
  ~DocHook() override;

  /// 0 when the hook does nothing; -1 when the document needs no recovery copy or the user
  /// was offered one; -2 when none could be offered.
  int handleTerminateProgram(Severity severity, bool flag, bool* out) override;

  ADocument* getADocument() const { return m_pADoc; }

private:
  /// Offers the recovery copy; 1 when no recovery callback could be made, else 0.
  int offerRecovery(unsigned messageId, unsigned cancelCaptionId, unsigned fixCaptionId);

  ADocument* m_pADoc;
};
