// The sun position element. Its values are handed unchanged to the rendering library's sun.

#include "views/TimeDatePlaceElement.h"

#include "model/ADocument.h"
#include "model/AppInfo.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"
#include "views/TimeDatePlaceMgr.h"

IMPLEMENT_SERIAL(TimeDatePlaceElement, Element)

ADDTable TimeDatePlaceElement::describe() {
  return ADDTable(1)
      .field<&TimeDatePlaceElement::m_time>("m_time")
      .field<&TimeDatePlaceElement::m_date>("m_date")
      .field<&TimeDatePlaceElement::m_latitude>("m_latitude")
      .field<&TimeDatePlaceElement::m_longitude>("m_longitude")
      .field<&TimeDatePlaceElement::m_name>("m_name");
}

// Longitude and latitude are both doubles, so swapped arguments compile without complaint. Each
// value is set before the element joins the document, so anything addElement sets off sees it
// complete.
TimeDatePlaceElement::TimeDatePlaceElement(ADocument* doc, int time, int date, double longitude,
                                           double latitude, const AString& name)
    : StandaloneElement(ControlledDocAccess(doc)), m_time(time), m_date(date), m_latitude(latitude),
      m_longitude(longitude), m_name(name) {
  doc->addElement(this, ElementId());
  // The element does not list itself: the record picks up its id in its own onElementAddition,
  // which is why the record has to exist.
  DBG_ASSERT_MSG(getAppInfoAs<TimeDatePlaceMgr>(doc, AIT_TimeDatePlaceMgr),
                 "a sun position needs the document's sun position record");
}

TimeDatePlaceElement::~TimeDatePlaceElement() = default;

// The constructor has already added the element to the document, so the caller must not add it
// again.
TimeDatePlaceElement* createTimeDatePlaceElement(ADocument* doc, int time, int date,
                                                 double longitude, double latitude,
                                                 const AString& name) {
  return new TimeDatePlaceElement(doc, time, date, longitude, latitude, name);
}

// The string must not be null. The returned reference is to the caller's string, not to the
// element's field.
const AString& TimeDatePlaceElement::getName(AString* out) const {
  *out = m_name;
  return *out;
}

namespace {
// The comparison is exact, even for doubles: going from 45.0 to 45.0000001 counts as a change and
// is recorded.
template <class T> bool changes(const T& field, const T& value) { return !(field == value); }
} // namespace

void TimeDatePlaceElement::setTime(int time) {
  if (!changes(m_time, time)) return;
  // The pre-touch has to precede the assignment, or the undo record would hold the new value. The
  // other setters keep the same order.
  preTouchElement();
  m_time = time;
}

void TimeDatePlaceElement::setDate(int date) {
  if (!changes(m_date, date)) return;
  preTouchElement();
  m_date = date;
}

void TimeDatePlaceElement::setLatitude(double latitude) {
  if (!changes(m_latitude, latitude)) return;
  preTouchElement();
  m_latitude = latitude;
}

void TimeDatePlaceElement::setLongitude(double longitude) {
  if (!changes(m_longitude, longitude)) return;
  preTouchElement();
  m_longitude = longitude;
}

void TimeDatePlaceElement::setName(const AString& name) {
  if (!changes(m_name, name)) return;
  preTouchElement();
  m_name = name;
}

GRep* TimeDatePlaceElement::generateGRep(const DBView*, bool* visible, qel::Set<ElementId>*) {
  if (visible) *visible = false;
  return nullptr;
}

void TimeDatePlaceElement::move(const double* const, Arr<Atom>*) {}

Err TimeDatePlaceElement::finishOrGetParents(Arr<Atom>*) { return ErrSuccess; }

// The command number is not looked at: whichever command arrives, the element is registered for a
// user change, and the editor and result outputs stay as the caller set them.
bool TimeDatePlaceElement::onCommand(CanvasInterface* canvas, const Pick*, int, Editor**, Err*) {
  DBG_ASSERT_MSG(canvas, "a sun position's command without its canvas");
  getControlledDocAccess().registerElementForUserChange(id());
  return true;
}

// Each command gets the same answer, and the command's user interface object is left alone.
bool TimeDatePlaceElement::onUpdateCommand(CanvasInterface*, bool, const Pick*, int, ActionUI*) {
  return true;
}
