/// \file CAr3Material.h
/// A material of the rendering library, loaded from an entry of a material library: the
/// library's location (a folder or file) and the entry's name within it.
#pragma once

#include "render/CAr3Base.h"
#include "vospin/RenderMaterial.h"

#include <string>

class CAr3Doc;

class CAr3Material : public CAr3Base, public RenderMaterial {
public:
  explicit CAr3Material(CAr3Doc* doc);

  /// Loads the entry of the library at `location`; false, loading nothing, for an empty
  /// location or entry.
  virtual bool LoadFromLibrary(const wchar_t* location, const wchar_t* entry);
  const std::wstring& GetLocation() const { return m_location; }
  const std::wstring& GetEntry() const { return m_entry; }
  bool IsLoaded() const { return !m_entry.empty(); }

private:
  [[maybe_unused]] CAr3Doc* m_pDoc; // the document the material belongs to
  std::wstring m_location;
  std::wstring m_entry;
};
