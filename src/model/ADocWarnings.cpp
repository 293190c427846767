/*
 * Keeps a document's list of ignored warnings free of duplicates and of entries that no longer
 * apply. Element code enters through updateWarning, which drops a warning, stays quiet about an
 * ignored one or posts it. Additions compare with isSame first, and the removals differ only in
 * the test they pass to removeWhere. Changes to the list reach it through getWarningsForWrite, so
 * that preTouchAppInfo always comes before the change.
 */
#include "model/ADocWarnings.h"

#include "model/ControlledDocAccess.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"
#include "tarnel/Persistence.h"

IMPLEMENT_SERIAL(PostedWarning, AObject)

ADDTable PostedWarning::describe() { return ADDTable(0); }

PostedWarning::~PostedWarning() = default;

bool PostedWarning::isStillValid(const ControlledDocAccess&) const { return true; }

// A document without the table is only noted in the debug output, and nothing is posted. The cast
// is needed because postWarning is not const.
Err PostedWarning::updateWarning(const ControlledDocAccess& access, bool stillApplies) const {
  ADocWarnings* warnings = access.getDocWarnings();
  if (!warnings) {
    dbgWarn(__LINE__, __FILE__, "Can't find warnings table.");
    return ErrSuccess;
  }
  if (!stillApplies) {
    warnings->removePostedWarning(this);
    return ErrSuccess;
  }
  if (warnings->isWarningPosted(this)) return ErrSuccess;
  return const_cast<PostedWarning*>(this)->postWarning(access);
}

IMPLEMENT_SERIAL(ADocWarnings, AppInfo)

ADDTable ADocWarnings::describe() {
  return ADDTable(1).field<&ADocWarnings::m_ignoredWarnings>("m_ignoredWarnings");
}

ADocWarnings::ADocWarnings(ADocument* doc) : AppInfo(doc) {}

ADocWarnings::~ADocWarnings() = default;

OwnerArr<PostedWarning>& ADocWarnings::getWarningsForWrite() {
  preTouchAppInfo();
  return m_ignoredWarnings;
}

bool ADocWarnings::isWarningPosted(const PostedWarning* warning) const {
  for (const PostedWarning* held : m_ignoredWarnings)
    if (held->isSame(warning)) return true;
  return false;
}

void ADocWarnings::addWarning(Owner<PostedWarning>* warning) {
  // When an equal warning is stored already, the caller's owner keeps its own.
  if (!warning || !*warning || isWarningPosted(warning->get())) return;
  getWarningsForWrite().append(std::move(*warning));
}

void ADocWarnings::addWarnings(const OwnerArr<PostedWarning>& warnings) {
  for (const PostedWarning* warning : warnings) {
    // Tested against the growing list, so two equal warnings in the input are stored once.
    if (isWarningPosted(warning)) continue;
    getWarningsForWrite().append(warning->copy());
  }
}

template <class Drop> void ADocWarnings::removeWhere(Drop drop) {
  // The index moves on only when nothing was removed: dropping A from A, B, C brings B to index 0,
  // which is tested next. A walk that drops nothing never touches the record.
  for (int i = 0; i < m_ignoredWarnings.size();) {
    if (drop(m_ignoredWarnings[i]))
      getWarningsForWrite().removeAt(i);
    else
      ++i;
  }
}

void ADocWarnings::removePostedWarning(const PostedWarning* warning) {
  removeWhere([warning](const PostedWarning* held) { return held->isSame(warning); });
}

void ADocWarnings::removeInvalidWarnings(const ControlledDocAccess& access) {
  removeWhere([&access](const PostedWarning* held) { return !held->isStillValid(access); });
}

void ADocWarnings::updateForDeletion(const qel::Closure1<ElementId, bool>& isGone) {
  removeWhere([&isGone](const PostedWarning* held) { return held->shouldDelete(isGone); });
}

Err ADocWarnings::onElementDeletion(const Arr<ElementId>& deleted, ADocument*) {
  updateForDeletion(
      qel::Closure1<ElementId, bool>([&deleted](ElementId id) { return deleted.contains(id); }));
  return ErrSuccess;
}

void ADocWarnings::mergeIntoSelf(const qel::Set<ElementId>& removedHere, const AppInfo* other,
                                 const qel::Set<ElementId>& notTaken,
                                 const qel::Map<Identifier, Identifier>& idMap) {
  updateForDeletion(qel::Closure1<ElementId, bool>(
      [&removedHere](ElementId id) { return removedHere.contains(id); }));
  const auto* theirs = downcastAppInfo<ADocWarnings>(other);
  if (!theirs) return;
  qel::Closure1<ElementId, bool> notBrought(
      [&notTaken](ElementId id) { return notTaken.contains(id); });
  for (const PostedWarning* warning : theirs->m_ignoredWarnings) {
    Owner<PostedWarning> copy(warning->copy());
    // The test comes before the renumbering because notTaken is compared with the ids the copy
    // brought along. addWarning follows it, so that duplicates are judged by the new ids.
    if (!copy || copy->shouldDelete(notBrought)) continue;
    remapIdentifiers(static_cast<AObject*>(copy.get()), AObject::classInfo(), idMap);
    addWarning(&copy);
  }
}
