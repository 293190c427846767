#include "vospin/Pick.h"

Pick::Pick(Arr<int> tagPath) : m_tagPath(std::move(tagPath)) {
  if (!m_tagPath.isEmpty()) m_elementId = ElementId(m_tagPath[0]);
}
