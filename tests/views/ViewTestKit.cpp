// The stored classes of the views' test kit, shared by the views' tests and the shell's.

#include "views/ViewTestKit.h"

#include "tarnel/ADDTable.h"

IMPLEMENT_SERIAL(VTElem, Element)
ADDTable VTElem::describe() {
  return ADDTable(1).field<&VTElem::m_category>("m_category").field<&VTElem::m_gen>("m_gen");
}
int VTElem::s_generated = 0;

IMPLEMENT_SERIAL(VTType, Symbol)
ADDTable VTType::describe() { return ADDTable(1); }

IMPLEMENT_SERIAL(VTInstance, VTElem)
ADDTable VTInstance::describe() { return ADDTable(1).field<&VTInstance::m_master>("m_master"); }

IMPLEMENT_SERIAL(VTView, DBView)
ADDTable VTView::describe() { return ADDTable(1).field<&VTView::m_type>("m_type"); }
