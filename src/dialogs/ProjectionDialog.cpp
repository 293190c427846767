// The Projection dialog. It keeps nothing of its own but the run's increment: every press
// changes the camera at once and the opener's transaction takes it back on Cancel.

#include "dialogs/ProjectionDialog.h"

#include "dialogs/DialogTemplate.h"
#include "dialogs/StdMessage.h"
#include "frame/Controls.h"
#include "model/ADocument.h"
#include "params/Conversions.h"
#include "tarnel/Debug.h"
#include "tarnel/VecMath.h"
#include "views/DBView.h"
#include "views/Viewer.h"
#include "vospin/ViewDisplayMgr.h"

namespace {
// Moves a viewer's camera, or switches its projection, while the dialog stays open. A direction
// button first pulls the typed increment into this variable through DoDataExchange and then calls
// dolly, while the perspective box calls toggleProjection. Both change the viewer first, then
// regenerate the document and update its views. The variable belongs to the file and not to a
// dialog, so the next dialog starts with the last accepted increment.
double s_increment = 10.0;
// The render type for which the perspective box is disabled.
constexpr int kWireframe = 1;

const bool s_template = [] {
  using K = DialogControlTemplate;
  using D = ProjectionDialog;
  registerDialogTemplate(DialogTemplate{D::kTemplateId,
                                        {{0, K::GroupBox, L"Projection Method"},
                                         {D::kPerspective, K::CheckBox, L"&Perspective", WS_GROUP},
                                         {0, K::GroupBox, L"Dolly"},
                                         {D::kUp, K::Button, L"&Up", WS_GROUP},
                                         {D::kDown, K::Button, L"&Down"},
                                         {D::kForward, K::Button, L"&Forward"},
                                         {D::kBack, K::Button, L"&Back"},
                                         {D::kLeft, K::Button, L"&Left"},
                                         {D::kRight, K::Button, L"&Right"},
                                         {D::kIncrementLabel, K::Static, L"Increment :"},
                                         {D::kIncrement, K::Edit, L""},
                                         {IDOK, K::Button, L"OK", WS_GROUP},
                                         {IDCANCEL, K::Button, L"Cancel"}},
                                        L"Projection"});
  return true;
}();
} // namespace

double ProjectionDialog::getIncrement() { return s_increment; }
// The value is taken unchecked: a negative one reverses the direction buttons, and 0 makes them
// move nothing.
void ProjectionDialog::setIncrement(double increment) { s_increment = increment; }

ProjectionDialog::ProjectionDialog(ADocument* doc, Viewer* viewer, CWnd* parent)
    : ADialog(kTemplateId, parent), m_pDoc(doc), m_pViewer(viewer) {
  // The other methods use both pointers without testing them, so a missing one has to be caught
  // here.
  if (!doc) dbgCrash(__LINE__, __FILE__, "the projection dialog has its document");
  if (!viewer) dbgCrash(__LINE__, __FILE__, "the projection dialog has its camera");
  // Only the updating of the box is registered here; a press on it is handled by the switch in
  // onCommand(int).
  onCommand(kPerspective, {}, [this](CCmdUI& ui) {
    const DBView* view = m_pViewer->getDBView();
    const ViewDisplayMgr* display = view ? view->getViewDisplayMgr() : nullptr;
    // A viewer without a view or display manager leaves the box enabled.
    ui.Enable(!display || display->getViewDisplayRenderType() != kWireframe);
    ui.SetCheck(m_pViewer->getProjectionMethodType() == PMT_Perspective ? 1 : 0);
    if (auto* box = dynamic_cast<CButton*>(getControl(kPerspective)))
      box->SetCheck(m_pViewer->getProjectionMethodType() == PMT_Perspective ? 1 : 0);
  });
}

bool ProjectionDialog::OnInitDialog() {
  const bool result = ADialog::OnInitDialog();
  // Runs the update handler from the constructor, so that the box shows the viewer's projection
  // from the start.
  updateDialogControls();
  return result;
}

void ProjectionDialog::DoDataExchange(CDataExchange* dx) {
  CWnd* edit = dx->PrepareCtrl(kIncrement);
  if (!edit) return;
  const DisplayUnitsType type = m_pDoc->getDisplayUnitsType();
  const int accuracy = m_pDoc->getDisplayAccuracy();
  // Filling the box formats the stored increment in the document's display units and accuracy, the
  // same two values used to parse it below.
  if (!dx->m_bSaveAndValidate) {
    AString text;
    formatLength(type, accuracy, s_increment, &text, false, false, false, false);
    edit->SetWindowText(text);
    return;
  }
  double value = s_increment;
  int messageId = 0;
  // On refusal messageId names the message to show, and Fail ends the exchange before the
  // assignment below, so the last good increment stays.
  if (!isLength(type, accuracy, edit->GetWindowText(), &value, &messageId, true, nullptr, false,
                true, true)) {
    stdMessageBox(static_cast<unsigned>(messageId));
    dx->Fail();
  }
  s_increment = value;
}

void ProjectionDialog::onCommand(int id) {
  switch (id) {
  case kUp:
  case kDown:
  case kForward:
  case kBack:
  case kLeft:
  case kRight:
    // The increment typed becomes current first; refused, the stored one moves the camera.
    UpdateData(true);
    dolly(id);
    return;
  case kPerspective: toggleProjection(); return;
  default: ADialog::onCommand(id);
  }
}

void ProjectionDialog::dolly(int button) {
  Vec3 up, forward;
  m_pViewer->getUpDir(&up.x);
  m_pViewer->getForwardDir(&forward.x);
  // With unit directions the camera moves by exactly the increment, whatever lengths the viewer
  // returns.
  vecUnit(up, up);
  vecUnit(forward, forward);
  // Forward cross up points right: forward (0,1,0) and up (0,0,1) give (1,0,0). Swapping the
  // operands would exchange Left and Right.
  const Vec3 side = vecCross(forward, up);
  Vec3 move;
  switch (button) {
  case kUp: move = up; break;
  case kDown: move = vecScale(up, -1.0); break;
  case kForward: move = forward; break;
  case kBack: move = vecScale(forward, -1.0); break;
  case kLeft: move = vecScale(side, -1.0); break;
  // Only kRight arrives here, since onCommand passes on just the six direction ids.
  default: move = side; break;
  }
  // With up (0,0,1) and an increment of 10, Down gives (0,0,-10).
  move = vecScale(move, s_increment);
  // The viewer gets a pointer to the first component, which relies on x, y and z lying next to
  // each other in Vec3.
  m_pViewer->dolly(&move.x);
  m_pDoc->regenerate();
  m_pDoc->updateAllViews(nullptr, 0, nullptr);
}

void ProjectionDialog::toggleProjection() {
  // Any type other than perspective switches to perspective.
  m_pViewer->setProjectionMethodType(
      m_pViewer->getProjectionMethodType() == PMT_Perspective ? PMT_Parallel : PMT_Perspective);
  m_pDoc->regenerate();
  m_pDoc->updateAllViews(nullptr, 0, nullptr);
  // The check mark follows the viewer and not the click, so it has to be refreshed after the
  // change.
  updateDialogControls();
}
