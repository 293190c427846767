// The print dialog. Every click refills the dialog from the settings, so that the radio
// groups, the enabled controls and the printer's metrics follow it; the settings a user
// changed stay changed whichever button ends the dialog.

#include "dialogs/QelPrintDlg.h"

#include "dialogs/DialogTemplate.h"
#include "dialogs/StdMessage.h"
#include "frame/Controls.h"
#include "shell/document/PrintSettings.h"
#include "tarnel/Debug.h"
#include "vospin/ADC.h"

#include <cmath>
#include <cwchar>
#include <limits>
#include <string>

namespace {

// Keeps the run's PrintSettings, the radio group indexes and the controls in step. A click goes
// through onCommand into the settings, and UpdateData(false) then has DoDataExchange read the
// printer's metrics, derive the indexes and call the zoom and placement updaters. Those two read
// the spin position and the enabled offset boxes back before writing any text, so a refill keeps
// what was typed. Offsets are stored in printer pixels and shown in inches. If no printer context
// can be had, m_noPrinter is set, the dialog cancels itself and later clicks refill nothing.
constexpr int kZoomLowest = 1;
constexpr int kZoomHighest = 32767;

const bool s_template = [] {
  using K = DialogControlTemplate;
  // The two other ranges and the Select button are created disabled, which leaves the current
  // window as the only range.
  registerDialogTemplate(DialogTemplate{
      QelPrintDlg::kTemplateId,
      {{0, K::Static, L"Printer"},
       {1, K::Button, L"OK", WS_GROUP},
       {2, K::Button, L"Cancel"},
       {0, K::GroupBox, L"Print Range", WS_GROUP},
       {QelPrintDlg::kRangeWindow, K::RadioButton, L"Current &window", WS_GROUP},
       {QelPrintDlg::kRangeVisible, K::RadioButton, L"&Visible portion of current window",
        WS_DISABLED},
       {QelPrintDlg::kRangeSelected, K::RadioButton, L"&Selected views/sheets", WS_DISABLED},
       {QelPrintDlg::kRangeSelect, K::Button, L"Select...", WS_GROUP | WS_DISABLED},
       {0, K::GroupBox, L"Zoom", WS_GROUP},
       {QelPrintDlg::kFitToPage, K::RadioButton, L"&Fit to page", WS_GROUP},
       {QelPrintDlg::kZoom, K::RadioButton, L"&Zoom"},
       {QelPrintDlg::kZoomEdit, K::Edit, L"100", WS_GROUP},
       {QelPrintDlg::kZoomSpin, K::Spin, L""},
       {0, K::GroupBox, L"Paper Placement", WS_GROUP},
       {QelPrintDlg::kCenter, K::RadioButton, L"&Center", WS_GROUP},
       {QelPrintDlg::kOffsetFromCorner, K::RadioButton, L"&Offset from corner"},
       {QelPrintDlg::kNoMargin, K::RadioButton, L"No &Margin", WS_GROUP},
       {QelPrintDlg::kPrinterLimit, K::RadioButton, L"P&rinter limit"},
       {QelPrintDlg::kUserDefined, K::RadioButton, L"&User defined"},
       {QelPrintDlg::kOffsetXEdit, K::Edit, L"", WS_GROUP},
       {QelPrintDlg::kOffsetYEdit, K::Edit, L"", WS_GROUP},
       {0, K::GroupBox, L"Resolution", WS_GROUP},
       {QelPrintDlg::kDpi200, K::RadioButton, L"&200 dpi", WS_GROUP},
       {QelPrintDlg::kDpi300, K::RadioButton, L"3&00 dpi"},
       {QelPrintDlg::kDpi600, K::RadioButton, L"&600 dpi"},
       {0, K::GroupBox, L"Colors", WS_GROUP},
       {QelPrintDlg::kColors16, K::RadioButton, L"&16", WS_GROUP},
       {QelPrintDlg::kColors256, K::RadioButton, L"2&56"},
       {QelPrintDlg::kColors65536, K::RadioButton, L"655&36"},
       {0, K::Static, L"", WS_GROUP}},
      L"Print"});
  return true;
}();

QelPrintDlg::PrinterFactory& printerFactory() {
  // A static inside the function is built on first use, so a factory can be set even while other
  // static objects are being initialised.
  static QelPrintDlg::PrinterFactory factory = &QelPrintDlg::makeHeadlessPrinter;
  return factory;
}

/// Inches typed into an offset box, with or without trailing inch marks; none for text that
/// is empty, no number, or so large that its pixels leave the integers.
bool readInches(const AString& text, int dpi, int* pixels) {
  // Inch marks go first, then the white space before them: 1.5 " becomes 1.5, which at 300 dpi
  // gives 450 pixels.
  std::wstring s = text.wstr();
  while (!s.empty() && s.back() == L'"') s.pop_back();
  while (!s.empty() && std::iswspace(s.back())) s.pop_back();
  if (s.empty()) return false;
  const wchar_t* begin = s.c_str();
  wchar_t* end = nullptr;
  const double inches = std::wcstod(begin, &end);
  // The whole text must be a number: "abc" stops at its start and "2 in" leaves a rest. The finite
  // test is needed because wcstod also accepts "inf" and "nan".
  if (end == begin || *end != L'\0' || !std::isfinite(inches)) return false;
  // Fractions of a pixel are dropped towards zero: 0.333 inches at 300 dpi is 99.9 and becomes 99.
  const double value = std::trunc(inches * dpi);
  // The range is tested before the cast, because converting a double outside the range of int is
  // undefined.
  if (!(value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max()))
    return false;
  *pixels = static_cast<int>(value);
  return true;
}

} // namespace

// The template flag is added to whatever the caller passes, so getFlags can differ from the
// argument.
QelPrintDlg::QelPrintDlg(bool printSetupOnly, uint32_t flags, CWnd* parent)
    : ADialog(kTemplateId, parent), m_printSetupOnly(printSetupOnly),
      m_flags(flags | PD_ENABLEPRINTTEMPLATE) {}

double QelPrintDlg::getResolutionScale() { return PrintSettings::get().getResolutionScale(); }

int QelPrintDlg::getColorBits() { return PrintSettings::get().getColorBits(); }

void QelPrintDlg::setPrinterFactory(PrinterFactory factory) {
  // An empty factory restores the headless printer; stored as it is, it would throw when
  // refreshPrinterMetrics calls it.
  printerFactory() =
      factory ? std::move(factory) : PrinterFactory(&QelPrintDlg::makeHeadlessPrinter);
}

std::unique_ptr<ADC> QelPrintDlg::makeHeadlessPrinter() {
  auto dc = std::make_unique<ADC>();
  dc->setPrinting(true);
  dc->setResolution(headlessPrinter::kPageWidth, headlessPrinter::kPageHeight);
  dc->setPixelsPerInch(headlessPrinter::kDotsPerInch);
  dc->setPhysicalOffset(headlessPrinter::kPhysicalOffset, headlessPrinter::kPhysicalOffset);
  return dc;
}

bool QelPrintDlg::refreshPrinterMetrics() {
  // Owns a context made for this call and frees it on return. A context given through
  // setPrinterContext takes precedence and is not freed here.
  std::unique_ptr<ADC> made;
  ADC* dc = m_pPrinterDC;
  if (!dc) {
    made = printerFactory()();
    dc = made.get();
  }
  if (!dc) return false;
  PrintSettings& s = PrintSettings::get();
  s.scaleDpiX = dc->getDeviceCaps(ADC::kLogPixelsX);
  s.offsetDpiX = dc->getDeviceCaps(ADC::kLogPixelsX);
  s.offsetDpiY = dc->getDeviceCaps(ADC::kLogPixelsY);
  s.physicalOffsetX = dc->getDeviceCaps(ADC::kPhysicalOffsetX);
  s.physicalOffsetY = dc->getDeviceCaps(ADC::kPhysicalOffsetY);
  s.pageWidth = dc->getDeviceCaps(ADC::kHorzRes);
  s.pageHeight = dc->getDeviceCaps(ADC::kVertRes);
  // Type 0 puts the offsets at the paper's corner and type 1 at the printer's physical offset.
  // Type 2 is left alone, so the user's own offsets survive each refresh.
  if (s.marginType == 0) {
    s.offsetX = 0;
    s.offsetY = 0;
  } else if (s.marginType == 1) {
    s.offsetX = s.physicalOffsetX;
    s.offsetY = s.physicalOffsetY;
  }
  return true;
}

void QelPrintDlg::cancelForNoPrinter() {
  if (m_noPrinter) return;
  // Set before the message appears, so that another failing refill returns at once and the report
  // is shown only once.
  m_noPrinter = true;
  stdMessageBox(kNoPrinterMessage, MB_OK | MB_ICONEXCLAMATION);
  EndDialog(IDCANCEL);
}

bool QelPrintDlg::OnInitDialog() {
  // The buddy is linked before the base class runs, because its initialisation makes the first
  // exchange, which sets the spin control's range and position.
  if (auto* spin = dynamic_cast<CSpinButtonCtrl*>(getControl(kZoomSpin)))
    spin->SetBuddy(getControl(kZoomEdit));
  ADialog::OnInitDialog();
  // Stays false during the first fill, which is how DoDataExchange recognises it, and also when no
  // printer was found.
  if (!m_noPrinter) m_initialized = true;
  return true;
}

void QelPrintDlg::DoDataExchange(CDataExchange* dx) {
  PrintSettings& s = PrintSettings::get();
  if (!dx->m_bSaveAndValidate) {
    // Without a printer there is nothing to fill the dialog for: the print is cancelled.
    if (!refreshPrinterMetrics()) {
      cancelForNoPrinter();
      return;
    }
    m_fitOrZoom = s.zoomMode;
    m_printRange = 0;
    m_placement = s.placement;
    m_marginType = s.marginType;
    // 200 gives index 0 and 600 gives 2; any other resolution, 300 included, selects the middle
    // button.
    m_resolutionChoice = s.resolution == 200 ? 0 : s.resolution == 600 ? 2 : 1;
    m_colorChoice = s.colorIndex;
  }
  // Each call names the first button of a group, the one with WS_GROUP, and the member counts from
  // there: m_resolutionChoice 2 is kDpi600.
  DDX_Radio(dx, kFitToPage, m_fitOrZoom);
  DDX_Radio(dx, kRangeWindow, m_printRange);
  DDX_Radio(dx, kCenter, m_placement);
  DDX_Radio(dx, kNoMargin, m_marginType);
  DDX_Radio(dx, kDpi200, m_resolutionChoice);
  DDX_Radio(dx, kColors16, m_colorChoice);
  auto* spin = dynamic_cast<CSpinButtonCtrl*>(getControl(kZoomSpin));
  if (dx->m_bSaveAndValidate) {
    // Only the zoom and the offsets are saved here, since onCommand stored the radio choices when
    // they were clicked.
    if (spin) s.zoomPercent = spin->GetPos32();
    readBackOffsets();
    return;
  }
  // Done on the first fill only; a later refill would otherwise put the stored zoom over the
  // position the user has reached.
  if (!m_initialized && spin) {
    spin->SetRange32(kZoomLowest, kZoomHighest);
    spin->SetPos32(s.zoomPercent);
  }
  updateZoomControls();
  updatePlacementControls();
}

void QelPrintDlg::updateZoomControls() {
  PrintSettings& s = PrintSettings::get();
  auto* spin = dynamic_cast<CSpinButtonCtrl*>(getControl(kZoomSpin));
  if (spin) s.zoomPercent = spin->GetPos32();
  const bool zoom = s.zoomMode != 0;
  // While zoom is chosen the box belongs to the user and is not rewritten. With fit to page it is
  // disabled and just shows the stored percentage.
  if (!zoom) setControlText(kZoomEdit, AString::format(L"%d", s.zoomPercent));
  enableControl(kZoomEdit, zoom);
  enableControl(kZoomSpin, zoom);
}

void QelPrintDlg::updatePlacementControls() {
  PrintSettings& s = PrintSettings::get();
  const bool offset = s.placement == 1;
  for (int id : {kNoMargin, kPrinterLimit, kUserDefined}) enableControl(id, offset);
  // The boxes take input only for a user-defined offset from the corner; otherwise they just
  // display the offsets.
  const bool ownOffsets = offset && s.marginType == 2;
  enableControl(kOffsetXEdit, ownOffsets);
  enableControl(kOffsetYEdit, ownOffsets);
  // This must follow the enabling and precede the new texts. After a click on kPrinterLimit the
  // boxes are already disabled here, so their old text cannot replace the offsets just taken from
  // the printer.
  readBackOffsets();
  const AString format = AString::loadString(kInchFormat);
  // A resolution of 0 or less is replaced by 1 to keep the divisions defined. An offset of 450 at
  // 300 dpi is shown as 1.50.
  const double dpiX = s.offsetDpiX > 0 ? s.offsetDpiX : 1,
               dpiY = s.offsetDpiY > 0 ? s.offsetDpiY : 1;
  setControlText(kOffsetXEdit, AString::format(format.c_str(), s.offsetX / dpiX));
  setControlText(kOffsetYEdit, AString::format(format.c_str(), s.offsetY / dpiY));
}

void QelPrintDlg::readBackOffsets() {
  PrintSettings& s = PrintSettings::get();
  struct Box {
    int id;
    int dpi;
    int* offset;
  };
  // Each box is paired with the resolution of its own axis, as a printer's horizontal and vertical
  // dots per inch may differ.
  for (Box b :
       {Box{kOffsetXEdit, s.offsetDpiX, &s.offsetX}, Box{kOffsetYEdit, s.offsetDpiY, &s.offsetY}}) {
    CWnd* edit = getControl(b.id);
    // The text of a disabled box is output, not input, and must not be read back.
    if (!edit || !edit->IsWindowEnabled()) continue;
    int pixels = 0;
    // Text that is no number leaves the offset as it was.
    if (readInches(edit->GetWindowText(), b.dpi, &pixels)) *b.offset = pixels;
  }
}

void QelPrintDlg::onCommand(int id) {
  PrintSettings& s = PrintSettings::get();
  switch (id) {
  // Zoom and placement move together: fitting to the page also centres, and choosing a zoom also
  // selects the offset from the corner. The placement can still be changed afterwards.
  case kFitToPage: s.zoomMode = 0, s.placement = 0; break;
  case kZoom: s.zoomMode = 1, s.placement = 1; break;
  case kDpi200: s.resolution = 200; break;
  case kDpi300: s.resolution = 300; break;
  case kDpi600: s.resolution = 600; break;
  // Centring also resets the margin type, so a later switch to the corner offset starts from the
  // printer's limit.
  case kCenter: s.placement = 0, s.marginType = 1; break;
  case kOffsetFromCorner: s.placement = 1; break;
  case kNoMargin: s.marginType = 0; break;
  case kPrinterLimit: s.marginType = 1; break;
  case kUserDefined: s.marginType = 2; break;
  case kColors16: s.colorIndex = 0; break;
  case kColors256: s.colorIndex = 1; break;
  case kColors65536: s.colorIndex = 2; break;
  default:
    ADialog::onCommand(id);
    // OK and Cancel end the dialog: nothing is left to refill.
    if (id == IDOK || id == IDCANCEL) return;
    break;
  }
  // Skipped before the first fill is complete, once the window has closed, and after the dialog
  // has cancelled itself for want of a printer.
  if (m_initialized && isWindowOpen() && !m_noPrinter) UpdateData(false);
}

void QelPrintDlg::OnCancel() {
  // The metrics are refreshed first because readBackOffsets converts inches with their dots per
  // inch. Without a printer the typed values are not read.
  if (m_initialized && !m_noPrinter && refreshPrinterMetrics()) {
    PrintSettings& s = PrintSettings::get();
    // A zoom the spin control could never show (0, 40000, no number) keeps the last one.
    if (CWnd* edit = getControl(kZoomEdit); edit && edit->IsWindowEnabled()) {
      const std::wstring& text = edit->GetWindowText().wstr();
      wchar_t* end = nullptr;
      const long value = std::wcstol(text.c_str(), &end, 10);
      // A number followed by other text still counts: "150%" gives 150.
      if (end != text.c_str() && value >= kZoomLowest && value <= kZoomHighest)
        s.zoomPercent = static_cast<int>(value);
    }
    readBackOffsets();
  }
  // Comes last because it ends the dialog whose boxes are read above.
  ADialog::OnCancel();
}
