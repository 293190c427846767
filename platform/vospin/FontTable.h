/// \file FontTable.h
/// A document's fonts as texts use them: a font name with the colour and size it is drawn
/// in, each under a font id that never changes once given.
#pragma once

#include "tarnel/AObject.h"
#include "tarnel/AString.h"

#include <cstdint>
#include <vector>

class FontData {
  DECLARE_VALUE_CLASS(FontData)
public:
  FontData() = default;
  FontData(const AString& name, int32_t colorId, double size)
      : m_name(name), m_colorId(colorId), m_size(size) {}

  AString m_name;
  int32_t m_colorId = -1;
  double m_size = 0.0;
};

class FontTable {
  DECLARE_VALUE_CLASS(FontTable)
public:
  /// The id of the font with that name (compared without regard to case), colour and size
  /// (equal within a millionth of it), or -1.
  int32_t getFontIdForFontData(const AString& name, int32_t colorId, double size) const;
  /// The same, adding the font when the table lacks it.
  int32_t getOrCreateFontIdForFontData(const AString& name, int32_t colorId, double size);
  /// The font of an id; false for an id the table does not hold.
  bool getFontData(int32_t id, FontData* data) const;
  int getFontCount() const { return static_cast<int>(m_fonts.size()); }

private:
  void postRead(uint32_t version);

  std::vector<FontData> m_fonts; // the id is the index
};
