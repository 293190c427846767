/// \file PasteHelper.h
/// The cut-and-paste helper that element kinds create on first request: how an element
/// takes part in a cut or copy and its paste. The defaults make a plain participant.
#pragma once

#include "tarnel/ElementId.h"
#include "tarnel/Err.h"
#include "tarnel/QelSet.h"

class ADocument;
class Trf;

class PasteHelper {
public:
  /// Virtual so that an owner holding the base destroys the kind it made.
  virtual ~PasteHelper();

  /// Whether the cut elements may be copied; an answer of false may leave in `messageId`
  /// the string id of the message to show. By default they may.
  virtual bool canCopy(const qel::Set<ElementId>& cutElements, int* messageId) const;
  /// Whether the element may join a cut as an optional child of what is cut. Not by default.
  virtual bool isAllowedOptionalChild() const;
  /// Adds the ids a copy of the element cannot do without. None by default.
  virtual void addRequiredRefs(qel::Set<ElementId>* refs);
  /// Adds the ids a copy of the element should keep referring to if it can. None by default.
  virtual void addDesiredRefs(qel::Set<ElementId>* refs);
  /// Whether a cut made from a view may take the element. Not by default.
  virtual bool canParticipateInDBViewBasedCutting() const;
  /// Brings a pasted copy in line with the target and the placement; 7 (not supported)
  /// by default.
  virtual Err updateForPaste(ADocument* target, const Trf* placement);

protected:
  PasteHelper() = default;
  PasteHelper(const PasteHelper&) = default;
  PasteHelper& operator=(const PasteHelper&) = default;
};
