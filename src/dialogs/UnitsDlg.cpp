// The Units dialog. Every list item carries its value; values, not positions, are read and
// selected, so the metric and imperial lists can differ.

#include "dialogs/UnitsDlg.h"

#include "dialogs/DialogTemplate.h"
#include "frame/Controls.h"
#include "frame/DataExchange.h"
#include "tarnel/Debug.h"

#include <algorithm>
#include <cstdlib>

namespace {
// The template is registered as a side effect of initialising this constant, before a dialog can
// ask for it by its id.
const bool s_template = [] {
  using K = DialogControlTemplate;
  using D = UnitsDlg;
  registerDialogTemplate(DialogTemplate{D::kTemplateId,
                                        {{0, K::Static, L"&Length:"},
                                         {D::kLength, K::ComboBox, L"", WS_GROUP},
                                         {D::kLengthPlacesLabel, K::Static, L"Decimal &places:"},
                                         {D::kLengthPlaces, K::Edit, L""},
                                         {D::kLengthSpin, K::Spin, L""},
                                         {D::kFractionLabel, K::Static, L"&Fraction accuracy"},
                                         {D::kFraction, K::ComboBox, L""},
                                         {0, K::Static, L"&Angles:"},
                                         {D::kAngle, K::ComboBox, L"", WS_GROUP | WS_DISABLED},
                                         {D::kAnglePlacesLabel, K::Static, L"&Decimal places:"},
                                         {D::kAnglePlaces, K::Edit, L""},
                                         {D::kAngleSpin, K::Spin, L""},
                                         {0, K::Static, L"&Slope:"},
                                         {D::kSlope, K::ComboBox, L"", WS_GROUP},
                                         {IDOK, K::Button, L"OK", WS_GROUP},
                                         {IDCANCEL, K::Button, L"Cancel"}},
                                        L"Units"});
  return true;
}();

// The value goes to the row AddString reports, not to an assumed last position, so a list that
// orders its items still pairs text and value. A failed insertion gets no value.
void addItem(CComboBox* list, const AString& text, int value) {
  const int row = list->AddString(text);
  if (row >= 0) list->SetItemData(row, static_cast<uintptr_t>(value));
}
} // namespace

// Only the unit system comes from the constructor. The opener passes the types and accuracies
// through the setters before the dialog loads its controls.
UnitsDlg::UnitsDlg(UnitsType units) : ADialog(kTemplateId, nullptr) { m_units.setUnitsType(units); }

CComboBox* UnitsDlg::list(int id) const { return dynamic_cast<CComboBox*>(getControl(id)); }

// The unit system must be set by now, since it decides which length types are offered. The lists
// are filled once and do not follow a later change of it.
void UnitsDlg::fillLists() {
  const bool imperial = m_units.getUnitsType() == UT_Imperial;
  CComboBox* length = list(kLength);
  if (imperial) {
    addItem(length, AString::loadString(10093), DUT_DecimalFeet);
    addItem(length, AString::loadString(10094), DUT_FeetFractionalInches);
  } else {
    addItem(length, AString::loadString(10095), DUT_Meters);
    addItem(length, AString::loadString(10096), DUT_Centimeters);
    addItem(length, AString::loadString(10097), DUT_Millimeters);
  }
  CComboBox* slope = list(kSlope);
  addItem(slope, AString::loadString(10245), RRA_Angle);
  // Only the wording depends on the unit system; the value behind the item is the same.
  addItem(slope, AString::loadString(imperial ? 10893 : 10892), RRA_RiseRun);
  slope->SetCurSel(0);
  CComboBox* angle = list(kAngle);
  addItem(angle, AString::loadString(10098), ADUT_DecimalDegrees);
  angle->SetCurSel(0);
  CComboBox* fraction = list(kFraction);
  // The item's value is the exponent and its text shows the denominator: k = 1 to 6 gives 2, 4, 8,
  // 16, 32 and 64, so a stored accuracy of 5 stands for 1/32.
  for (int k = 1; k <= 6; ++k)
    addItem(fraction, AString::format(AString::loadString(10153).c_str(), 1 << k), k);
  for (int id : {static_cast<int>(kLengthSpin), static_cast<int>(kAngleSpin)})
    if (auto* spin = dynamic_cast<CSpinButtonCtrl*>(getControl(id))) {
      spin->SetBuddy(getControl(id == kLengthSpin ? kLengthPlaces : kAnglePlaces));
      // typedPlaces reads this range back from the spin, so changing it here also changes what OK
      // accepts.
      spin->SetRange32(0, 10);
    }
  m_listsFilled = true;
}

void UnitsDlg::selectValue(int id, int value) {
  CComboBox* box = list(id);
  int nearest = -1;
  long distance = 0;
  for (int row = 0; row < box->GetCount(); ++row) {
    const long d = std::labs(static_cast<long>(box->GetItemData(row)) - value);
    // The strict comparison lets the earlier row win a tie. In a metric list, with values 0 to 2,
    // a stored 4 lies 4, 3 and 2 away and so selects the item of value 2.
    if (nearest < 0 || d < distance) {
      nearest = row;
      distance = d;
    }
  }
  // A stored value the list cannot show (another unit system's type, an accuracy out of
  // range) takes the nearest item instead of stopping the program; OK then stores that.
  if (nearest >= 0 && distance != 0)
    dbgWarn(__LINE__, __FILE__, "could not index", "the nearest item is selected");
  box->SetCurSel(nearest);
}

int UnitsDlg::selectedValue(int id) const {
  CComboBox* box = list(id);
  // With no selection the first row counts, and an empty list gives 0, so callers always get a
  // number.
  const int row = box->GetCurSel() >= 0 ? box->GetCurSel() : 0;
  return box->GetCount() > 0 ? static_cast<int>(box->GetItemData(row)) : 0;
}

int UnitsDlg::typedPlaces(CDataExchange* dx, int editId, int spinId) {
  auto* spin = dynamic_cast<CSpinButtonCtrl*>(getControl(spinId));
  if (!spin) return 0;
  // The spin's position is the starting value, which the exchange replaces with what was typed in
  // the edit.
  int places = spin->GetPos32();
  DDX_TextInRange(dx, static_cast<unsigned>(editId), places,
                  std::min(spin->getLower(), spin->getUpper()),
                  std::max(spin->getLower(), spin->getUpper()));
  return places;
}

void UnitsDlg::setSpinPosition(int id, int position) {
  if (auto* spin = dynamic_cast<CSpinButtonCtrl*>(getControl(id))) spin->SetPos32(position);
}

void UnitsDlg::showLengthControls() {
  // Reads the list and not m_units, so the controls follow a choice that OK has not stored yet.
  const bool decimal = isDecimalType(static_cast<DisplayUnitsType>(selectedValue(kLength)));
  for (int id : {static_cast<int>(kLengthPlacesLabel), static_cast<int>(kLengthPlaces),
                 static_cast<int>(kLengthSpin)})
    showControl(id, decimal);
  for (int id : {static_cast<int>(kFractionLabel), static_cast<int>(kFraction)})
    showControl(id, !decimal);
}

void UnitsDlg::showAngleControls() {
  const bool decimal = isDecimalType(static_cast<AngleDisplayUnitsType>(selectedValue(kAngle)));
  for (int id : {static_cast<int>(kAnglePlacesLabel), static_cast<int>(kAnglePlaces),
                 static_cast<int>(kAngleSpin)})
    showControl(id, decimal);
}

void UnitsDlg::DoDataExchange(CDataExchange* dx) {
  if (!dx->m_bSaveAndValidate) {
    if (!m_listsFilled) fillLists();
    // The length type is selected first, because the test below asks the list, which may have
    // fallen back to a nearest item.
    selectValue(kLength, m_units.getDisplayUnitsType());
    if (isDecimalType(static_cast<DisplayUnitsType>(selectedValue(kLength)))) {
      setSpinPosition(kLengthSpin, m_units.getDisplayAccuracy());
      // One stored accuracy serves both kinds of type, so the hidden control gets a default: 1/32
      // here, two decimal places in the other branch. The user meets it on switching the type.
      selectValue(kFraction, 5);
    } else {
      setSpinPosition(kLengthSpin, 2);
      // An accuracy outside 1 to 6 moves to the nearest end: 0 selects 1/2 and 8 selects 1/64.
      selectValue(kFraction, m_units.getDisplayAccuracy());
    }
    selectValue(kAngle, m_units.getAngleDisplayUnitsType());
    setSpinPosition(kAngleSpin, m_units.getAngleDisplayAccuracy());
    selectValue(kSlope, m_units.getRiseRunOrAngleType());
    showLengthControls();
    showAngleControls();
    return;
  }
  // Decimal places typed past the spin's range, or no number, are refused with the range
  // and the dialog stays open: the old value is never kept silently behind an OK.
  const auto length = static_cast<DisplayUnitsType>(selectedValue(kLength));
  int lengthAccuracy = selectedValue(kFraction);
  // The edit is checked only for a decimal type; otherwise text in a hidden field could block OK.
  if (isDecimalType(length)) lengthAccuracy = typedPlaces(dx, kLengthPlaces, kLengthSpin);
  const auto angle = static_cast<AngleDisplayUnitsType>(selectedValue(kAngle));
  const int angleAccuracy = isDecimalType(angle) ? typedPlaces(dx, kAnglePlaces, kAngleSpin) : 2;
  // The copy is written only after both typed numbers have been checked. Moving a setter further
  // up would change it before a refusal.
  m_units.setDisplayUnitsType(length);
  m_units.setDisplayAccuracy(lengthAccuracy);
  m_units.setAngleDisplayUnitsType(angle);
  m_units.setAngleDisplayAccuracy(angleAccuracy);
  m_units.setRiseRunOrAngleType(static_cast<RiseRunOrAngleType>(selectedValue(kSlope)));
}

void UnitsDlg::onNotification(int id, unsigned code) {
  // Only visibility changes here; the choice reaches m_units in the saving exchange.
  if (id == kLength && code == CBN_SELCHANGE) showLengthControls();
  if (id == kAngle && code == CBN_SELCHANGE) showAngleControls();
}
