/// \file DocHook.h
/// A document's termination hook: before the program stops after a fatal error, it rolls
/// back the change under way and offers a recovery copy of unsaved work.
#pragma once

#include "model/FailureCallback.h"
#include "tarnel/Hook.h"

class ADocument;
class ShellDocument;

/// Lives exactly as long as its document; the foundation library's hook registration
/// brackets its life, and the library's fatal stop (the default handler of broken
/// invariants) calls every live hook before the program ends.
class DocHook : public Hook {
public:
  explicit DocHook(ADocument* doc);
  /// The document goes with its hook: it is no longer the document in transaction, and
  /// its warning dialog goes too.
  ~DocHook() override;

  /// 0 when the hook does nothing; -1 when the document needs no recovery copy or the user
  /// was offered one; -2 when none could be offered. Only what is open is rolled back:
  /// committed work stays, and the recovery copy is saved from it.
  int handleTerminateProgram(Severity severity, bool flag, bool* out) override;

  ADocument* getADocument() const { return m_pADoc; }

private:
  /// Offers the recovery copy; 1 when no recovery callback could be made, else 0.
  int offerRecovery(unsigned messageId, unsigned cancelCaptionId, unsigned fixCaptionId);

  ADocument* m_pADoc;
};

/// The recovery copy (kind 7): the shell document saves itself under its name with
/// "(Recovery)" appended.
class RecoverySaveCB : public FailureCB {
public:
  explicit RecoverySaveCB(ShellDocument* shellDocument)
      : FailureCB(FCT_RecoverySave), m_pMFCDoc(shellDocument) {}

  Err operator()(ADocument* const& doc) override;
  ShellDocument* getMFCDoc() const { return m_pMFCDoc; }
  bool canSave() const { return m_canSave; }
  void setCanSave(bool canSave) { m_canSave = canSave; }

private:
  ShellDocument* m_pMFCDoc;
  bool m_canSave = true;
};
