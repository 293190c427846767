#include "model/ExtrusionHelper.h"

#include "model/Element.h"
#include "tarnel/ADDTable.h"

IMPLEMENT_SERIAL(ExtrusionHelper, AObject)

ADDTable ExtrusionHelper::describe() {
  return ADDTable(1)
      .field<&ExtrusionHelper::m_pElement>("m_pElement")
      .field<&ExtrusionHelper::m_sketchId>("m_sketchId")
      .field<&ExtrusionHelper::m_complete>("m_complete");
}

ExtrusionHelper::ExtrusionHelper(Element* element, bool) : m_pElement(element) {}

ExtrusionHelper::~ExtrusionHelper() = default;
