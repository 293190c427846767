/// \file MaterialData.h
/// A render style of a document's material table: the colour and surface values shaded and
/// rendered views use, and where its rendering-library material comes from.
#pragma once

#include "tarnel/AObject.h"
#include "tarnel/AString.h"
#include "vospin/StyleIds.h"

#include <cstdint>

/// A material of the rendering library. The rendering library keeps it; render styles only
/// point at it.
class RenderMaterial;

class MaterialData {
  DECLARE_VALUE_CLASS(MaterialData)
public:
  MaterialData() = default;
  MaterialData(const AString& name, ColorId color, float transparency, bool glow, float smoothness,
               int32_t shininess, const AString& textureName, const AString& libraryLocation,
               const AString& libraryEntry, const RenderMaterial* renderMaterial)
      : m_name(name), m_color(color), m_transparency(transparency), m_glow(glow),
        m_smoothness(smoothness), m_shininess(shininess), m_textureName(textureName),
        m_libraryLocation(libraryLocation), m_libraryEntry(libraryEntry),
        m_pRenderMaterial(renderMaterial) {}

  /// The id the style is held under in its table; -1 for one not (yet) in a table.
  MaterialId getId() const { return m_id; }
  void setId(MaterialId id) { m_id = id; }
  const AString& getName() const { return m_name; }
  void setName(const AString& name) { m_name = name; }
  ColorId getColor() const { return m_color; }
  void setColor(ColorId color) { m_color = color; }
  /// 0 opaque to 1 clear.
  float getTransparency() const { return m_transparency; }
  void setTransparency(float value) { m_transparency = value; }
  bool getGlow() const { return m_glow; }
  void setGlow(bool glow) { m_glow = glow; }
  /// 0 to 1.
  float getSmoothness() const { return m_smoothness; }
  void setSmoothness(float value) { m_smoothness = value; }
  /// 0 to 128.
  int32_t getShininess() const { return m_shininess; }
  void setShininess(int32_t value) { m_shininess = value; }
  const AString& getTextureName() const { return m_textureName; }
  void setTextureName(const AString& name) { m_textureName = name; }
  const AString& getLibraryLocation() const { return m_libraryLocation; }
  const AString& getLibraryEntry() const { return m_libraryEntry; }
  void setLibraryMaterial(const AString& location, const AString& entry) {
    m_libraryLocation = location;
    m_libraryEntry = entry;
  }
  /// The loaded rendering-library material, or null. It is not stored: after reading, the
  /// rendering layer loads it again from the library location and entry.
  const RenderMaterial* getRenderMaterial() const { return m_pRenderMaterial; }
  void setRenderMaterial(const RenderMaterial* material) { m_pRenderMaterial = material; }

  friend bool operator==(const MaterialData&, const MaterialData&) = default;

private:
  MaterialId m_id;
  AString m_name;
  ColorId m_color;
  float m_transparency = 0.0f;
  bool m_glow = false;
  float m_smoothness = 0.5f;
  int32_t m_shininess = 64;
  AString m_textureName;
  AString m_libraryLocation;
  AString m_libraryEntry;
  const RenderMaterial* m_pRenderMaterial = nullptr;
};
