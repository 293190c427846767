/// \file EntityInfo.h
/// One drawing entity as an imported symbol keeps it until its geometry and graphics are
/// made: a kind, a layer index and the kind's integers, reals, points, transform, faces and
/// two texts. Hatches and solids carry their boundary pieces as sub-entities.
#pragma once

#include "tarnel/AObject.h"
#include "tarnel/AString.h"
#include "tarnel/Trf.h"
#include "tarnel/VecMath.h"

#include <array>
#include <cstdint>
#include <vector>

/// A boundary piece of a hatch or solid as stored: a kind, a layer and the numbers and points
/// of its kind (pieces have no pieces of their own).
class EntityPiece {
  DECLARE_VALUE_CLASS(EntityPiece)
public:
  int32_t m_kind = 0;
  int32_t m_layer = 0;
  std::vector<int32_t> m_ints;
  std::vector<double> m_reals;
  std::vector<double> m_coords;

  friend bool operator==(const EntityPiece&, const EntityPiece&) = default;
};

class EntityInfo {
  DECLARE_VALUE_CLASS(EntityInfo)
public:
  /// The kinds an import hands over.
  enum Kind : int32_t {
    kLine = 0,
    kPolyline = 1,
    kArc = 2,
    kText = 3,
    kBlockInsert = 4,
    kPoint = 6,
    kHatch = 7,
    kBlockBegin = 8,
    kBlockEnd = 9,
    kSolid = 10,
    kPolyfaceMesh = 12,
    kExtrudedArc = 13,
    kLoopEnd = 14,
    kJoinMark = 15,
  };
  static constexpr int32_t kLastKind = kJoinMark;

  EntityInfo() = default;
  explicit EntityInfo(int32_t kind, int32_t layer = 0) : m_kind(kind), m_layer(layer) {}

  int32_t getKind() const { return m_kind; }
  int32_t getLayer() const { return m_layer; }
  void setLayer(int32_t layer) { m_layer = layer; }

  /// Integer, real and point i; 0 (or the origin) past the end.
  int32_t getInt(int i) const;
  double getReal(int i) const;
  Vec3 getPoint(int i) const;
  int getIntCount() const { return static_cast<int>(m_ints.size()); }
  int getRealCount() const { return static_cast<int>(m_reals.size()); }
  int getPointCount() const { return static_cast<int>(m_coords.size() / 3); }
  void addInt(int32_t v) { m_ints.push_back(v); }
  void addReal(double v) { m_reals.push_back(v); }
  void addPoint(const Vec3& p);
  /// Replaces integer i (which must exist).
  void overwriteInt(int i, int32_t value);

  const Trf& getTrf() const { return m_trf; }
  void setTrf(const Trf& trf) { m_trf = trf; }

  /// Polyface faces: a vertex count and four signed one-based vertex indices (negative: the
  /// edge from that vertex is hidden; 0 past the count).
  int getFaceCount() const { return static_cast<int>(m_faces.size() / 5); }
  std::array<int32_t, 5> getFace(int i) const;
  void addFace(const std::array<int32_t, 5>& face);

  /// Text 0 is a font name, text 1 a text's contents.
  const AString& getText(int i) const { return i == 0 ? m_text0 : m_text1; }
  void setText(int i, const AString& text) { (i == 0 ? m_text0 : m_text1) = text; }

  /// The sub-entities of a hatch or solid, one after the other: false once all are taken.
  bool extract(int* cursor, EntityInfo* sub) const;
  int getSubCount() const { return static_cast<int>(m_subs.size()); }
  /// Keeps the kind, layer, integers, reals and points of `sub`.
  void addSub(const EntityInfo& sub);

  friend bool operator==(const EntityInfo&, const EntityInfo&) = default;

private:
  /// A stored record that is not one this program could have made is refused.
  void postRead(uint32_t version);

  int32_t m_kind = kLine;
  int32_t m_layer = 0;
  std::vector<int32_t> m_ints;
  std::vector<double> m_reals;
  std::vector<double> m_coords; // three per point
  Trf m_trf;
  std::vector<int32_t> m_faces; // five per face
  AString m_text0;
  AString m_text1;
  std::vector<EntityPiece> m_subs;
};
