// The basic warning: its stored form, its sameness, and its posting as a plain warning
// that the user may ignore.

#include "model/BasicWarning.h"

#include "model/ControlledDocAccess.h"
#include "model/FailureCallback.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"

// Written out rather than through IMPLEMENT_SERIAL: the constructor for reading is not
// public, and the class creates its objects through its own function.
const ARuntimeClass& BasicWarning::classInfo() {
  static const ARuntimeClass c("BasicWarning", sizeof(BasicWarning), ARuntimeClass::Shape::Object,
                               &BasicWarning::createForReading, &PostedWarning::classInfo,
                               &BasicWarning::describe);
  return c;
}
ZOLMO_REGISTER_CLASS(BasicWarning)

ADDTable BasicWarning::describe() {
  return ADDTable(1).field<&BasicWarning::m_id>("m_id").field<&BasicWarning::m_type>("m_type");
}

AObject* BasicWarning::createForReading() { return new BasicWarning(); }

BasicWarning::~BasicWarning() = default;

unsigned BasicWarning::messageIdOf(BasicWarningType type) {
  switch (type) {
  case RoofAboveMaxHeight: return 33333;
  case StairsStepsIncomplete: return 38536;
  case WallUpToMissingRoof: return 38774;
  case WallFromMissingRoof: return 38775;
  }
  return 0;
}

bool BasicWarning::shouldDelete(const qel::Closure1<ElementId, bool>& isGone) const {
  return isGone(m_id);
}

bool BasicWarning::isSame(const PostedWarning* other) const {
  if (!other || !other->IsKindOf(&BasicWarning::classInfo())) return false;
  const auto* theirs = static_cast<const BasicWarning*>(other);
  return theirs->m_id == m_id && theirs->m_type == m_type;
}

PostedWarning* BasicWarning::copy() const { return new BasicWarning(m_id, m_type); }

Err BasicWarning::postWarning(const ControlledDocAccess& access) {
  unsigned messageId = messageIdOf(m_type);
  if (messageId == 0) {
    dbgWarn(__LINE__, __FILE__, "Cannot handle basic warning type.");
    return ErrSuccess;
  }
  auto* ignore = new WarningCB(copy(), FCT_BasicWarning);
  return access.postError(true, true, messageId, qel::Set<ElementId>{m_id}, 0, nullptr, ignore, 0);
}
