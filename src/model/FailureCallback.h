/// \file FailureCallback.h
/// The callbacks attached to a posted failure: a fix the user may choose to run, and the
/// ignore callback that runs when the user accepts the warnings.
#pragma once

#include "tarnel/Arr.h"
#include "tarnel/ElementId.h"
#include "tarnel/Err.h"
#include "tarnel/OwnerArr.h"
#include "tarnel/StoredDomain.h"

#include <cstdint>

class ADocument;
class PostedWarning;

/// The kind of a callback; only equality of kinds matters. The building modules add kinds.
enum FailureCallbackType : int32_t {
  FCT_DeleteElements = 0, ///< DeleteElementsCB
  FCT_RecoverySave = 7,   ///< the termination hook's recovery copy
  FCT_BasicWarning = 10,  ///< the ignore callback of a BasicWarning
};
// The building modules add kinds of their own.
template <> struct StoredDomain<FailureCallbackType> : StoredAnyValue {};

class FailureCB {
public:
  explicit FailureCB(FailureCallbackType type) : m_type(type) {}
  FailureCB(const FailureCB&) = default;
  FailureCB& operator=(const FailureCB&) = default;
  virtual ~FailureCB();

  /// Does the work on the document; 0 is success.
  virtual Err operator()(ADocument* const& doc) = 0;
  /// True: the held transaction is aborted before the callback runs.
  virtual bool needAbortBeforeCall() const { return false; }
  virtual bool isPlainWarningCB() const { return false; }

  FailureCallbackType getId() const { return m_type; }
  /// Absorbs `other` (which stays the caller's); 0 when merged. Kinds must be equal, or
  /// both plain warning callbacks.
  Err mergeCallback(FailureCB* other);

protected:
  /// The base cannot merge (1).
  virtual Err internalMergeCallback(FailureCB* other);
  /// `first` when the document's undo manager has it registered for user change, else
  /// `second` when that is, else -1.
  static ElementId getUserChangedElement(const ADocument* doc, ElementId first, ElementId second);

private:
  FailureCallbackType m_type;
};

/// Deletes the listed elements with what depends on them.
class DeleteElementsCB : public FailureCB {
public:
  /// An id listed twice is kept once: the deletion refuses a request that names an element
  /// twice.
  explicit DeleteElementsCB(const Arr<ElementId>& ids);
  explicit DeleteElementsCB(ElementId id) : FailureCB(FCT_DeleteElements), m_ids{id} {}

  /// Clears the selection, then deletes the elements and their dependents.
  Err operator()(ADocument* const& doc) override;
  const Arr<ElementId>& getIds() const { return m_ids; }

protected:
  /// Takes the other's ids that its own list lacks, in the other's order.
  Err internalMergeCallback(FailureCB* other) override;

private:
  Arr<ElementId> m_ids;
};

/// Remembers its warnings in the document's ignored warnings when the user ignores them.
/// Not copyable: the warnings it owns have one owner.
class WarningCB : public FailureCB {
public:
  /// Takes ownership of the warning.
  WarningCB(PostedWarning* warning, FailureCallbackType type);
  ~WarningCB() override;
  WarningCB(const WarningCB&) = delete;
  WarningCB& operator=(const WarningCB&) = delete;

  Err operator()(ADocument* const& doc) override;
  bool isPlainWarningCB() const override { return true; }
  /// The warning when the callback holds exactly one, else null.
  const PostedWarning* getPostedWarning() const;
  const OwnerArr<PostedWarning>& getWarnings() const { return m_warnings; }

protected:
  /// Moves every warning of the other to the end of its own list.
  Err internalMergeCallback(FailureCB* other) override;

private:
  OwnerArr<PostedWarning> m_warnings;
};
