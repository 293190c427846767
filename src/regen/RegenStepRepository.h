/// \file RegenStepRepository.h
/// The document's set of pending regeneration steps, at most one per result atom: adding
/// with or without a circle check, the parents-first sort, and the scope guards that make
/// it refuse new steps or stand in for the document's own repository.
#pragma once

#include "regen/Atom.h"
#include "tarnel/Arr.h"
#include "tarnel/Err.h"
#include "tarnel/OwnerArr.h"

class ADocument;
class ControlledConstDocAccess;
class RegenStep;

class RegenStepRepository {
public:
  virtual ~RegenStepRepository() = default;

  /// Adds one step unless it would close a circle of dependencies. Takes the step in every
  /// outcome; a refused step is deleted. ErrNotSupported while a NoSteps guard lives,
  /// ErrFailure when a step for the same atom is pending already (the first one stays) or
  /// the step would close a circle.
  virtual Err addStep(RegenStep* step, const ControlledConstDocAccess& access) = 0;
  /// Adds a batch all or nothing and leaves `steps` empty. A step for an atom an earlier
  /// step of the batch has is dropped with a warning.
  virtual Err addSteps(OwnerArr<RegenStep>* steps, const ControlledConstDocAccess& access);
  /// Adds one step without looking for circles (the sort finds them).
  virtual Err addStepUnchecked(RegenStep* step, const ControlledConstDocAccess& access) = 0;
  /// 1 when a circle is reachable from one of the atoms, else 0; each atom must have a step.
  virtual int hasCycleFrom(const Arr<Atom>& atoms, const ControlledConstDocAccess& access) = 0;
  /// Orders every step parents first into `out`: 0, or 1 when a circle was found, whose
  /// atoms go to `cycle` when given (each once). Unrelated steps keep the table's order.
  virtual int sortSteps(Arr<RegenStep*>* out, const ControlledConstDocAccess& access,
                        Arr<Atom>* cycle) = 0;
  /// Appends every step in the table's walking order.
  virtual Err getSteps(Arr<RegenStep*>* out, const ControlledConstDocAccess& access) = 0;
  /// The pending step whose result is `atom`, or null.
  virtual RegenStep* findStep(const Atom& atom, const ControlledConstDocAccess& access) const = 0;
  virtual bool hasStep(const Atom& atom, const ControlledConstDocAccess& access) const = 0;
  /// Removes the step and deletes it; a step the repository does not hold is left alone.
  virtual void removeStep(RegenStep* step) = 0;
  /// Removes and deletes every step; guards stay in force.
  virtual void clear() = 0;
  /// The steps in the order they were added.
  virtual const OwnerArr<RegenStep>& getStepArr() const = 0;
  virtual int getNumSteps() const = 0;
  /// The number of buckets of the step table (its growth is part of the walking order).
  virtual int getNumBuckets() const = 0;

  /// Whether additions are refused now (a NoSteps guard lives).
  bool isNoSteps() const { return getNoSteps(); }

  /// While one lives, every step added to the repository is refused. Guards nest: each
  /// puts back what it found. Without a repository it does nothing.
  class NoSteps {
  public:
    explicit NoSteps(RegenStepRepository* repository);
    ~NoSteps();
    NoSteps(const NoSteps&) = delete;
    NoSteps& operator=(const NoSteps&) = delete;

  private:
    RegenStepRepository* m_repository;
    bool m_saved = false;
  };

private:
  virtual bool getNoSteps() const = 0;
  virtual void setNoSteps(bool noSteps) = 0;
};

/// A new, empty repository; the caller owns it.
RegenStepRepository* createRegenStepRepository();

/// For its scope the document works with another repository: the one given (which the
/// guard then owns) or a new, empty one. At the end the document gets its own back and the
/// scope's repository is deleted with whatever steps it still holds.
class RegenStepRepositorySwapper {
public:
  RegenStepRepositorySwapper(ADocument* doc, RegenStepRepository* repository = nullptr);
  ~RegenStepRepositorySwapper();
  RegenStepRepositorySwapper(const RegenStepRepositorySwapper&) = delete;
  RegenStepRepositorySwapper& operator=(const RegenStepRepositorySwapper&) = delete;

private:
  ADocument* m_pDoc;
  RegenStepRepository* m_pSaved;
};
