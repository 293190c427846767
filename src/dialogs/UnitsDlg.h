/// \file UnitsDlg.h
/// "Units": how a document shows lengths, angles and slopes, edited on a working copy of
/// its units that the opener copies back after OK.
#pragma once

#include "dialogs/ADialog.h"
#include "tarnel/AUnits.h"

class CComboBox;

class UnitsDlg : public ADialog {
public:
  static constexpr unsigned kTemplateId = 221;
  enum : int {
    kLength = 1118,
    kLengthPlaces = 1119,
    kLengthSpin = 1120,
    kLengthPlacesLabel = 1121,
    kFractionLabel = 1122,
    kAnglePlacesLabel = 1123,
    kFraction = 1124,
    kAngle = 1126,
    kAnglePlaces = 1128,
    kAngleSpin = 1129,
    kSlope = 1468,
  };

  /// The copy reports the document's unit system: `units` is that of the document.
  explicit UnitsDlg(UnitsType units = UT_Metric);

  DisplayUnitsType getDisplayUnitsType() const { return m_units.getDisplayUnitsType(); }
  /// The copy's unit system follows the type (metric for 0 to 2, imperial for 3 and 4).
  void setDisplayUnitsType(DisplayUnitsType type) { m_units.setDisplayUnitsType(type); }
  int getDisplayAccuracy() const { return m_units.getDisplayAccuracy(); }
  void setDisplayAccuracy(int accuracy) { m_units.setDisplayAccuracy(accuracy); }
  AngleDisplayUnitsType getAngleDisplayUnitsType() const {
    return m_units.getAngleDisplayUnitsType();
  }
  void setAngleDisplayUnitsType(AngleDisplayUnitsType type) {
    m_units.setAngleDisplayUnitsType(type);
  }
  int getAngleDisplayAccuracy() const { return m_units.getAngleDisplayAccuracy(); }
  void setAngleDisplayAccuracy(int accuracy) { m_units.setAngleDisplayAccuracy(accuracy); }
  RiseRunOrAngleType getRiseRunOrAngleType() const { return m_units.getRiseRunOrAngleType(); }
  void setRiseRunOrAngleType(RiseRunOrAngleType type) { m_units.setRiseRunOrAngleType(type); }
  const AUnits& getAUnits() const { return m_units; }

  void onNotification(int id, unsigned code) override;

protected:
  void DoDataExchange(CDataExchange* dx) override;

private:
  void fillLists();
  void showLengthControls();
  void showAngleControls();
  CComboBox* list(int id) const;
  /// Selects the item of `value`; a value with no item selects the nearest and warns.
  void selectValue(int id, int value);
  /// The value of the selected item (the first item's when none is selected).
  int selectedValue(int id) const;
  /// The decimal places typed into the spin's buddy; refused (the exchange fails) when
  /// they are no number within the spin's range.
  int typedPlaces(CDataExchange* dx, int editId, int spinId);
  void setSpinPosition(int id, int position);

  AUnits m_units;
  bool m_listsFilled = false;
};
