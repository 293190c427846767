// The HTML schedule view: the building module's page in a browser control.

#include "shell/browser/MFCHtmlView.h"

#include "canvas/CanvasBase.h"
#include "frame/MessageBox.h"
#include "gl/PixelImage.h"
#include "model/ADocument.h"
#include "model/BuildingModules.h"
#include "model/Register.h"
#include "shell/application/ShellExtensions.h"
#include "shell/document/MFCDoc.h"
#include "shell/document/PrintSettings.h"
#include "tarnel/Debug.h"
#include "undo/UndoMgrInterface.h"
#include "views/DBView.h"

#include <filesystem>

namespace {
constexpr unsigned kPageNotWrittenMessage = 10967;
int s_previews = 0;
} // namespace

MFCHtmlView::MFCHtmlView(MFCDoc* doc) : CView(doc) {
  // Print asks the print dialog first (cancelled: nothing prints); Print Direct prints at
  // once.
  m_commands.onCommand(57607, [this](unsigned) {
    ShellDialogData data;
    if (runShellDialog(ShellDialog::Print, data) == IDOK) onFilePrint();
  });
  m_commands.onCommand(57608, [this](unsigned) { onFilePrint(); });
  m_commands.onCommand(57609, [this](unsigned) { onFilePrintPreview(); });
}

void MFCHtmlView::onFilePrintPreview() {
  // The browser prints the page into a file of the preview's own, which the preview shows
  // and which goes with it.
  std::error_code ec;
  const std::filesystem::path file = std::filesystem::temp_directory_path(ec) /
                                     ("zolmo-preview-" + std::to_string(++s_previews) + "-" +
                                      std::to_string(reinterpret_cast<uintptr_t>(this)) + ".png");
  std::string error;
  PixelImage page;
  const bool drawn =
      m_browser.printPage(file.string(), headlessPrinter::kPageWidth, headlessPrinter::kPageHeight,
                          headlessPrinter::kDotsPerInch, &error) &&
      page.loadPng(file.string(), &error);
  std::filesystem::remove(file, ec);
  if (!drawn) {
    AfxMessageBox(AString::format(AString::loadString(kPageNotWrittenMessage).c_str(),
                                  AString(file.string() + " (" + error + ")").c_str()),
                  MB_OK);
    return;
  }
  if (headlessPrinter::previewAsksToPrint(page)) onFilePrint();
}

AString MFCHtmlView::onFilePrint() {
  std::string error;
  const AString path = headlessPrinter::newPageFile(&error);
  if (!path.isEmpty() &&
      m_browser.printPage(path.astr(), headlessPrinter::kPageWidth, headlessPrinter::kPageHeight,
                          headlessPrinter::kDotsPerInch, &error))
    return path;
  // The numbered file was made for the page: without a page in it, it goes again.
  std::error_code ignored;
  if (!path.isEmpty()) std::filesystem::remove(path.astr(), ignored);
  const AString where = path.isEmpty() ? headlessPrinter::folder() : path;
  const AString reason =
      AString(where.astr() + (error.empty() ? std::string() : " (" + error + ")"));
  AfxMessageBox(
      AString::format(AString::loadString(kPageNotWrittenMessage).c_str(), reason.c_str()), MB_OK);
  return AString();
}

MFCHtmlView::~MFCHtmlView() { m_browser.DestroyWindow(); }

MFCDoc* MFCHtmlView::getMFCDoc() const {
  MFCDoc* doc = GetDocument();
  DBG_ASSERT_MSG(doc, "an HTML view without its project document");
  return doc;
}

void MFCHtmlView::OnInitialUpdate() {
  ADocument* doc = getMFCDoc()->getADocument();
  doc->getUndoMgrForWrite()->disableUndo(false);
  createCanvas(Owner<CanvasBase>(new CanvasBase(doc, this)));
  if (!m_browser.IsWindow()) m_browser.Create(AString(L"Shell.Explorer"), AString());
  m_contentStamp = 0;
  m_shown = false;
  if (DBView* view = getCanvasBase()->getDBView()) view->cleanDBView();
  doc->getUndoMgrForWrite()->enableUndo(false);
  // Asked once undo is back, so that the page is the one later paints find current.
  display();
}

void MFCHtmlView::OnPaint() { display(); }

void MFCHtmlView::OnUpdate() { OnPaint(); }

void MFCHtmlView::onDocumentUpdate(CView*, long) { OnUpdate(); }

void MFCHtmlView::OnSize(int, int cx, int cy) {
  if (!m_browser.IsWindow()) return;
  m_browser.MoveWindow(CRect{-kClientEdge, -kClientEdge, cx + kClientEdge, cy + kClientEdge});
}

void MFCHtmlView::display() {
  CanvasBase* canvas = getCanvasBase();
  DBView* view = canvas ? canvas->getDBView() : nullptr;
  // A schedule view that went shows nothing more.
  if (!view) return;
  auto page = buildingModules::lookupDllFncAs<GetScheduleHtmlFn>(kMauvelDll, "getScheduleHTML");
  if (!page) {
    dbgWarn(__LINE__, __FILE__, "the building module has no schedule page", "getScheduleHTML");
    return;
  }
  AString address;
  const int stamp = page(view, &address);
  if (address.isEmpty()) return;
  if (m_shown && stamp == m_contentStamp) {
    m_browser.redrawNow();
  } else if (m_shown && address == m_address) {
    m_browser.Refresh();
    m_contentStamp = stamp;
  } else {
    m_address = address;
    m_browser.Navigate2(address);
    m_contentStamp = stamp;
    m_shown = true;
  }
}
