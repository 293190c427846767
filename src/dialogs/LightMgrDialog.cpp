// The Light Management dialog. The list's item i is the i-th light of the document's
// light manager; a light is a point light with its own switch, or a lighting fixture whose
// switch is an instance parameter.

#include "dialogs/LightMgrDialog.h"

#include "dialogs/DialogTemplate.h"
#include "frame/Controls.h"
#include "model/ADocument.h"
#include "model/AppInfo.h"
#include "model/Element.h"
#include "tarnel/Debug.h"
#include "undo/UndoMgrInterface.h"
#include "views/LightElement.h"
#include "views/LightMgr.h"

#include <cmath>

namespace {
// Shows the project's lights as a check list beside the ambient level and writes changes back
// inside one undo transaction. Opening the dialog loads the level and fills the list in the light
// manager's order. The first edit opens the transaction, which is also what enables OK and Apply.
// apply() walks the lights in that same order, pairs each with its row by position, and commits,
// so the next edit starts a new transaction. Cancel and the destructor abort whatever is still
// open.
constexpr int kLightingFixtures = -2001120;
constexpr int kLightLabelParam = -1001203;
constexpr int kLightOnParam = -1010502;

// Registration is a side effect of static initialisation; the bool exists only so that the lambda
// runs.
const bool s_template = [] {
  using K = DialogControlTemplate;
  using D = LightMgrDialog;
  registerDialogTemplate(
      DialogTemplate{D::kTemplateId,
                     {{0, K::Static, L"Set lighting properties for the project."},
                      {0, K::Static, L"Ambient Light Level:"},
                      {D::kAmbient, K::Edit, L""},
                      {0, K::Static, L"Check each light source on or off."},
                      {D::kLights, K::CheckListBox, L"", WS_GROUP},
                      {IDOK, K::Button, L"OK", WS_GROUP},
                      {IDCANCEL, K::Button, L"Cancel"},
                      {D::kApply, K::Button, L"Apply"}},
                     L"Light Management Dialog"});
  return true;
}();

// Splits the lights in two: whatever is not in this category must be a LightElement, and fillList
// and apply crash if the cast then fails.
bool isFixture(const Element* element) {
  return element->getCategoryId().asInt() == kLightingFixtures;
}
} // namespace

LightMgrDialog::LightMgrDialog(CWnd* parent) : ADialog(kTemplateId, parent, false) {
  // Evaluated at each control update, so OK and Apply stay grey until an edit opens the
  // transaction and go grey again after a commit.
  auto whileEditing = [this](CCmdUI& ui) { ui.Enable(m_transactionOpen); };
  onCommand(IDOK, {}, whileEditing);
  onCommand(kApply, {}, whileEditing);
}

LightMgrDialog::~LightMgrDialog() {
  // Closed any way at all, nothing is left open behind it.
  if (m_transactionOpen && m_pDoc) setTransaction(false, false);
}

int LightMgrDialog::percentOf(double level) {
  return static_cast<int>(std::trunc(level * 100.0 + 1e-9));
}

LightMgr* LightMgrDialog::lightMgr() const {
  if (!m_pDoc) dbgCrash(__LINE__, __FILE__, "the light dialog has its document");
  LightMgr* lights = getAppInfoAs<LightMgr>(m_pDoc, AIT_LightMgr);
  if (!lights) dbgCrash(__LINE__, __FILE__, "the document has its light manager");
  return lights;
}

CCheckListBox* LightMgrDialog::list() const {
  return dynamic_cast<CCheckListBox*>(getControl(kLights));
}

bool LightMgrDialog::OnInitDialog() {
  // Must come before the base call, because the exchange that fills the edit turns m_ambient into
  // the shown percentage; otherwise the default 0.2 would appear as 20.
  m_ambient = lightMgr()->getAmbientLight();
  const bool result = ADialog::OnInitDialog();
  fillList();
  updateDialogControls();
  return result;
}

void LightMgrDialog::DoDataExchange(CDataExchange* dx) {
  // The nudge in percentOf keeps the round trip stable: a typed 29 is saved as 0.29 and shows as
  // 29 again, not 28.
  if (!dx->m_bSaveAndValidate) m_percent = percentOf(m_ambient);
  DDX_Text(dx, kAmbient, m_percent);
  DDV_MinMaxInt(dx, m_percent, 0, 100);
  if (dx->m_bSaveAndValidate) m_ambient = m_percent * 0.01;
}

void LightMgrDialog::fillList() {
  CCheckListBox* box = list();
  int position = 0;
  for (ElementId id : lightMgr()->getAllLights()) {
    Element* element = m_pDoc->getElement(id);
    if (!element) dbgCrash(__LINE__, __FILE__, "a listed light exists");
    AString label;
    bool on = true;
    if (!isFixture(element)) {
      auto* light = dynamic_cast<LightElement*>(element);
      if (!light) dbgCrash(__LINE__, __FILE__, "a listed light is a light or a lighting fixture");
      light->getName(&label);
      on = light->getOn();
    } else {
      // A fixture without a readable label falls back to "light", and its type's name follows in
      // brackets, giving for example "light (Spot)".
      if (element->getParamAString(ElementId(kLightLabelParam), &label) != ErrSuccess)
        label = L"light";
      const ElementId typeId = element->getSymbolId();
      Element* type = typeId.isValid() ? m_pDoc->getElement(typeId) : nullptr;
      if (!type) dbgCrash(__LINE__, __FILE__, "a lighting fixture has its type");
      AString typeName;
      type->getName(&typeName);
      label += AString(L" (") + typeName + AString(L")");
      int value = 1;
      // A failed read counts as on, as does a non-zero value; only a stored 0 clears the box.
      on = element->getParamInt(ElementId(kLightOnParam), &value) != ErrSuccess || value != 0;
    }
    const int row = box->AddString(label);
    if (row >= 0) {
      box->SetItemData(row, static_cast<uintptr_t>(position));
      box->SetCheck(row, on ? 1 : 0);
    }
    ++position;
  }
}

void LightMgrDialog::setTransaction(bool open, bool commit) {
  // Lets each further edit ask for an open transaction without nesting a second one, and lets the
  // destructor run after OnCancel without aborting twice. `commit` matters only when closing.
  if (open == m_transactionOpen) return;
  m_transactionOpen = open;
  if (open)
    m_pDoc->beginUndoTransaction(kTransactionName, ElementId(), false);
  else
    m_pDoc->endOrAbortUndoTransaction(commit ? EoaType::kEnd : EoaType::kAbort, kTransactionName);
}

void LightMgrDialog::apply() {
  // The first change opened the transaction; an apply without one changes nothing.
  setTransaction(true, false);
  LightMgr* lights = lightMgr();
  lights->setAmbientLight(m_ambient);
  CCheckListBox* box = list();
  int position = 0;
  for (ElementId id : lights->getAllLights()) {
    const int check = position < box->GetCount() ? box->GetCheck(position) : 0;
    // Advanced before the skips below, so a light that no longer exists still uses up its row and
    // later lights keep theirs.
    ++position;
    Element* element = m_pDoc->getElement(id);
    if (!element) continue;
    if (!isFixture(element)) {
      auto* light = dynamic_cast<LightElement*>(element);
      if (!light) dbgCrash(__LINE__, __FILE__, "a listed light is a light or a lighting fixture");
      if ((check != 0) != light->getOn()) {
        // Registered before the switch is changed, and only when it differs, so untouched lights
        // stay out of the transaction.
        m_pDoc->registerElementForUserChange(id);
        light->setOn(check != 0);
      }
      continue;
    }
    int value = 0;
    // An unreadable switch counts as 0 here, so a checked row still tries to write 1; if that
    // write fails too, the loop only warns and goes on.
    if (element->getParamInt(ElementId(kLightOnParam), &value) != ErrSuccess) value = 0;
    if ((check != 0 ? 1 : 0) == value) continue;
    m_pDoc->registerElementForUserChange(id);
    if (element->setParamInt(ElementId(kLightOnParam), check != 0 ? 1 : 0) != ErrSuccess)
      dbgWarn(__LINE__, __FILE__, "Can't turn light on/off");
  }
  m_pDoc->updateAllViews(nullptr, 0, nullptr);
  setTransaction(false, true);
}

void LightMgrDialog::onNotification(int id, unsigned code) {
  if ((id == kLights && code == CLBN_CHKCHANGE) || (id == kAmbient && code == EN_CHANGE)) {
    setTransaction(true, false);
    updateDialogControls();
  }
}

void LightMgrDialog::onCommand(int id) {
  if (id == kApply) {
    if (m_transactionOpen) apply();
    updateDialogControls();
    return;
  }
  ADialog::onCommand(id);
}

// Only a level that passed the range check is applied: a refused one leaves the dialog
// open with its transaction, as the user left it.
void LightMgrDialog::OnOK() {
  if (!UpdateData(true)) return;
  // apply() still reads the check boxes after this: in MFC, EndDialog ends the modal loop but does
  // not destroy the controls at once.
  EndDialog(IDOK);
  apply();
}

void LightMgrDialog::OnCancel() {
  EndDialog(IDCANCEL);
  setTransaction(false, false);
}
