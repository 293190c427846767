/// \file TestShell.h
/// A shell document for the tests of the document model, which run without the layers
/// above it: no windows, no canvases, nothing saved; it only notes what it was asked.
#pragma once

#include "model/ADocument.h"
#include "model/DocumentHistory.h"
#include "model/ShellDocument.h"
#include "undo/UndoMgrInterface.h"

#include <memory>
#include <optional>
#include <string>

/// Makes its document as the program's shell makes a new project: undo enabled once and
/// the user's changes on, the first episode in use.
class TestShell : public ShellDocument {
public:
  TestShell() = default;
  ~TestShell() override { deleteContents(); }

  ADocument* newProject(UnitsType units) {
    deleteContents();
    m_pDoc = ADocument::createADocument(this, units);
    m_pDoc->getUndoMgrForWrite()->enableUndo(false);
    m_userChanging.emplace(m_pDoc, true);
    m_pDoc->getHistoryForWrite().markCurrentEpisodeUsed();
    return m_pDoc;
  }
  ADocument* getADocument() const { return m_pDoc; }

  void getCanvases(Arr<CanvasBase*>&) const override {}
  void getOpenDBDrawings(qel::Set<ElementId>*) const override {}
  void updateAllViewsFrom(Canvas*, long hint, AObject*) override {
    ++m_updates;
    m_lastHint = hint;
  }
  void showDBView(ElementId, ViewDataType, bool, bool) override {}
  void clearCanvasPens() override {}
  void saveOpenWindowStates(ADocument*) override {}
  void reopenSavedWindows(ADocument*, bool) override {}
  void updateToolbarAndMenu() override {}
  void updateFrameCounts() override {}

  bool isDoneLoading() const override { return true; }
  /// Nobody answers the ask-to-save: a modified document does not close.
  int SaveModified() override { return m_modified ? 0 : 1; }
  void OnCloseDocument() override {}
  void SetModifiedFlag(bool modified = true) override { m_modified = modified; }
  const AString& GetPathName() const override { return m_path; }
  bool isInMerge() const override { return false; }
  ADocumentMerge* merge() const override { return nullptr; }
  void setRestart(int action, bool) override { m_restart = action; }
  int getRestartCommand() const override { return m_restartCommand; }
  void endEditing(int) override {}
  void setAppendedSaveName(bool, const AString&) override {}
  /// Nobody names the file: nothing is saved.
  bool onFileSaveAs() override { return false; }
  const std::string& getLastError() const override { return m_lastError; }

  bool m_modified = false;
  int m_updates = 0;
  /// The hint of the last update of all views.
  long m_lastHint = 0;
  int m_restart = 0;
  /// The default command, as the program's shell starts with it.
  int m_restartCommand = 32776;
  AString m_path;
  std::string m_lastError = "the test shell saves nothing";

private:
  void deleteContents() {
    m_userChanging.reset();
    if (m_pDoc) ADocument::destroyADocument(m_pDoc);
  }

  ADocument* m_pDoc = nullptr;
  std::optional<UserChangeSetter> m_userChanging;
};
