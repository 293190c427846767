/// \file ScheduleDefinitions.h
/// What each schedule view of a document lists (record type 40): the category of its rows,
/// one field per parameter with its column width, and the groups of field captions under a
/// common header. The building module builds its tables from these; a table is never stored.
#pragma once

#include "model/AppInfo.h"
#include "tarnel/AString.h"
#include "tarnel/Arr.h"
#include "tarnel/ElementId.h"

#include <cstdint>

/// Fields first to last (0-based, both included) under one caption.
class ScheduleFieldGroup {
  DECLARE_VALUE_CLASS(ScheduleFieldGroup)
public:
  ScheduleFieldGroup() = default;
  ScheduleFieldGroup(int32_t first, int32_t last, const AString& caption)
      : m_firstField(first), m_lastField(last), m_caption(caption) {}
  bool operator==(const ScheduleFieldGroup& other) const = default;

  int32_t m_firstField = 0;
  int32_t m_lastField = 0;
  AString m_caption;
};

/// One schedule view's definition.
class ScheduleDefinition {
  DECLARE_VALUE_CLASS(ScheduleDefinition)
public:
  bool operator==(const ScheduleDefinition& other) const = default;
  /// A width for every field, each finite and above 0; groups in field order, apart from
  /// each other, over fields that exist. What is stored and what the module is given.
  bool isConsistent() const;

  ElementId m_viewId;
  ElementId m_categoryId;
  Arr<ElementId> m_paramIds;
  Arr<double> m_widths;
  Arr<ScheduleFieldGroup> m_groups;
};

class ScheduleDefinitions : public AppInfo {
  DECLARE_SERIAL(ScheduleDefinitions)
public:
  explicit ScheduleDefinitions(ADocument* doc = nullptr);
  ~ScheduleDefinitions() override;

  AppInfoType getInfoType() const override { return AIT_ScheduleDefinitions; }
  /// Takes the definitions of the other document's views that came over, each for the copy
  /// of its view (and of its category and parameters when those were copied), unless the
  /// copy has one already.
  void mergeIntoSelf(const qel::Set<ElementId>& removedHere, const AppInfo* other,
                     const qel::Set<ElementId>& notTaken,
                     const qel::Map<Identifier, Identifier>& idMap) override;

  int size() const { return m_definitions.size(); }
  /// The view's definition, or null.
  const ScheduleDefinition* find(ElementId view) const;
  // Every change is recorded for undo first, and only when something changes.
  /// Replaces the definition of its view, or adds it; a definition that is not consistent
  /// is refused (false) and changes nothing.
  bool set(const ScheduleDefinition& definition);
  void remove(ElementId view);

protected:
  /// A deleted view takes its definition with it (undo brings both back).
  Err onElementDeletion(const Arr<ElementId>& deleted, ADocument* doc) override;

private:
  int indexOf(ElementId view) const;
  /// Refuses definitions whose counts disagree, and two for one view.
  void postRead(uint32_t version);

  Arr<ScheduleDefinition> m_definitions;
};
