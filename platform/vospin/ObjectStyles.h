/// \file ObjectStyles.h
/// The object styles of older documents: styles and their sub-styles by name, each with
/// the pen, colour, pattern and material that categories and their GStyles now hold.
#pragma once

#include "tarnel/AObject.h"
#include "tarnel/AString.h"
#include "tarnel/Arr.h"
#include "tarnel/Err.h"
#include "vospin/Category.h"
#include "vospin/ObjectStyleId.h"
#include "vospin/StyleIds.h"

#include <cstdint>

class IdentifierSource;

class ObjectStyle {
  DECLARE_VALUE_CLASS(ObjectStyle)
public:
  ObjectStyle() = default;
  /// An empty `subName` makes a top-level style.
  ObjectStyle(ObjectStyleId id, const AString& name, const AString& subName, int32_t penNumber,
              ColorId color, LineStyleId lineStyle, MaterialId material, CategoryType type,
              int32_t flags)
      : m_id(id), m_name(name), m_subName(subName), m_penNumber(penNumber), m_colorId(color),
        m_lineStyleId(lineStyle), m_materialId(material), m_categoryType(type), m_flags(flags) {}

  ObjectStyleId getId() const { return m_id; }
  void setId(ObjectStyleId id) { m_id = id; }
  const AString& getName() const { return m_name; }
  const AString& getSubName() const { return m_subName; }
  bool isSubStyle() const { return !m_subName.isEmpty(); }
  int32_t getPenNumber() const { return m_penNumber; }
  ColorId getColorId() const { return m_colorId; }
  LineStyleId getLineStyleId() const { return m_lineStyleId; }
  MaterialId getMaterialId() const { return m_materialId; }
  CategoryType getCategoryType() const { return m_categoryType; }
  int32_t getFlags() const { return m_flags; }

  friend bool operator==(const ObjectStyle&, const ObjectStyle&) = default;

private:
  ObjectStyleId m_id;
  AString m_name;
  AString m_subName;
  int32_t m_penNumber = 1;
  ColorId m_colorId;
  LineStyleId m_lineStyleId;
  MaterialId m_materialId;
  CategoryType m_categoryType = CT_Model;
  int32_t m_flags = 0;
};

class ObjectStyles : public AObject {
  DECLARE_SERIAL(ObjectStyles)
public:
  /// `ids` numbers styles added without an id; it is not stored.
  explicit ObjectStyles(IdentifierSource* ids = nullptr) : m_pIdSource(ids) {}

  /// Adds a copy of `style`, under a new id from the identifier source when its id is -1.
  /// Names are compared without regard to case. Results: ErrSuccess; ErrEmptyName (34)
  /// for an empty style name; ErrNotFound (11) for a sub-style whose style is not there;
  /// ErrNameInUse (35) when the (style, sub-style) pair is taken; ErrDuplicate (13) when
  /// the id is; ErrFailure (1) for a new id without an identifier source. `id` may be null.
  Err addStyle(const ObjectStyle& style, ObjectStyleId* id = nullptr);

  int size() const { return m_styles.size(); }
  /// The names of the top-level styles, in the order they were added.
  Arr<AString> getStyleNames() const;
  /// The sub-style names of style `name`, in the order they were added.
  Arr<AString> getSubStyleNames(const AString& name) const;
  /// The style of (`name`, `subName`); an empty `subName` names the style itself. Null
  /// when there is none.
  const ObjectStyle* getStyle(const AString& name, const AString& subName) const;

  /// Takes the other table's styles; the identifier source stays this one's.
  void assign(const ObjectStyles& other);

private:
  int indexOf(const AString& name, const AString& subName) const;

  Arr<ObjectStyle> m_styles;
  IdentifierSource* m_pIdSource = nullptr;
};
