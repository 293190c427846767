#include "regen/RegenStepRepository.h"

#include "regen/RegenStep.h"
#include "tarnel/Debug.h"
#include "tarnel/QelMap.h"

namespace {

/// Steps kept in the order of adding, with a map from result atom to step for the
/// look-ups that marking makes for every atom it touches.
class RegenStepRepositoryImpl final : public RegenStepRepository {
public:
  Err addStep(RegenStep* step, const ControlledConstDocAccess&) override {
    DBG_ASSERT(step);
    Owner<RegenStep> owned(step);
    if (m_noSteps) return ErrNotSupported;
    if (!m_stepsByAtom.insert(step->getResult(), step)) return ErrFailure;
    m_steps.append(std::move(owned));
    checkCounts();
    return ErrSuccess;
  }
  RegenStep* findStep(const Atom& atom, const ControlledConstDocAccess&) const override {
    return m_stepsByAtom.lookup(atom, nullptr);
  }
  bool hasStep(const Atom& atom, const ControlledConstDocAccess&) const override {
    return m_stepsByAtom.contains(atom);
  }
  void removeStep(RegenStep* step) override {
    int index = m_steps.find(step);
    if (index < 0) return;
    m_stepsByAtom.erase(step->getResult());
    m_steps.removeAt(index);
    checkCounts();
  }
  void clear() override {
    m_stepsByAtom.clear();
    m_steps.clear();
  }
  const OwnerArr<RegenStep>& getStepArr() const override { return m_steps; }
  int getNumSteps() const override { return m_steps.size(); }

private:
  bool getNoSteps() const override { return m_noSteps; }
  void setNoSteps(bool noSteps) override { m_noSteps = noSteps; }

  void checkCounts() const { DBG_ASSERT(m_stepsByAtom.size() == m_steps.size()); }

  bool m_noSteps = false;
  qel::Map<Atom, RegenStep*> m_stepsByAtom;
  OwnerArr<RegenStep> m_steps;
};

} // namespace

RegenStepRepository::NoSteps::NoSteps(RegenStepRepository* repository) : m_repository(repository) {
  if (!m_repository) return;
  m_saved = m_repository->getNoSteps();
  m_repository->setNoSteps(true);
}

RegenStepRepository::NoSteps::~NoSteps() {
  if (m_repository) m_repository->setNoSteps(m_saved);
}

RegenStepRepository* createRegenStepRepository() { return new RegenStepRepositoryImpl; }
