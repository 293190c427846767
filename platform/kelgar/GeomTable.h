/// \file GeomTable.h
/// An element's table of generated geometry: entry i (the geometry id, the tag references
/// use) points at the node generated for it and names the generator that made it.
#pragma once

#include "tarnel/AObject.h"
#include "tarnel/Arr.h"
#include "tarnel/Owner.h"

#include <cstdint>

class GNode;

/// One entry. The node belongs to the element's graphics (its Geometry), not to the table:
/// the table only points at it, so copies of an element may leave it out and regenerate it.
class GeomTabEntry {
  DECLARE_VALUE_CLASS(GeomTabEntry)
public:
  GeomTabEntry() = default;
  GeomTabEntry(GNode* node, int32_t generatorId) : m_pGNode(node), m_generatorId(generatorId) {}

  GNode* getGNode() const { return m_pGNode; }
  void setGNode(GNode* node) { m_pGNode = node; }
  int32_t getGeneratorId() const { return m_generatorId; }

  friend bool operator==(const GeomTabEntry&, const GeomTabEntry&) = default;

private:
  GNode* m_pGNode = nullptr;
  int32_t m_generatorId = -1;
};

class GeomTable : public AObject {
  DECLARE_SERIAL(GeomTable)
public:
  GeomTable() = default;

  /// The number of entries; valid geometry ids run from 0 to getSize() - 1.
  int getSize() const { return m_entries.size(); }
  /// The node of entry `id`, or null when the entry holds none or `id` is outside the table.
  GNode* getGeomPointerForId(int id) const;
  /// The id of the generator of entry `id`, or -1 when `id` is outside the table.
  int getGeneratorIdForId(int id) const;

  /// Appends an entry and answers its geometry id.
  int addGeom(GNode* node, int generatorId);
  /// Forgets the node of entry `id` (the entry and its generator stay, so the id is not
  /// reused); an id outside the table changes nothing.
  void clearGeomPointerForId(int id);
  /// Points entry `id` at `node` (its generator stays); an id outside the table changes
  /// nothing.
  void setGeomPointerForId(int id, GNode* node);
  /// A new table with the same entries, pointing at the same nodes.
  Owner<GeomTable> copy() const;

private:
  bool isValidId(int id) const { return id >= 0 && id < m_entries.size(); }

  Arr<GeomTabEntry> m_entries;
};
