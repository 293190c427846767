// The graphic view window's screen resolution and page rectangle, both passed through the
// journal so that a replay on another screen sees the recorded ones, and its printing: one
// page per view, fitted to the page or at a true-size zoom, centred or at an offset, drawn
// through the device context and, for views that ask for it, through the OpenGL camera in
// tiles. The headless printer writes each page as a new numbered PNG file.

#include "canvas/Canvas.h"
#include "frame/MessageBox.h"
#include "journal/JournalData.h"
#include "journal/JournalFile.h"
#include "journal/JournalMgr.h"
#include "model/ADocument.h"
#include "render/CAr3View.h"
#include "shell/application/ShellExtensions.h"
#include "shell/document/MFCDoc.h"
#include "shell/document/PrintSettings.h"
#include "shell/view/CView.h"
#include "shell/view/OpenGLCamera.h"
#include "tarnel/AString.h"
#include "tarnel/AutoName.h"
#include "tarnel/Debug.h"
#include "tarnel/Options.h"
#include "views/DBView.h"
#include "views/GraphicsMgr.h"
#include "vospin/ADC.h"
#include "vospin/ViewDisplayMgr.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr unsigned kHeldBackMessage = 10966;
constexpr unsigned kPageNotWrittenMessage = 10967;

struct Screen {
  int width = 1280;
  int height = 1024;
  double dpi = 96.0;
};
Screen& screen() {
  static Screen s;
  return s;
}

// A view shown raytraced prints the picture its window shows, as large as the page takes
// it and centred, sampled pixel by pixel. False when the view has no rendered picture.
bool printRaytracedPicture(const DBView* view, ADC* printer) {
  const CAr3View* raytrace = view ? view->getCAr3View() : nullptr;
  PixelImage* page = printer->getSurface();
  if (!raytrace || !page || raytrace->GetImage().empty()) return false;
  const Ar3Image& picture = raytrace->GetImage();
  const double scale = std::min(double(page->getWidth()) / picture.width(),
                                double(page->getHeight()) / picture.height());
  const int width = std::max(1, int(picture.width() * scale)),
            height = std::max(1, int(picture.height() * scale));
  const int left = (page->getWidth() - width) / 2, top = (page->getHeight() - height) / 2;
  for (int y = 0; y < height; ++y) {
    const int from = std::min(picture.height() - 1, int(y / scale));
    for (int x = 0; x < width; ++x) {
      const uint8_t* rgb = picture.pixel(std::min(picture.width() - 1, int(x / scale)), from);
      page->set(left + x, top + y, makeColour(rgb[0], rgb[1], rgb[2]));
    }
  }
  return true;
}

} // namespace

PrintSettings& PrintSettings::get() {
  static PrintSettings settings;
  return settings;
}

AString headlessPrinter::folder() {
  AString named = Options::instance().getString("PrintFolder");
  return named.isEmpty() ? AutoName::startDirectory() : named;
}

AString headlessPrinter::newPageFile(std::string* error) {
  try {
    return AutoName::newFile(folder(), AString("page"), AString("png"));
  } catch (const std::exception& e) {
    *error = e.what();
    return AString();
  }
}

bool headlessPrinter::previewAsksToPrint(const PixelImage& page) {
  ShellDialogData data;
  data.page = &page;
  if (runShellDialog(ShellDialog::PrintPreview, data) != IDOK) return false;
  ShellDialogData print;
  return runShellDialog(ShellDialog::Print, print) == IDOK;
}

void MFCView::setScreen(int width, int height, double dpi) {
  screen() = Screen{width < 1 ? 1 : width, height < 1 ? 1 : height, dpi > 0 ? dpi : 96.0};
}

// A pair that is not a size (0 pixels, or not finite) would divide by zero: the device's
// own pair is kept and the journal says so.
void MFCView::setupResolution() {
  ADC dc;
  dc.setResolution(screen().width, screen().height);
  dc.setPixelsPerInch(screen().dpi);
  JournalDataNamed<JournalDataDouble2> journaled(L"Resolution", L"1.000");
  double* pair = journaled.m_values;
  pair[0] = double(dc.getDeviceCaps(ADC::kVertSize));
  pair[1] = double(dc.getDeviceCaps(ADC::kVertRes));
  double device[2] = {pair[0], pair[1]};
  journaled.lookAhead(JournalData::MC_Replace);
  if (!(std::isfinite(pair[0]) && std::isfinite(pair[1]) && pair[0] > 0 && pair[1] > 0)) {
    char line[160];
    std::snprintf(line, sizeof line,
                  "' The recorded resolution %g mm / %g pixels is not usable; %g / %g is used",
                  pair[0], pair[1], device[0], device[1]);
    JournalFile::recordComment(AString(line));
    pair[0] = device[0];
    pair[1] = device[1];
  }
  if (Canvas* canvas = getCanvas()) canvas->setPageToMMScale(pair[0] / pair[1]);
}

bool MFCView::getRecordedPageRect(double* leftBottom, double* rightTop) const {
  if (!m_hasRecordedPageRect) return false;
  for (int i = 0; i < 3; ++i) {
    leftBottom[i] = m_recordedPageRect[0][i];
    rightTop[i] = m_recordedPageRect[1][i];
  }
  return true;
}

void MFCView::updatePageRect() {
  JournalDataNamed<JournalDataPosition2> journaled(L"PageRect", L"0.0");
  // The client rectangle itself, not a recorded one.
  clientToPage(0, m_clientHeight, journaled.m_first);
  clientToPage(m_clientWidth, 0, journaled.m_second);
  bool playing = JournalMgr::isNowPlaying();
  // While a journal plays, only a value that lies ahead is read: a window sized by anything
  // but a journaled event (its frame, a maximised replay) keeps the recorded rectangle, and
  // the playback goes on.
  bool replaced = (!playing || JournalData::peekAhead(AString(L"PageRect"))) &&
                  journaled.lookAhead(JournalData::MC_Replace);
  if (replaced) {
    m_hasRecordedPageRect = true;
  } else if (playing) {
    return;
  } else {
    m_hasRecordedPageRect = false;
  }
  for (int i = 0; i < 3; ++i) {
    m_recordedPageRect[0][i] = journaled.m_first[i];
    m_recordedPageRect[1][i] = journaled.m_second[i];
  }
  if (Canvas* canvas = getCanvas()) canvas->setPageRect();
}

// --- printing ------------------------------------------------------------------------------------

void MFCView::getPrintProjRect(ADC* printer, double* leftBottom, double* rightTop) const {
  double left = 0, top = 0, right = printer->getDeviceCaps(ADC::kHorzRes),
         bottom = printer->getDeviceCaps(ADC::kVertRes);
  printer->DPtoLP(&left, &top);
  printer->DPtoLP(&right, &bottom);
  double lb[3] = {left, bottom, 0}, rt[3] = {right, top, 0};
  getCanvas()->pageToProj(lb, leftBottom);
  getCanvas()->pageToProj(rt, rightTop);
}

void MFCView::preparePrintScale(ADC* printer) {
  if (PrintSettings::get().zoomMode == 0)
    fitPrintScale(printer);
  else
    zoomPrintScale(printer);
}

void MFCView::fitPrintScale(ADC* printer) {
  printer->setFlipYTransform();
  Canvas* canvas = getCanvas();
  double lb[3], rt[3], lo[3], hi[3];
  getPrintProjRect(printer, lb, rt);
  canvas->getProjOutline(lo, hi, true);
  double px = std::fabs(rt[0] - lb[0]), py = std::fabs(rt[1] - lb[1]);
  double dx = std::fabs(hi[0] - lo[0]), dy = std::fabs(hi[1] - lo[1]);
  if (dy < 1e-9) dy = 1.0;
  if (py < 1e-9) py = 1.0;
  // A view with nothing across (a vertical line) fits by its height alone.
  double factor = (dx > 0 && px / py < dx / dy) ? px / dx : py / dy;
  applyPrintScale(printer, canvas->projToPageScale() * factor);
}

void MFCView::zoomPrintScale(ADC* printer) {
  printer->setFlipYTransform();
  Canvas* canvas = getCanvas();
  int mode = printer->SetMapMode(ADC::kMapText);
  double mmPerPixel =
      double(printer->getDeviceCaps(ADC::kVertSize)) / printer->getDeviceCaps(ADC::kVertRes);
  printer->SetMapMode(mode);
  double scale = canvas->getTrueSizeZoom() * (canvas->pageToMMScale() / mmPerPixel) *
                 PrintSettings::get().zoomPercent / 100.0;
  applyPrintScale(printer, scale);
}

void MFCView::applyPrintScale(ADC* printer, double scale) {
  printer->setFlipYTransform();
  Canvas* canvas = getCanvas();
  canvas->setProjToPageScale(scale);
  double lo[3], hi[3];
  canvas->getProjOutline(lo, hi, false);
  double k = canvas->projToPageScale();
  for (int i = 0; i < 3; ++i) lo[i] *= k, hi[i] *= k;
  double W = printer->getDeviceCaps(ADC::kHorzRes), H = printer->getDeviceCaps(ADC::kVertRes);
  const PrintSettings& settings = PrintSettings::get();
  double offset[2];
  if (settings.placement == 0) {
    offset[0] = (W - (hi[0] - lo[0])) / 2;
    offset[1] = (H - (hi[1] - lo[1])) / 2;
  } else {
    DBG_ASSERT_MSG(settings.placement == 1, "a print placement other than centred or at an offset");
    offset[0] = settings.offsetX - printer->getDeviceCaps(ADC::kPhysicalOffsetX);
    offset[1] = settings.offsetY - printer->getDeviceCaps(ADC::kPhysicalOffsetY);
  }
  double origin[3] = {offset[0] - lo[0], offset[1] - H - lo[1], -lo[2]};
  canvas->setProjToPageOrigin(origin);
}

// The screen's whole view history is kept and put back at the end, so that printing leaves
// the user's previous and next views as they were.
void MFCView::OnBeginPrinting(ADC* printer) {
  Canvas* canvas = getCanvas();
  DBG_ASSERT_MSG(canvas, "printing a window without canvas");
  m_pPrintHistory.reset(new Canvas::ViewHistory(canvas->saveViewHistory()));
  canvas->pushPrevView();
  double s1 = canvas->projToPageScale();
  printer->setFlipYTransform();
  preparePrintScale(printer);
  double lb[3], rt[3];
  getPrintProjRect(printer, lb, rt);
  double s2 = canvas->projToPageScale();
  printer->resetWorldTransform();
  if (canvas->getUseOpenGL()) {
    OpenGLCamera* camera = getCamera();
    DBG_ASSERT_MSG(camera, "printing with OpenGL without the window's camera");
    const PrintSettings& settings = PrintSettings::get();
    camera->preparePrinterContext(printer, s2 / s1, settings.getResolutionScale(),
                                  settings.getColorBits());
    camera->setPrintProjRect(Vec3{lb[0], lb[1], lb[2]}, Vec3{rt[0], rt[1], rt[2]});
  }
}

bool MFCView::OnPrint(ADC* printer) {
  Canvas* canvas = getCanvas();
  DBG_ASSERT_MSG(canvas, "printing a window without canvas");
  ADocument* doc = GetDocument()->getADocument();
  // A page drawn while updates are held back would come out blank yet count as printed.
  if (!doc || !doc->getGraphicsMgr()->canUpdateNow()) return false;
  bool gdi = canvas->getUseGDI();
  printer->setFlipYTransform();
  if (gdi) {
    double W = printer->getDeviceCaps(ADC::kHorzRes), H = printer->getDeviceCaps(ADC::kVertRes);
    printer->FillRect(0, 0, W, -H, canvas->getBkColor() & 0x00FFFFFF);
  }
  canvas->clearCachedCanvasPens();
  if (gdi) preparePrintScale(printer);
  printer->setFlipYTransform();
  // A printed page is drawn whatever covers the window on the screen.
  if (m_inDraw || !canvas->getDBView() || !canvas->getDBDrawing()) return false;
  const ViewDisplayMgr* display = canvas->getDBView()->getViewDisplayMgr();
  if (display && display->getViewDisplayRenderType() == VDRT_Raytraced)
    return printRaytracedPicture(canvas->getDBView(), printer);
  m_inDraw = true;
  canvas->onDraw(2, printer);
  m_inDraw = false;
  return true;
}

void MFCView::OnEndPrinting(ADC* printer) {
  Canvas* canvas = getCanvas();
  DBG_ASSERT_MSG(canvas, "printing a window without canvas");
  if (m_pPrintHistory) canvas->restoreViewHistory(*m_pPrintHistory);
  m_pPrintHistory.reset();
  if (m_pOpenGLCamera) {
    m_pOpenGLCamera->cleanupPrintMem();
    m_pOpenGLCamera->setPrintScaleFactor(1.0);
  }
  canvas->clearCachedCanvasPens();
  printer->resetWorldTransform();
}

bool MFCView::printPage(ADC* printer) {
  DBG_ASSERT_MSG(printer && printer->isPrinting(), "printing onto a context that does not print");
  OnBeginPrinting(printer);
  bool printed = OnPrint(printer);
  OnEndPrinting(printer);
  if (!printed) AfxMessageBox(kHeldBackMessage, MB_OK);
  return printed;
}

namespace {
// The headless printer's context drawing into `page`.
void preparePrinter(ADC& printer, PixelImage& page) {
  printer.setPrinting(true);
  printer.setResolution(headlessPrinter::kPageWidth, headlessPrinter::kPageHeight);
  printer.setPixelsPerInch(headlessPrinter::kDotsPerInch);
  printer.setPhysicalOffset(headlessPrinter::kPhysicalOffset, headlessPrinter::kPhysicalOffset);
  printer.setSurface(&page);
}
} // namespace

void MFCView::onFilePrintPreview() {
  // The preview draws the page through the print's own path, so that it shows what the
  // print would make; the screen's view is back as it was afterwards.
  PixelImage page(headlessPrinter::kPageWidth, headlessPrinter::kPageHeight, 0x00FFFFFF);
  ADC printer;
  preparePrinter(printer, page);
  if (!printPage(&printer)) return;
  if (headlessPrinter::previewAsksToPrint(page)) onFilePrint();
}

AString MFCView::onFilePrint() {
  PixelImage page(headlessPrinter::kPageWidth, headlessPrinter::kPageHeight, 0x00FFFFFF);
  ADC printer;
  preparePrinter(printer, page);
  if (!printPage(&printer)) return AString();
  std::string error;
  const AString path = headlessPrinter::newPageFile(&error);
  if (path.isEmpty() || !page.savePng(path.astr(), &error)) {
    AString where = path.isEmpty() ? headlessPrinter::folder() : path;
    AfxMessageBox(
        AString::format(AString::loadString(kPageNotWrittenMessage).c_str(), where.c_str()), MB_OK);
    return AString();
  }
  return path;
}
