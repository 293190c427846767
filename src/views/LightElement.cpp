// The light element: its light source, name and switch, its graphics, its parameters (the
// switch and the three coordinates of its position) and its "Light On" command.

#include "views/LightElement.h"

#include "model/ADocument.h"
#include "model/AppInfo.h"
#include "params/ParamId.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"
#include "views/ActionUI.h"
#include "vospin/GCurve.h"
#include "vospin/GRep.h"

IMPLEMENT_SERIAL(LightElement, Element)

ADDTable LightElement::describe() {
  return ADDTable(2)
      .field<&LightElement::m_lightData>("m_lightData")
      .field<&LightElement::m_name>("m_name")
      .field<&LightElement::m_on>("m_on");
}

LightElement::LightElement(ADocument* doc, const double* position)
    : StandaloneElement(ControlledDocAccess(doc)) {
  setPosition(position);
  setName(AString("???"));
  setOn(true);
  doc->addElement(this, ElementId());
  // The name needs the element's id, so it is set only after addElement; until then the light
  // carries the placeholder. A light with id 512 is named "Light : 512".
  setName(AString::format(L"Light : %d", id().asInt()));
  // The next regeneration finishes the new light, which gives it its graphics.
  markAtomTouched(atom(id()));
}

LightElement::~LightElement() = default;

LightElement* createLightElement(ADocument* doc, const double* position) {
  return new LightElement(doc, position);
}

Atom LightElement::atom(ElementId elemId) { return Atom(AtomType::AtomicElement, elemId, -1); }

void LightElement::setPosition(const double* position) {
  // Each setter calls preTouchElement before it writes, while the old value is still in place;
  // keep that order in a new setter.
  preTouchElement();
  m_lightData.setPosition(position);
}

void LightElement::setDirection(const double* direction) {
  preTouchElement();
  m_lightData.setDirection(direction);
}

LightData& LightElement::getLightDataForWrite() {
  // The pre-touch happens once, when the reference is handed out; later writes through a kept
  // reference do not repeat it.
  preTouchElement();
  return m_lightData;
}

void LightElement::setOn(bool on) {
  preTouchElement();
  m_on = on;
}

void LightElement::setName(const AString& name) {
  preTouchElement();
  m_name = name;
}

// `out` must not be null: the name is copied into it, and the returned reference is to the
// caller's string, not to the member.
const AString& LightElement::getName(AString* out) const {
  *out = m_name;
  return *out;
}

// --- graphics ----------------------------------------------------------------------------------

GRep* LightElement::generateLightGRep() const {
  // For a light at (5, 2, 0) the first line runs from (5, 2, 1) to (5, 2, -1). Each call builds a
  // new GRep, which the light does not keep itself; it passes to the caller.
  double p[3];
  getPosition(p);
  const Vec3 at{p[0], p[1], p[2]};
  auto* rep = new GRep;
  rep->setObjectType(GElement::kModelObjectType);
  rep->setElementId(id());
  const Vec3 z{0, 0, 1}, x{1, 0, 0}, y{0, 1, 0};
  rep->addNode(Owner<GNode>(new GLine(vecAdd(at, z), vecSub(at, z))));
  rep->addNode(Owner<GNode>(new GLine(vecAdd(at, x), vecSub(at, x))));
  rep->addNode(Owner<GNode>(new GLine(vecSub(at, y), vecAdd(at, y))));
  return rep;
}

// The view is ignored, so the light looks the same in each one and reports itself visible; the id
// set is left as it is.
GRep* LightElement::generateGRep(const DBView*, bool* visible, qel::Set<ElementId>*) {
  if (visible) *visible = true;
  return generateLightGRep();
}

Err LightElement::finishOrGetParents(Arr<Atom>* parents) {
  // With a list the call only asks for parents, and the light adds none; the graphics are built
  // only when `parents` is null.
  if (!parents) addGRep(generateLightGRep());
  return ErrSuccess;
}

void LightElement::move(const double* const vector, Arr<Atom>* atoms) {
  // With a list the call only reports which atom a move would touch: nothing moves and `vector` is
  // not read. Without one the position is shifted and the atom marked, so that the next
  // regeneration rebuilds the lines at the new place.
  if (atoms) {
    atoms->append(atom(id()));
    return;
  }
  double p[3];
  getPosition(p);
  for (int i = 0; i < 3; ++i) p[i] += vector[i];
  setPosition(p);
  markAtomTouched(atom(id()));
}

// --- parameters --------------------------------------------------------------------------------

Err LightElement::listParams(Arr<ElementId>* ids) {
  // The base class lists its parameters first; if that fails, its error is returned and none of
  // the light's own are added.
  Err err = Element::listParams(ids);
  if (err != ErrSuccess) return err;
  for (int p : {builtInParam::kLightOn, builtInParam::kLightX, builtInParam::kLightY,
                builtInParam::kLightZ})
    ids->append(ElementId(p));
  return ErrSuccess;
}

namespace {
/// The coordinate a position parameter names, or -1.
int coordinateOf(ElementId paramId) {
  // The ids count downwards from kLightX, so the difference is the index into a position array:
  // kLightX gives 0, an id one below it gives 1 (y) and two below gives 2 (z). The ids must stay
  // consecutive and in this order for that to hold.
  int p = paramId.asInt();
  return p <= builtInParam::kLightX && p >= builtInParam::kLightZ ? builtInParam::kLightX - p : -1;
}
} // namespace

Err LightElement::getParamDouble(ElementId paramId, double* value) {
  int k = coordinateOf(paramId);
  if (k < 0) return Element::getParamDouble(paramId, value);
  double p[3];
  getPosition(p);
  *value = p[k];
  return ErrSuccess;
}

Err LightElement::setParamDouble(ElementId paramId, double value) {
  int k = coordinateOf(paramId);
  if (k < 0) return Element::setParamDouble(paramId, value);
  // Reads the whole position and replaces one coordinate, so the other two survive: setting y to 7
  // on a light at (5, 2, 0) stores (5, 7, 0). Going through setPosition brings the pre-touch with
  // it.
  double p[3];
  getPosition(p);
  p[k] = value;
  setPosition(p);
  markAtomTouched(atom(id()));
  return ErrSuccess;
}

// The switch reads and writes the light's own on flag.
Err LightElement::getParamInt(ElementId paramId, int* value) {
  if (paramId.asInt() != builtInParam::kLightOn) return Element::getParamInt(paramId, value);
  *value = m_on ? 1 : 0;
  return ErrSuccess;
}

Err LightElement::setParamInt(ElementId paramId, int value) {
  if (paramId.asInt() != builtInParam::kLightOn) return Element::setParamInt(paramId, value);
  // Any non-zero value means on. An unchanged switch is not pre-touched or written, but the atom
  // is marked in either case.
  if ((value != 0) != m_on) setOn(value != 0);
  markAtomTouched(atom(id()));
  return ErrSuccess;
}

// --- the "Light On" command ------------------------------------------------------------------

bool LightElement::onCommand(CanvasInterface* canvas, const Pick*, int command, Editor**,
                             Err* result) {
  DBG_ASSERT_MSG(canvas, "a light's command without its canvas");
  // A light's menu is offered by a window of its own document, which the light reaches
  // through its document's light record.
  const AppInfo* record = getControlledDocAccess().getAppInfo(AIT_LightMgr);
  ADocument* doc = record ? record->getADoc() : nullptr;
  DBG_ASSERT_MSG(doc, "a light's command without its document");
  getControlledDocAccess().registerElementForUserChange(id());
  if (command != lightParams::kToggleCommand) return false;
  setOn(!m_on);
  markAtomTouched(atom(id()));
  // Runs after the flag is flipped and the atom marked, so that the regeneration picks the change
  // up, and before the views are updated, so that they show its outcome. An error goes out through
  // `result`; the views are still updated and the command still counts as handled.
  Err err = doc->regenerate();
  if (result) *result = err;
  doc->updateAllViews(nullptr, 0, nullptr);
  return true;
}

bool LightElement::onUpdateCommand(CanvasInterface*, bool, const Pick*, int command, ActionUI* ui) {
  if (command != lightParams::kToggleCommand) return false;
  // Hands over the same flag that onCommand flips, so the menu entry follows the switch.
  setActionUIState(ui, true, m_on);
  return true;
}
