/// \file GridStyle.h
/// The grid kit's cell style: a set of optional attributes (value, control, choices, looks,
/// borders, alignments, user attributes) that a cell composes over its row, column and the
/// grid's standard style. An attribute a style does not hold is inherited.
#pragma once

#include "tarnel/AString.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>

/// A colour as 0x00BBGGRR, the layout of the system's colour values.
using GridColor = uint32_t;
constexpr GridColor gridRgb(int r, int g, int b) {
  return static_cast<GridColor>((r & 0xff) | ((g & 0xff) << 8) | ((b & 0xff) << 16));
}
constexpr int gridRed(GridColor c) { return static_cast<int>(c & 0xff); }
constexpr int gridGreen(GridColor c) { return static_cast<int>((c >> 8) & 0xff); }
constexpr int gridBlue(GridColor c) { return static_cast<int>((c >> 16) & 0xff); }

/// The system colours the grids name by index (the user's scheme; fixed here).
enum GridSysColor : int {
  GridSysWindow = 5,
  GridSysWindowText = 8,
  GridSysButtonFace = 15,
  GridSysGrayText = 17,
};
GridColor gridSysColor(int index);

/// A border line: none drawn (Null), solid or dotted, with a width in pixels and a colour.
struct GridPen {
  enum Style : int { Null = 0, Solid = 1, Dot = 2 };
  Style style = Solid;
  int width = 1;
  GridColor color = 0;
  friend bool operator==(const GridPen&, const GridPen&) = default;
};

/// An interior fill: solid in one colour.
struct GridBrush {
  GridColor color = 0;
  friend bool operator==(const GridBrush&, const GridBrush&) = default;
};

/// A user attribute that carries an object; styles copy it by clone and delete it with them.
class GridUserAttribute {
public:
  virtual ~GridUserAttribute();
  virtual std::unique_ptr<GridUserAttribute> clone() const = 0;
};

/// The sides of a cell's border, in the kit's order.
enum GridBorder : int {
  GridBorderLeft = 0,
  GridBorderRight = 1,
  GridBorderTop = 2,
  GridBorderBottom = 3
};

/// Horizontal alignments (the text-drawing flags' values) and vertical ones.
enum : unsigned long { GridAlignLeft = 0, GridAlignCenter = 1, GridAlignRight = 2 };
enum : unsigned long { GridAlignTop = 0, GridAlignVCenter = 4, GridAlignBottom = 8 };

/// The kit's built-in control ids.
enum : unsigned {
  GridIdEdit = 52512,
  GridIdStatic = 52513,
  GridIdCombo = 52517,
  GridIdSpin = 52519,
  GridIdPushButton = 52520,
  GridIdHeader = 52541,
};

class GridStyle {
public:
  GridStyle();
  GridStyle(const GridStyle& other);
  GridStyle& operator=(const GridStyle& other);
  GridStyle(GridStyle&&) noexcept;
  GridStyle& operator=(GridStyle&&) noexcept;
  ~GridStyle();

  /// How a style is written over another (`changeStyle`).
  enum Mode { Override, ApplyNew, Copy };

  bool hasValue() const { return m_value.has_value(); }
  const AString& getValue() const;
  GridStyle& setValue(const AString& value) {
    m_value = value;
    return *this;
  }
  GridStyle& removeValue() {
    m_value.reset();
    return *this;
  }

  bool hasControl() const { return m_control.has_value(); }
  unsigned getControl() const { return m_control.value_or(GridIdEdit); }
  GridStyle& setControl(unsigned id) {
    m_control = id;
    return *this;
  }

  bool hasChoiceList() const { return m_choiceList.has_value(); }
  const AString& getChoiceList() const;
  GridStyle& setChoiceList(const AString& list) {
    m_choiceList = list;
    return *this;
  }

  bool hasEnabled() const { return m_enabled.has_value(); }
  bool getEnabled() const { return m_enabled.value_or(true); }
  GridStyle& setEnabled(bool on) {
    m_enabled = on;
    return *this;
  }

  bool hasReadOnly() const { return m_readOnly.has_value(); }
  bool getReadOnly() const { return m_readOnly.value_or(false); }
  GridStyle& setReadOnly(bool on) {
    m_readOnly = on;
    return *this;
  }

  bool hasInterior() const { return m_interior.has_value(); }
  GridBrush getInterior() const {
    return m_interior.value_or(GridBrush{gridSysColor(GridSysWindow)});
  }
  GridStyle& setInterior(const GridBrush& brush) {
    m_interior = brush;
    return *this;
  }

  bool hasTextColor() const { return m_textColor.has_value(); }
  GridColor getTextColor() const { return m_textColor.value_or(gridSysColor(GridSysWindowText)); }
  GridStyle& setTextColor(GridColor color) {
    m_textColor = color;
    return *this;
  }

  bool hasHorizontalAlignment() const { return m_hAlign.has_value(); }
  unsigned long getHorizontalAlignment() const { return m_hAlign.value_or(GridAlignLeft); }
  GridStyle& setHorizontalAlignment(unsigned long a) {
    m_hAlign = a;
    return *this;
  }

  bool hasVerticalAlignment() const { return m_vAlign.has_value(); }
  unsigned long getVerticalAlignment() const { return m_vAlign.value_or(GridAlignTop); }
  GridStyle& setVerticalAlignment(unsigned long a) {
    m_vAlign = a;
    return *this;
  }

  bool hasBorder(GridBorder side) const { return m_borders[side].has_value(); }
  GridPen getBorder(GridBorder side) const {
    return m_borders[side].value_or(GridPen{GridPen::Null});
  }
  GridStyle& setBorder(GridBorder side, const GridPen& pen) {
    m_borders[side] = pen;
    return *this;
  }
  GridStyle& removeBorder(GridBorder side) {
    m_borders[side].reset();
    return *this;
  }

  /// User attributes by id: a text, an object, or both.
  bool hasUserAttribute(unsigned id) const { return m_user.count(id) != 0; }
  AString getUserAttribute(unsigned id) const;
  const GridUserAttribute* getUserAttributeObject(unsigned id) const;
  GridStyle& setUserAttribute(unsigned id, const AString& text);
  GridStyle& setUserAttributePtr(unsigned id, std::unique_ptr<GridUserAttribute> object);
  GridStyle& removeUserAttribute(unsigned id) {
    m_user.erase(id);
    return *this;
  }

  /// Writes `other` over this style: Override replaces each attribute `other` holds,
  /// ApplyNew adds only those this style lacks, Copy replaces the whole style.
  void changeStyle(const GridStyle& other, Mode mode);
  /// Fills what this style lacks from `base` (cell over row over column over standard).
  void inheritFrom(const GridStyle& base) { changeStyle(base, ApplyNew); }
  /// True when the style holds no attribute at all.
  bool isEmpty() const;

private:
  struct User {
    std::optional<AString> text;
    std::unique_ptr<GridUserAttribute> object;
  };
  static User copyUser(const User& u);

  std::optional<AString> m_value;
  std::optional<unsigned> m_control;
  std::optional<AString> m_choiceList;
  std::optional<bool> m_enabled;
  std::optional<bool> m_readOnly;
  std::optional<GridBrush> m_interior;
  std::optional<GridColor> m_textColor;
  std::optional<unsigned long> m_hAlign;
  std::optional<unsigned long> m_vAlign;
  std::array<std::optional<GridPen>, 4> m_borders;
  std::map<unsigned, User> m_user;
};
