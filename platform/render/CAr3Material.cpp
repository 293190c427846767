/*
 * Remembers a library location and entry name without opening them; a refused load keeps the
 * previous pair.
 */
#include "render/CAr3Material.h"

CAr3Material::CAr3Material(CAr3Doc* doc) : m_pDoc(doc) {}

bool CAr3Material::LoadFromLibrary(const wchar_t* location, const wchar_t* entry) {
  if (!location || !entry || !*location || !*entry) return false;
  m_location = location;
  m_entry = entry;
  return true;
}
