// The Time, Date & Place dialog. List items are sorted by name and carry their entry's
// position in the manager's ascending id list, so Edit and Delete reach the entry whose
// name was picked, whatever the two orders.

#include "dialogs/TimeDatePlaceDialog.h"

#include "dialogs/DialogTemplate.h"
#include "dialogs/NamingDialogs.h"
#include "frame/Controls.h"
#include "frame/MessageBox.h"
#include "journal/JournalArchive.h"
#include "journal/JournalMgr.h"
#include "model/ADocument.h"
#include "model/AppInfo.h"
#include "render/CAr3Sun.h"
#include "tarnel/Debug.h"
#include "undo/UndoMgrInterface.h"
#include "views/AccuRenderDoc.h"
#include "views/TimeDatePlaceElement.h"
#include "views/TimeDatePlaceMgr.h"

namespace {
// The list sorts its rows by name, so a row number says nothing about the entry's position;
// `fillList` stores that position as item data.
const bool s_template = [] {
  using K = DialogControlTemplate;
  using D = TimeDatePlaceDialog;
  registerDialogTemplate(DialogTemplate{D::kTemplateId,
                                        {{D::kList, K::ListBox, L"", LBS_SORT},
                                         {D::kNew, K::Button, L"&New..."},
                                         {D::kEdit, K::Button, L"&Edit..."},
                                         {D::kDelete, K::Button, L"&Delete"},
                                         {D::kDeleteAll, K::Button, L"Delete &All"},
                                         {IDOK, K::Button, L"OK", WS_GROUP}},
                                        L"Time, Date & Place"});
  return true;
}();

// Both the document and its record are preconditions, checked by assertions; callers use the
// result without testing it.
TimeDatePlaceMgr* managerOf(ADocument* doc) {
  DBG_ASSERT_MSG(doc, "the dialog has a document");
  TimeDatePlaceMgr* mgr = getAppInfoAs<TimeDatePlaceMgr>(doc, AIT_TimeDatePlaceMgr);
  DBG_ASSERT_MSG(mgr, "the document keeps its time, date and place record");
  return mgr;
}
} // namespace

// The fields have no labels in the journal, so reading must follow exactly the order of writing:
// time, date, longitude, latitude, name. A change to one branch needs the same change in the
// other.
void JournalDataAccuRenderTDP::serialize(JournalArchive& ar) {
  if (ar.isWriting()) {
    ar.writeDouble(m_time);
    ar.writeDouble(m_date);
    ar.writeDouble(m_longitude);
    ar.writeDouble(m_latitude);
    ar.writeString(m_name);
    return;
  }
  ar.readDouble(m_time);
  ar.readDouble(m_date);
  ar.readDouble(m_longitude);
  ar.readDouble(m_latitude);
  ar.readString(m_name);
}

void registerTimeDatePlaceDialog() {
  JournalDataClass::add(AString(L"AccuRenderTDP"), false, AString(L"1.044"));
}

TimeDatePlaceDialog::TimeDatePlaceDialog(ADocument* doc, CWnd* parent)
    : ADialog(kTemplateId, parent), m_pDoc(doc), m_pRenderDoc(new AccuRenderDoc) {}

TimeDatePlaceDialog::~TimeDatePlaceDialog() = default;

CListBox* TimeDatePlaceDialog::list() const { return dynamic_cast<CListBox*>(getControl(kList)); }

// The first row is selected at the start, so Edit and Delete have a target at once unless the list
// is empty.
bool TimeDatePlaceDialog::OnInitDialog() {
  const bool ok = ADialog::OnInitDialog();
  fillList();
  if (CListBox* box = list(); box && box->GetCount() > 0) box->SetCurSel(0);
  return ok;
}

// Rebuilds the list from the record. If position 0 is named Paris and position 1 Berlin, sorting
// puts Berlin in row 0 with data 1 and Paris in row 1 with data 0. The position goes to the row
// that `AddString` returns, since that is where the sort placed the name.
void TimeDatePlaceDialog::fillList() {
  CListBox* box = list();
  if (!box) return;
  box->ResetContent();
  int position = 0;
  for (ElementId id : managerOf(m_pDoc)->getAllTDPElements()) {
    auto* element = dynamic_cast<TimeDatePlaceElement*>(m_pDoc->getElement(id));
    DBG_ASSERT_MSG(element, "every id of the record names a time, date and place");
    const int row = box->AddString(element->getName());
    box->SetItemData(row, static_cast<uintptr_t>(position++));
  }
}

// The position must come from a list filled since the last addition or removal, because such a
// change can shift the positions of other entries.
TimeDatePlaceElement* TimeDatePlaceDialog::elementAt(int position) const {
  const ElementId id = managerOf(m_pDoc)->getTDPElementId(position);
  auto* element = dynamic_cast<TimeDatePlaceElement*>(m_pDoc->getElement(id));
  DBG_ASSERT_MSG(element, "the item names a time, date and place");
  return element;
}

// Returns the selected row, not the entry's position; callers still have to read the item data.
// Without a selection it returns -1, and the message appears only in an interactive run, so a
// journal playback is not held up by a box.
int TimeDatePlaceDialog::selectedItemOrTell(const wchar_t* message) {
  CListBox* box = list();
  const int row = box ? box->GetCurSel() : -1;
  if (row >= 0) return row;
  if (JournalMgr::isNowRunningInteractively()) {
    AfxMessageBox(AString(message), MB_OK);
    if (box) box->SetFocus();
  }
  return -1;
}

void TimeDatePlaceDialog::onCommand(int id) {
  switch (id) {
  case kNew: OnNew(); return;
  case kEdit: OnEdit(); return;
  case kDelete: OnDelete(); return;
  case kDeleteAll: OnDeleteAll(); return;
  default: ADialog::onCommand(id);
  }
}

void TimeDatePlaceDialog::onNotification(int id, unsigned code) {
  if (id == kList && code == LBN_DBLCLK) OnEdit();
}

// Asks for the name first and for the sun settings second; cancelling either leaves the document
// untouched, as the transaction opens only after both.
void TimeDatePlaceDialog::OnNew() {
  NameDialog ask(this);
  if (ask.doModal() != IDOK) return;
  JournalDataAccuRenderTDP value;
  // Outside an interactive run the settings dialog is not shown and `value` stays unfilled up to
  // the `lookAhead` call, so the name and numbers can come only from there.
  if (JournalMgr::isNowRunningInteractively()) {
    if (!m_pRenderDoc->UISunSettings(0)) return;
    const CAr3Sun* sun = m_pRenderDoc->Sun();
    value.m_time = sun->GetTime();
    value.m_date = sun->GetDate();
    value.m_longitude = sun->GetLongitude();
    value.m_latitude = sun->GetLatitude();
    value.m_name = ask.m_name;
  }
  value.lookAhead(JournalData::MC_Replace);
  // An empty name means there is nothing to create. The test stands before the transaction, so
  // there is none to abort.
  if (value.m_name.isEmpty()) return;
  m_pDoc->beginUndoTransaction(kTransactionName, ElementId(), false);
  // Time and date are carried as doubles but stored as whole numbers; the casts drop the fraction,
  // so 14.5 becomes 14.
  createTimeDatePlaceElement(m_pDoc, static_cast<int>(value.m_time), static_cast<int>(value.m_date),
                             value.m_longitude, value.m_latitude, value.m_name);
  m_pDoc->regenerate();
  m_pDoc->endOrAbortUndoTransaction(EoaType::kEnd, kTransactionName);
  // A new entry can change the positions stored in the rows, so the whole list is filled again.
  // This also clears the selection.
  fillList();
}

// The transaction opens before the settings are shown, so each way out from there must close it: a
// cancelled settings dialog aborts it, the rest of the method ends it.
void TimeDatePlaceDialog::OnEdit() {
  const int row = selectedItemOrTell(L"Please select one to edit.");
  if (row < 0) return;
  m_pDoc->beginUndoTransaction(kTransactionName, ElementId(), false);
  TimeDatePlaceElement* element = elementAt(static_cast<int>(list()->GetItemData(row)));
  // The render document gets a sun holding the entry's values, so the settings dialog starts from
  // them; what the user picks is read back through `Sun()`.
  auto* sun = new CAr3Sun(m_pRenderDoc.get());
  sun->SetTime(element->getTime());
  sun->SetDate(element->getDate());
  sun->SetLatitude(element->getLatitude());
  sun->SetLongitude(element->getLongitude());
  m_pRenderDoc->SetSun(sun);
  JournalDataAccuRenderTDP value;
  if (JournalMgr::isNowRunningInteractively()) {
    if (!m_pRenderDoc->UISunSettings(0)) {
      m_pDoc->endOrAbortUndoTransaction(EoaType::kAbort, kTransactionName);
      return;
    }
    const CAr3Sun* picked = m_pRenderDoc->Sun();
    value.m_time = picked->GetTime();
    value.m_date = picked->GetDate();
    value.m_longitude = picked->GetLongitude();
    value.m_latitude = picked->GetLatitude();
    // The name is not edited here. It is copied so that the record is complete and passes the test
    // for an empty name below.
    value.m_name = element->getName();
  }
  value.lookAhead(JournalData::MC_Replace);
  // With an empty name the entry keeps its old values. The list needs no refill after an edit, as
  // neither names nor positions change.
  if (!value.m_name.isEmpty()) {
    element->setTime(static_cast<int>(value.m_time));
    element->setDate(static_cast<int>(value.m_date));
    element->setLongitude(value.m_longitude);
    element->setLatitude(value.m_latitude);
  }
  m_pDoc->regenerate();
  m_pDoc->endOrAbortUndoTransaction(EoaType::kEnd, kTransactionName);
}

// The id is looked up while the row's position is still valid. Removing position 1 of four moves
// positions 2 and 3 down to 1 and 2, so the list is filled again at the end.
void TimeDatePlaceDialog::OnDelete() {
  const int row = selectedItemOrTell(L"Please select one to delete.");
  if (row < 0) return;
  m_pDoc->beginUndoTransaction(kTransactionName, ElementId(), false);
  TimeDatePlaceMgr* mgr = managerOf(m_pDoc);
  const ElementId id = mgr->getTDPElementId(static_cast<int>(list()->GetItemData(row)));
  mgr->removeTDPElement(id);
  m_pDoc->regenerate();
  m_pDoc->endOrAbortUndoTransaction(EoaType::kEnd, kTransactionName);
  fillList();
}

// Needs no selection and asks no question. All removals share one transaction, so a single undo
// brings the entries back together.
void TimeDatePlaceDialog::OnDeleteAll() {
  m_pDoc->beginUndoTransaction(kTransactionName, ElementId(), false);
  TimeDatePlaceMgr* mgr = managerOf(m_pDoc);
  // The loop runs over its own set of ids, because removing entries changes the manager's record
  // during the loop.
  const qel::Set<ElementId> ids = mgr->getAllTDPElements();
  for (ElementId id : ids) mgr->removeTDPElement(id);
  if (CListBox* box = list()) box->ResetContent();
  m_pDoc->regenerate();
  m_pDoc->endOrAbortUndoTransaction(EoaType::kEnd, kTransactionName);
}
