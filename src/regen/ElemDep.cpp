#include "regen/ElemDep.h"

#include "model/DependencySets.h"
#include "model/Element.h"
#include "tarnel/AString.h"
#include "tarnel/Debug.h"
#include "tarnel/DebugModeTable.h"

namespace {

/// The debug mode in which the dependency answers of elements are checked.
constexpr int kCheckDependenciesMode = 21;

/// Records no dependencies yet: computing the elements' parents comes with the graph's own
/// update. Until then no element has dependents or class watchers, so a deletion closure
/// holds only the elements asked for.
class ElemDepImpl final : public ElemDep {
public:
  const Arr<ElementId>& getDependents(ElementId) const override { return m_noIds; }
  void getClassWatchers(const ControlledConstDocAccess&, ElementId, Arr<ElementId>*) const override {}
  void update(ADocument*) override {}

private:
  const Arr<ElementId> m_noIds;
};

} // namespace

ElemDep* createElemDep() { return new ElemDepImpl; }

void checkDependencyConsistency(const Element* element, const qel::Set<ElementId>& referenced,
                                const DependencySets& dependencySets,
                                const qel::Set<ElementId>&) {
  if (!DebugModeTable::isSet(kCheckDependenciesMode)) return;
  const Arr<DependencyGroup>& groups = dependencySets.m_groups;
  for (int g = groups.size() - 1; g >= 0; --g) {
    for (const auto& [member, weight] : groups[g].m_memberWeights) {
      if (referenced.contains(member)) continue;
      AString className(element->GetRuntimeClass()->name());
      AString message = AString::format(
          L"%s with id %d does not report all elements in dependency sets as partial parents.  "
          L"Assign this bug to someone responsible for %s",
          className.c_str(), element->id().asInt(), className.c_str());
      dbgWarn(__LINE__, __FILE__, message.astr().c_str(), "", "");
      return; // one warning is enough to name the culprit
    }
  }
}
