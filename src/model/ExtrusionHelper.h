/// \file ExtrusionHelper.h
/// The base of the helpers of extruded elements, stored with the element that owns it;
/// the concrete helpers and their operations belong to the element kinds.
#pragma once

#include "tarnel/AObject.h"
#include "tarnel/ElementId.h"

class Element;

class ExtrusionHelper : public AObject {
  DECLARE_SERIAL(ExtrusionHelper)
public:
  ~ExtrusionHelper() override;

  ElementId getSketchId() const { return m_sketchId; }
  bool isComplete() const { return m_complete; }
  Element* getElement() const { return m_pElement; }

protected:
  ExtrusionHelper() = default;
  /// The flag is the derived helpers' own; the base starts complete whatever it says.
  ExtrusionHelper(Element* element, bool flag);

private:
  ElementId m_sketchId;
  bool m_complete = true;
  Element* m_pElement = nullptr;
};
