// Cell styles of the grid kit: optional attributes with inheritance and deep copies of the
// user attributes that carry objects.

#include "grid-kit/GridStyle.h"

GridColor gridSysColor(int index) {
  switch (index) {
  case GridSysWindow: return gridRgb(255, 255, 255);
  case GridSysWindowText: return gridRgb(0, 0, 0);
  case GridSysButtonFace: return gridRgb(240, 240, 240);
  case GridSysGrayText: return gridRgb(109, 109, 109);
  default: return gridRgb(0, 0, 0);
  }
}

GridUserAttribute::~GridUserAttribute() = default;

namespace {
// One lasting empty string lets the getters return a reference even when the attribute is not
// held.
const AString& emptyText() {
  static const AString s_empty;
  return s_empty;
}
} // namespace

GridStyle::GridStyle() = default;
GridStyle::GridStyle(GridStyle&&) noexcept = default;
GridStyle& GridStyle::operator=(GridStyle&&) noexcept = default;
GridStyle::~GridStyle() = default;

GridStyle::GridStyle(const GridStyle& other)
    : m_value(other.m_value), m_control(other.m_control), m_choiceList(other.m_choiceList),
      m_enabled(other.m_enabled), m_readOnly(other.m_readOnly), m_interior(other.m_interior),
      m_textColor(other.m_textColor), m_hAlign(other.m_hAlign), m_vAlign(other.m_vAlign),
      m_borders(other.m_borders) {
  // User attributes hold their objects by unique pointer, so the map cannot be copied as a whole;
  // each entry is cloned instead.
  for (const auto& [id, user] : other.m_user) m_user.emplace(id, copyUser(user));
}

GridStyle& GridStyle::operator=(const GridStyle& other) {
  if (this != &other) {
    // The copy is complete before this style is touched, so a clone that throws leaves it
    // unchanged. Moving the copy in then selects the move assignment, not this operator again.
    GridStyle copy(other);
    *this = std::move(copy);
  }
  return *this;
}

GridStyle::User GridStyle::copyUser(const User& u) {
  User out;
  out.text = u.text;
  if (u.object) out.object = u.object->clone();
  return out;
}

const AString& GridStyle::getValue() const { return m_value ? *m_value : emptyText(); }
const AString& GridStyle::getChoiceList() const {
  return m_choiceList ? *m_choiceList : emptyText();
}

// An empty result can mean a missing id, an id that carries just an object, or a text that is
// itself empty; hasUserAttribute tells the first case apart.
AString GridStyle::getUserAttribute(unsigned id) const {
  auto it = m_user.find(id);
  return it != m_user.end() && it->second.text ? *it->second.text : AString();
}

const GridUserAttribute* GridStyle::getUserAttributeObject(unsigned id) const {
  auto it = m_user.find(id);
  return it != m_user.end() ? it->second.object.get() : nullptr;
}

GridStyle& GridStyle::setUserAttribute(unsigned id, const AString& text) {
  User& u = m_user[id];
  u.text = text;
  // Setting a text drops the object under the same id, and setUserAttributePtr drops the text in
  // turn.
  u.object.reset();
  return *this;
}

GridStyle& GridStyle::setUserAttributePtr(unsigned id, std::unique_ptr<GridUserAttribute> object) {
  User& u = m_user[id];
  u.text.reset();
  // A null object still leaves the id in the map, so hasUserAttribute answers true and isEmpty
  // false.
  u.object = std::move(object);
  return *this;
}

namespace {
template <class T> void apply(std::optional<T>& to, const std::optional<T>& from, bool override) {
  // An attribute missing in `from` never clears `to`. With `to` at 4 and `from` at 8, override
  // gives 8 and otherwise 4 stays; with `to` unset, both give 8.
  if (from && (override || !to)) to = from;
}
} // namespace

void GridStyle::changeStyle(const GridStyle& other, Mode mode) {
  // Copy is the one mode that can remove attributes: those `other` lacks are lost.
  if (mode == Copy) {
    *this = other;
    return;
  }
  bool over = mode == Override;
  apply(m_value, other.m_value, over);
  apply(m_control, other.m_control, over);
  apply(m_choiceList, other.m_choiceList, over);
  apply(m_enabled, other.m_enabled, over);
  apply(m_readOnly, other.m_readOnly, over);
  apply(m_interior, other.m_interior, over);
  apply(m_textColor, other.m_textColor, over);
  apply(m_hAlign, other.m_hAlign, over);
  apply(m_vAlign, other.m_vAlign, over);
  // Each side is decided alone, so a style holding just a left border leaves the other three as
  // they are.
  for (size_t i = 0; i < m_borders.size(); ++i) apply(m_borders[i], other.m_borders[i], over);
  // A user attribute is taken whole by id; its text and object are not merged separately.
  for (const auto& [id, user] : other.m_user)
    if (over || !m_user.count(id)) m_user[id] = copyUser(user);
}

// Holding a default still counts: a Null pen on one side or an empty value makes the style
// non-empty.
bool GridStyle::isEmpty() const {
  bool borders = false;
  for (const auto& b : m_borders) borders = borders || b.has_value();
  return !m_value && !m_control && !m_choiceList && !m_enabled && !m_readOnly && !m_interior &&
         !m_textColor && !m_hAlign && !m_vAlign && !borders && m_user.empty();
}
