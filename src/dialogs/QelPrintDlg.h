/// \file QelPrintDlg.h
/// The print dialog: the printer's choices plus a zoom (fit to the page or a percentage), a
/// print resolution, a placement on the paper (centred, or at an offset from its corner by
/// no margin, the printer's limit or the user's own) and a number of colours. Its choices
/// are the run's print settings (`PrintSettings::get()`), which outlive the dialog: the next
/// run starts from them and the view's printing reads them. Journaled like every dialog, so
/// that a recorded print replays with the user's choices.
#pragma once

#include "dialogs/ADialog.h"

#include <cstdint>
#include <functional>
#include <memory>

class ADC;

class QelPrintDlg : public ADialog {
public:
  static constexpr unsigned kTemplateId = 314;
  /// The framework's print dialog flags this one uses.
  static constexpr uint32_t PD_PRINTSETUP = 0x40;
  static constexpr uint32_t PD_ENABLEPRINTTEMPLATE = 0x4000;
  enum : int {
    kFitToPage = 1325,
    kZoom = 1327,
    kZoomEdit = 1328,
    kZoomSpin = 1323,
    kRangeWindow = 1398,
    kRangeVisible = 1399,
    kRangeSelected = 1400,
    kRangeSelect = 1406,
    kCenter = 1401,
    kOffsetFromCorner = 1402,
    kNoMargin = 1403,
    kPrinterLimit = 1404,
    kUserDefined = 1405,
    kDpi200 = 1395,
    kDpi300 = 1396,
    kDpi600 = 1397,
    kColors16 = 1408,
    kColors256 = 1409,
    kColors65536 = 1410,
    kOffsetXEdit = 1411,
    kOffsetYEdit = 1412,
  };
  /// "No printer is available ...".
  static constexpr unsigned kNoPrinterMessage = 10761;
  /// The format of an offset in inches: "%6.2f" and an inch mark.
  static constexpr unsigned kInchFormat = 10760;

  QelPrintDlg(bool printSetupOnly, uint32_t flags, CWnd* parent);

  /// The settings' resolution over the printer's horizontal dots per inch: how much smaller
  /// or larger than the printer's own resolution the printed picture is drawn.
  static double getResolutionScale();
  /// 4, 8 or 16 bits a pixel for 16, 256 or 65536 colours.
  static int getColorBits();

  /// Makes the context of the chosen printer; null when there is no printer. The program's
  /// is the headless printer's page; tests give their own.
  using PrinterFactory = std::function<std::unique_ptr<ADC>()>;
  static void setPrinterFactory(PrinterFactory factory);
  /// The headless printer's page, the default printer.
  static std::unique_ptr<ADC> makeHeadlessPrinter();

  /// The context of the print structure, used in place of a made one (not owned).
  void setPrinterContext(ADC* dc) { m_pPrinterDC = dc; }
  bool isPrintSetupOnly() const { return m_printSetupOnly; }
  uint32_t getFlags() const { return m_flags; }
  /// What was chosen to print: 0 the current window (the only choice offered).
  int getPrintRange() const { return m_printRange; }
  /// The dialog found no printer and cancelled itself.
  bool foundNoPrinter() const { return m_noPrinter; }

  void onCommand(int id) override;

protected:
  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnCancel() override;

private:
  /// Reads the printer's metrics into the settings and applies the margin type; false (and
  /// nothing changed) when no printer context can be had.
  bool refreshPrinterMetrics();
  void updateZoomControls();
  void updatePlacementControls();
  void readBackOffsets();
  /// Shows the no-printer report once and cancels the dialog.
  void cancelForNoPrinter();

  bool m_printSetupOnly;
  uint32_t m_flags;
  ADC* m_pPrinterDC = nullptr;
  int m_fitOrZoom = 0;
  int m_printRange = 0;
  int m_placement = 0;
  int m_marginType = 0;
  int m_resolutionChoice = 1;
  int m_colorChoice = 1;
  bool m_initialized = false;
  bool m_noPrinter = false;
};
