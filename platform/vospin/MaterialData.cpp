/*
 * Lists the ten stored fields of a render style for reading and writing.
 */
#include "vospin/MaterialData.h"

#include "tarnel/ADDTable.h"

IMPLEMENT_VALUE_CLASS(MaterialData)

ADDTable MaterialData::describe() {
  // m_pRenderMaterial has no entry here, yet operator== compares it: two styles with equal stored
  // fields differ when their pointers do.
  return ADDTable(1)
      .field<&MaterialData::m_id>("m_id")
      .field<&MaterialData::m_name>("m_name")
      .field<&MaterialData::m_color>("m_color")
      .field<&MaterialData::m_transparency>("m_transparency")
      .field<&MaterialData::m_glow>("m_glow")
      .field<&MaterialData::m_smoothness>("m_smoothness")
      .field<&MaterialData::m_shininess>("m_shininess")
      .field<&MaterialData::m_textureName>("m_textureName")
      .field<&MaterialData::m_libraryLocation>("m_libraryLocation")
      .field<&MaterialData::m_libraryEntry>("m_libraryEntry");
}
