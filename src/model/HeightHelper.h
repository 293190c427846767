/// \file HeightHelper.h
/// The base of the helpers of elements whose two ends are each tied to a chosen element plus
/// an offset; the element base owns it, the element kinds make and use it.
#pragma once

class Element;

class HeightHelper {
public:
  virtual ~HeightHelper();

protected:
  explicit HeightHelper(Element* element) : m_pElement(element) {}
  Element* getElement() { return m_pElement; }
  const Element* getElement() const { return m_pElement; }

private:
  Element* m_pElement;
};
