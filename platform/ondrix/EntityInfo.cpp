/*
 * Stores a drawing entity as flat number lists, reads them back by index and checks a stored
 * record before it is used. Coordinates lie three to a point and face entries five to a face, so
 * the counts and accessors depend on whole groups. Pieces go in through addSub and come out in
 * stored order through extract, whose caller holds the cursor. The describe tables pair the fields
 * with their stored names, and the entity's table also names postRead, which throws on a record
 * that breaks the grouping.
 */
#include "ondrix/EntityInfo.h"

#include "tarnel/AArchive.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"

#include <climits>
#include <cmath>
#include <string>

IMPLEMENT_VALUE_CLASS(EntityPiece)

ADDTable EntityPiece::describe() {
  return ADDTable(1)
      .field<&EntityPiece::m_kind>("m_kind", 0, EntityInfo::kLastKind)
      .field<&EntityPiece::m_layer>("m_layer", 0, INT32_MAX)
      .field<&EntityPiece::m_ints>("m_ints")
      .field<&EntityPiece::m_reals>("m_reals")
      .field<&EntityPiece::m_coords>("m_coords");
}

IMPLEMENT_VALUE_CLASS(EntityInfo)

ADDTable EntityInfo::describe() {
  return ADDTable(1)
      .field<&EntityInfo::m_kind>("m_kind", 0, EntityInfo::kLastKind)
      .field<&EntityInfo::m_layer>("m_layer", 0, INT32_MAX)
      .field<&EntityInfo::m_ints>("m_ints")
      .field<&EntityInfo::m_reals>("m_reals")
      .field<&EntityInfo::m_coords>("m_coords")
      .field<&EntityInfo::m_trf>("m_trf")
      .field<&EntityInfo::m_faces>("m_faces")
      .field<&EntityInfo::m_text0>("m_text0")
      .field<&EntityInfo::m_text1>("m_text1")
      .field<&EntityInfo::m_subs>("m_subs")
      .postRead<&EntityInfo::postRead>();
}

int32_t EntityInfo::getInt(int i) const { return i >= 0 && i < getIntCount() ? m_ints[i] : 0; }

double EntityInfo::getReal(int i) const { return i >= 0 && i < getRealCount() ? m_reals[i] : 0.0; }

// Point i starts at coordinate 3 * i: point 2 is made of coordinates 6, 7 and 8.
Vec3 EntityInfo::getPoint(int i) const {
  if (i < 0 || i >= getPointCount()) return Vec3{};
  return Vec3{m_coords[3 * i], m_coords[3 * i + 1], m_coords[3 * i + 2]};
}

void EntityInfo::addPoint(const Vec3& p) {
  m_coords.push_back(p.x);
  m_coords.push_back(p.y);
  m_coords.push_back(p.z);
}

void EntityInfo::overwriteInt(int i, int32_t value) {
  DBG_ASSERT_MSG(i >= 0 && i < getIntCount(), "an entity's integer is overwritten past its end");
  m_ints[i] = value;
}

// Unlike getPoint, this does not test the index: i must be from 0 to getFaceCount() - 1.
std::array<int32_t, 5> EntityInfo::getFace(int i) const {
  std::array<int32_t, 5> face{};
  for (int k = 0; k < 5; ++k) face[k] = m_faces[5 * i + k];
  return face;
}

void EntityInfo::addFace(const std::array<int32_t, 5>& face) {
  m_faces.insert(m_faces.end(), face.begin(), face.end());
}

void EntityInfo::addSub(const EntityInfo& sub) {
  // The values follow the order of EntityPiece's fields; the reals and coordinates have the same
  // type, so swapping them would still compile.
  m_subs.push_back(EntityPiece{sub.m_kind, sub.m_layer, sub.m_ints, sub.m_reals, sub.m_coords});
}

// Start the cursor at 0. With two pieces, two calls return true and leave it at 2; the third
// returns false and changes neither argument. A successful call replaces `sub` entirely, so its
// earlier transform, faces and texts are gone.
bool EntityInfo::extract(int* cursor, EntityInfo* sub) const {
  if (*cursor < 0 || *cursor >= getSubCount()) return false;
  const EntityPiece& piece = m_subs[*cursor];
  *sub = EntityInfo(piece.m_kind, piece.m_layer);
  sub->m_ints = piece.m_ints;
  sub->m_reals = piece.m_reals;
  sub->m_coords = piece.m_coords;
  ++*cursor;
  return true;
}

void EntityInfo::postRead(uint32_t) {
  auto refuse = [](const std::string& why) { throw Archive::Exception("a drawing entity " + why); };
  // Both remainders are tested first because getPointCount and getFaceCount round down and would
  // hide a partial group.
  if (m_coords.size() % 3) refuse("with a point of fewer than three coordinates");
  if (m_faces.size() % 5) refuse("with an incomplete face");
  for (double v : m_reals)
    if (!std::isfinite(v)) refuse("with a value that is not a finite number");
  for (double v : m_coords)
    if (!std::isfinite(v)) refuse("with a coordinate that is not a finite number");
  const int vertices = getPointCount();
  for (int f = 0; f < getFaceCount(); ++f) {
    const std::array<int32_t, 5> face = getFace(f);
    // The count is checked before it bounds the loop below, since a face has just four index
    // slots.
    if (face[0] < 0 || face[0] > 4)
      refuse("with a face of " + std::to_string(face[0]) + " vertices");
    // With 3 vertices, {3, 1, -2, 3, 0} passes and {3, 1, 2, 4, 0} is refused. INT32_MIN is ruled
    // out before std::abs, which cannot represent its positive value. Slots past the count are not
    // looked at.
    for (int k = 1; k <= face[0]; ++k)
      if (face[k] == 0 || face[k] == INT32_MIN || std::abs(face[k]) > vertices)
        refuse("with a face that names a vertex it does not have");
  }
  for (const EntityPiece& piece : m_subs) {
    if (piece.m_coords.size() % 3) refuse("with a boundary point of fewer than three coordinates");
    for (double v : piece.m_reals)
      if (!std::isfinite(v)) refuse("with a value that is not a finite number");
    for (double v : piece.m_coords)
      if (!std::isfinite(v)) refuse("with a coordinate that is not a finite number");
  }
}
