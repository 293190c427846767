/// \file PasteHelper.h
/// The cut-and-paste helper that element kinds create on first request. The element base
/// only owns and destroys it; its operations belong to the kinds that make one.
#pragma once

#include "tarnel/ElementId.h"
#include "tarnel/QelSet.h"

class PasteHelper {
public:
  virtual ~PasteHelper();

  /// Whether the cut elements may be copied; an answer of false may leave in `messageId`
  /// the string id of the message to show. By default they may.
  virtual bool canCopy(const qel::Set<ElementId>& cutElements, int* messageId) const;

protected:
  PasteHelper() = default;
};
