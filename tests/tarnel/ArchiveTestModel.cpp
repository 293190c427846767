/*
 * Supplies the field tables through which the test model is stored and read back. Each describe()
 * starts an ADDTable with a version number and chains the members under their stored names, and
 * derived shapes list only the members they add. The postRead steps run after a read and record
 * what they saw in members that the tables leave out, so tests can inspect them.
 */
#include "tarnel/ArchiveTestModel.h"

IMPLEMENT_VALUE_CLASS(TestPoint)
ADDTable TestPoint::describe() {
  return ADDTable(1).field<&TestPoint::x>("x").field<&TestPoint::y>("y");
}

IMPLEMENT_SERIAL(TestShape, AObject)
ADDTable TestShape::describe() {
  return ADDTable(1)
      .field<&TestShape::m_id>("m_id")
      .field<&TestShape::m_name>("m_name")
      .field<&TestShape::m_origin>("m_origin")
      .field<&TestShape::m_tags>("m_tags")
      .field<&TestShape::m_doc>("m_doc");
}

IMPLEMENT_SERIAL(TestCircle, TestShape)
ADDTable TestCircle::describe() {
  return ADDTable(3)
      .field<&TestCircle::m_radius>("m_radius")
      .field<&TestCircle::m_filled>("m_filled");
}

IMPLEMENT_SERIAL(TestGroup, TestShape)
ADDTable TestGroup::describe() {
  return ADDTable(2)
      .field<&TestGroup::m_primary>("m_primary")
      .field<&TestGroup::m_children>("m_children")
      .field<&TestGroup::m_extra>("m_extra")
      .field<&TestGroup::m_members>("m_members");
}

IMPLEMENT_SERIAL(TestDoc, AObject)
ADDTable TestDoc::describe() {
  return ADDTable(7)
      .field<&TestDoc::m_root>("m_root")
      .field<&TestDoc::m_counter>("m_counter")
      .postRead<&TestDoc::postRead>();
}
// A missing root or primary shape gives false instead of a null dereference.
void TestDoc::postRead(uint32_t version) {
  m_postReadVersion = version;
  ++m_postReadCalls;
  // The root's step runs last: everything below it is read and bound.
  m_rootWasReadBeforePostRead = m_root && m_root->m_primary && m_root->m_primary->m_doc == this;
}

IMPLEMENT_SERIAL(TestVersionedOld, AObject)
ADDTable TestVersionedOld::describe() {
  return ADDTable(1)
      .field<&TestVersionedOld::m_oldName>("m_oldName")
      .field<&TestVersionedOld::m_count>("m_count")
      .field<&TestVersionedOld::m_dropped>("m_dropped");
}

IMPLEMENT_SERIAL(TestVersioned, AObject)
ADDTable TestVersioned::describe() {
  // Version 2 reads what TestVersionedOld lays out as version 1: m_count carries over under its
  // own name, while the two old names go to functions that receive the old value in its old type.
  return ADDTable(2)
      .field<&TestVersioned::m_name>("m_name")
      .field<&TestVersioned::m_count>("m_count")
      .field<&TestVersioned::m_added>("m_added")
      .oldField<&TestVersioned::convertOldName>("m_oldName")
      .oldField<&TestVersioned::dropOldValue>("m_dropped")
      .postRead<&TestVersioned::postRead>();
}
// An old value of "bolt" ends up in m_name as "upgraded bolt".
void TestVersioned::convertOldName(AString& old) { m_name = AString(L"upgraded ") + old; }
void TestVersioned::dropOldValue(double&) {}
void TestVersioned::postRead(uint32_t version) { m_storedVersion = version; }

IMPLEMENT_SERIAL(TestNotCreatable, AObject)
ADDTable TestNotCreatable::describe() {
  return ADDTable(1).field<&TestNotCreatable::m_value>("m_value");
}
