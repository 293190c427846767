/// \file ElementHistory.h
/// What an element record keeps of an element's past: the id it was created with and the
/// editing episodes of its creation and last change, by which copies of a project pair it.
#pragma once

#include "model/EpisodeId.h"

#include "tarnel/ADDTable.h"
#include "tarnel/AObject.h"
#include "tarnel/ElementId.h"

class ElementHistory {
  DECLARE_VALUE_CLASS(ElementHistory)
public:
  /// (-1, -1, -1): the value a stored history is read into.
  ElementHistory() = default;
  ElementHistory(ElementId originalId, EpisodeId created, EpisodeId lastModified)
      : m_originalId(originalId), m_creationDate(created), m_lastModificationDate(lastModified) {}

  /// The id the element had when it was created; it keeps it in every copy of the project.
  ElementId m_originalId;
  /// -2 for elements created by a document upgrade.
  EpisodeId m_creationDate;
  EpisodeId m_lastModificationDate;
};
