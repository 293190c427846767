/// \file StyleTableRules.h
/// The rules the colour, line-style and material tables share when an entry is added under
/// a wanted id: which ids and names they accept and which result code refuses the rest.
#pragma once

#include "tarnel/AString.h"
#include "tarnel/ElementId.h"
#include "tarnel/Err.h"

class IdentifierSource;

namespace vospin_detail {

/// What an addition gets: success and the id to store under, or the refusal and the id of
/// the entry that stands in the way (-1 when none does).
struct Admission {
  Err err;
  ElementId id;
};

/// Decides an addition of an entry named `name` under `wanted` (-1 for a new id from
/// `source`). `wantedTaken` says whether the table holds `wanted` already; `nameHolder` is
/// the entry that holds the name (compared without regard to case), or -1.
/// In this order: an empty name gives ErrEmptyName; a taken id ErrDuplicate; a name in
/// use ErrNameInUse; a new id without a source ErrFailure. A wanted id of 0 or more beyond
/// the counter moves the counter up to it, so that the counter never hands it out again.
Admission admitEntry(IdentifierSource* source, const AString& name, ElementId wanted,
                     bool wantedTaken, ElementId nameHolder);

/// Whether a lookup of `id` that the table cannot answer may ask the find-default function:
/// only the built-in ids, below -1.
inline bool mayHaveDefault(ElementId id) { return id.asInt() < -1; }

} // namespace vospin_detail
