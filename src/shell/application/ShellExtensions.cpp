// The seam to the layers above the shell, with its headless answers.

#include "shell/application/ShellExtensions.h"

#include <map>

namespace {
// Null until install is called; the forwarding functions below test it on each call and otherwise
// give their fixed answer.
ShellExtensions* s_pExtensions = nullptr;
// Built on first use, so a runner registered during another file's static initialisation still
// finds a constructed map.
std::map<ShellDialog, ShellDialogRunner>& runners() {
  static std::map<ShellDialog, ShellDialogRunner> registered;
  return registered;
}
} // namespace

ShellExtensions::~ShellExtensions() = default;

ShellExtensions* ShellExtensions::get() { return s_pExtensions; }
void ShellExtensions::install(ShellExtensions* extensions) { s_pExtensions = extensions; }

int runShellDialog(ShellDialog dialog, ShellDialogData& data) {
  // A registered runner has the last word: its result is returned even when it is IDCANCEL, with
  // no second try through the extensions.
  if (auto it = runners().find(dialog); it != runners().end()) return it->second(data);
  return s_pExtensions ? s_pExtensions->runDialog(dialog, data) : IDCANCEL;
}

void registerShellDialogRunner(ShellDialog dialog, ShellDialogRunner runner) {
  // Null must erase the entry: stored, it would be found by runShellDialog and called. A second
  // runner for the same dialog replaces the first.
  if (runner)
    runners()[dialog] = runner;
  else
    runners().erase(dialog);
}

CView* createShellViewOfKind(int viewDataType, MFCDoc* document) {
  // Other kinds, such as 0 or 3, are refused before the extensions see them.
  if (!s_pExtensions || (viewDataType != 1 && viewDataType != 2)) return nullptr;
  return s_pExtensions->createViewOfKind(viewDataType, document);
}

bool openShellUndoList(ADocument* doc, bool undo, CToolBar* toolbar, int buttonIndex,
                       const CRect& buttonOnScreen) {
  return s_pExtensions &&
         s_pExtensions->openUndoList(doc, undo, toolbar, buttonIndex, buttonOnScreen);
}

bool warnIfManyOpenViews(MFCDoc* document) {
  // With no extensions the answer is true, since false would cancel the opening.
  return !s_pExtensions || s_pExtensions->warnIfManyOpenViews(document);
}

void tellModelClosing(ADocument* document) {
  if (s_pExtensions) s_pExtensions->modelClosing(document);
}

void cancelShellDocumentWarningDialog(ADocument* document) {
  if (s_pExtensions) s_pExtensions->cancelDocumentWarningDialog(document);
}

bool routeCommandToDialogBars(unsigned id, int code, void* extra) {
  return s_pExtensions && s_pExtensions->routeCommandToDialogBars(id, code, extra);
}
