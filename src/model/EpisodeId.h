/// \file EpisodeId.h
/// The index of an editing episode in a document's history, as element histories keep it:
/// -1 invalid, -2 the pseudo-episode of elements that a document upgrade created.
#pragma once

#include "tarnel/ADDTable.h"
#include "tarnel/AObject.h"

#include <compare>
#include <cstdint>

class EpisodeId {
  DECLARE_VALUE_CLASS(EpisodeId)
public:
  static constexpr int32_t kInvalid = -1;
  /// Elements made by a document upgrade: each copy of a project makes them separately,
  /// so they share no real episode.
  static constexpr int32_t kUpgrade = -2;

  /// Invalid; also the value a stored id is read into.
  constexpr EpisodeId() = default;
  /// Implicit, so that the indices of the history can be handed out as they are.
  constexpr EpisodeId(int id) : m_id(id) {}

  constexpr int asInteger() const { return m_id; }

  friend constexpr bool operator==(EpisodeId a, EpisodeId b) = default;
  friend constexpr auto operator<=>(EpisodeId a, EpisodeId b) = default;

private:
  // Explicit and private: an episode id is not a number to compute with, and an implicit
  // conversion would make every comparison with an int ambiguous.
  constexpr explicit operator int() const { return m_id; }

  int32_t m_id = kInvalid;
};
