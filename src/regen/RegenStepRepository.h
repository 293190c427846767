/// \file RegenStepRepository.h
/// The document's set of pending regeneration steps, at most one per result atom, and the
/// scope guard that makes it refuse new steps while it lives.
#pragma once

#include "regen/Atom.h"
#include "tarnel/Arr.h"
#include "tarnel/Err.h"
#include "tarnel/OwnerArr.h"

class ControlledConstDocAccess;
class RegenStep;

class RegenStepRepository {
public:
  virtual ~RegenStepRepository() = default;

  /// Takes the step in every outcome. ErrNotSupported while a NoSteps guard lives,
  /// ErrFailure when a step for the same atom is pending already (the first one stays);
  /// a refused step is deleted.
  virtual Err addStep(RegenStep* step, const ControlledConstDocAccess& access) = 0;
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
