/// \file ADocWarnings.h
/// The warnings the user chose to ignore (record type 26), so that they are not posted
/// again while their condition holds, and the stored base of such warnings.
#pragma once

#include "model/AppInfo.h"
#include "tarnel/ElementId.h"
#include "tarnel/Err.h"
#include "tarnel/Owner.h"
#include "tarnel/OwnerArr.h"
#include "tarnel/QelClosure.h"

class ControlledDocAccess;

/// The base of every warning a user can ignore; stored, no fields of its own. The building
/// modules derive their warnings from it.
class PostedWarning : public AObject {
  DECLARE_SERIAL(PostedWarning)
public:
  ~PostedWarning() override;

  /// True when the warning concerns an element for which `isGone` holds.
  virtual bool shouldDelete(const qel::Closure1<ElementId, bool>& isGone) const = 0;
  /// Same kind, same subject.
  virtual bool isSame(const PostedWarning* other) const = 0;
  /// A new copy, owned by the caller.
  virtual PostedWarning* copy() const = 0;
  /// Posts the warning to the document as a plain warning with an ignore callback.
  virtual Err postWarning(const ControlledDocAccess& access) = 0;
  /// Whether the warning still applies.
  virtual bool isStillValid(const ControlledDocAccess& access) const;

  /// Element code evaluated the warning's condition: a warning that no longer applies is
  /// forgotten; one the user ignored before is not posted again; otherwise it is posted.
  Err updateWarning(const ControlledDocAccess& access, bool stillApplies) const;
};

class ADocWarnings : public AppInfo {
  DECLARE_SERIAL(ADocWarnings)
public:
  explicit ADocWarnings(ADocument* doc = nullptr);
  ~ADocWarnings() override;

  AppInfoType getInfoType() const override { return AIT_ADocWarnings; }
  /// Forgets the warnings about elements the merge removes here, then takes copies of the
  /// other's warnings about elements it brings over, renumbered.
  void mergeIntoSelf(const qel::Set<ElementId>& removedHere, const AppInfo* other,
                     const qel::Set<ElementId>& notTaken,
                     const qel::Map<Identifier, Identifier>& idMap) override;

  const OwnerArr<PostedWarning>& getWarnings() const { return m_ignoredWarnings; }
  /// Whether a warning the same as this one is stored.
  bool isWarningPosted(const PostedWarning* warning) const;
  /// Stores the held warning (the owner gives it up) unless an equal one is stored.
  void addWarning(Owner<PostedWarning>* warning);
  /// Stores a copy of each warning not stored yet.
  void addWarnings(const OwnerArr<PostedWarning>& warnings);
  /// Removes every stored warning the same as this one.
  void removePostedWarning(const PostedWarning* warning);
  /// Removes every stored warning that no longer applies; the regeneration calls it.
  void removeInvalidWarnings(const ControlledDocAccess& access);

protected:
  /// The warnings about deleted elements go.
  Err onElementDeletion(const Arr<ElementId>& deleted, ADocument* doc) override;

private:
  OwnerArr<PostedWarning>& getWarningsForWrite();
  void updateForDeletion(const qel::Closure1<ElementId, bool>& isGone);
  /// Removes, walking from the front, every warning for which `drop` holds.
  template <class Drop> void removeWhere(Drop drop);

  OwnerArr<PostedWarning> m_ignoredWarnings;
};
