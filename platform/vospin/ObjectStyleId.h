/// \file ObjectStyleId.h
/// The keys of the object styles that older documents gave their elements before there
/// were categories, and their conversion to category ids and back.
#pragma once

#include "tarnel/AObject.h"
#include "tarnel/ElementId.h"

#include <compare>
#include <cstdint>

/// -1 is no style; negative ids are the styles of built-in categories, ids of 0 or more
/// user styles (taken from the document's id counter, like element ids).
class ObjectStyleId {
  DECLARE_VALUE_CLASS(ObjectStyleId)
public:
  constexpr ObjectStyleId() = default;
  constexpr explicit ObjectStyleId(int32_t id) : m_id(id) {}

  constexpr int32_t asInt() const { return m_id; }
  constexpr bool isValid() const { return m_id != -1; }
  constexpr bool isBuiltIn() const { return m_id < -1; }

  friend constexpr bool operator==(ObjectStyleId a, ObjectStyleId b) = default;
  friend constexpr auto operator<=>(ObjectStyleId a, ObjectStyleId b) = default;

private:
  int32_t m_id = -1;
};

/// Built-in object styles were numbered as the built-in categories less the offset that
/// puts every built-in category below -2000000: style -11 is category -2000011 ("Walls"),
/// and the old keys -2, -3 and -4 become the pseudo keys -2000002, -2000003 and -2000004.
inline constexpr int32_t kBuiltInObjectStyleOffset = 2000000;

/// The category of an old object style: -1 for -1; a user style keeps its number, which
/// becomes the id of the user category element; a built-in style k becomes k - 2000000.
/// A built-in number too small to move (below INT32_MIN + 2000000) gives -1.
ElementId categoryIdFromObjectStyleId(ObjectStyleId id);
/// The inverse: -1 for -1; a user category (0 or more) keeps its id; a category below
/// -2000001 gives id + 2000000. Ids in between (-2000001 to -2) have no object style: -1.
ObjectStyleId objectStyleIdFromCategoryId(ElementId id);
