/// \file VHLR.h
/// Vector hidden-line removal of a view's graphics. The graphics are processed in place:
/// straight lines lose the parts that the flat, convex, opaque faces of the graphics hide as
/// the view sees them, judged against the faces together (a line behind the seam of two
/// faces is hidden); other curves, faces and annotation graphics stay as they are. Instances are not processed
/// through: each symbol they place is copied once into the symbol arrays of the input, and
/// the instance then refers to that copy by its index through a copy of the prototype
/// information.
#pragma once

#include "tarnel/Arr.h"
#include "tarnel/ElementId.h"
#include "tarnel/OwnerArr.h"
#include "tarnel/Trf.h"
#include "tarnel/VecMath.h"

#include <cstdint>

class DBView;
class GRep;
class InstInfoBase;

/// What the removal needs beyond the graphics: the view, its type, the document's units,
/// the direction towards the viewer, the arrays the symbol graphics go to (same index), and
/// the information the instances it makes carry.
class AuxDataVHLR {
public:
  AuxDataVHLR(const DBView* view, int32_t viewType, int32_t units, const Vec3& viewDir,
              OwnerArr<GRep>* symbolGReps, Arr<ElementId>* symbolIds, const InstInfoBase* prototype)
      : m_view(view), m_viewType(viewType), m_units(units), m_viewDir(viewDir),
        m_symbolGReps(symbolGReps), m_symbolIds(symbolIds), m_prototype(prototype) {}

  const DBView* getView() const { return m_view; }
  int32_t getViewType() const { return m_viewType; }
  int32_t getUnits() const { return m_units; }
  const Vec3& getViewDir() const { return m_viewDir; }
  OwnerArr<GRep>* getSymbolGReps() const { return m_symbolGReps; }
  Arr<ElementId>* getSymbolIds() const { return m_symbolIds; }
  const InstInfoBase* getPrototype() const { return m_prototype; }

private:
  const DBView* m_view;
  int32_t m_viewType;
  int32_t m_units;
  Vec3 m_viewDir;
  OwnerArr<GRep>* m_symbolGReps;
  Arr<ElementId>* m_symbolIds;
  const InstInfoBase* m_prototype;
};

/// Processes `greps` (entries may be null; `ids` names the element of each) as seen through
/// `modelToProj`, whose third axis points towards the viewer: what lies nearer has the
/// larger projected depth.
void applyVHLR(Arr<GRep*>& greps, const Arr<ElementId>& ids, const Trf& modelToProj,
               AuxDataVHLR& aux);

/// How often `applyVHLR` ran in this process.
int applyVHLRCallCount();
