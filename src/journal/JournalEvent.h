/// \file JournalEvent.h
/// A journal event: recorded between begin and end at the current event depth, and
/// rebuilt into a tree at playback, where it plays once and hands out its values.
#pragma once

#include "journal/JournalItem.h"

#include <chrono>
#include <memory>
#include <vector>

struct UIEmulatorItem;

/// The number of journal events in progress, 1 when none is. Whoever records an event
/// raises it around the event: top-level events begin at depth 2.
extern int journalEventDepth;

class JournalEvent : public JournalItem {
public:
  explicit JournalEvent(JournalFile* file = nullptr);
  ~JournalEvent() override;

  // --- recording ---------------------------------------------------------------------------
  /// Opens the event in its file at `depth` and writes its line.
  void begin(int depth);
  /// Closes it again; its scope's Return is written unless it is a top-level event.
  void end(int depth);
  /// Seconds since begin (a recorded event) or construction (a played one).
  double elapsed() const;

  // --- playback ----------------------------------------------------------------------------
  /// Marks the event played (its serial becomes its parent's) and makes it the file's
  /// playing event.
  virtual void beginPlaying();
  /// Replays the action. The base has none: a report that stops the playback.
  virtual void play();
  virtual bool isHint() const { return false; }
  /// What a training playback shows before the event acts (null: nothing yet).
  virtual UIEmulatorItem* uiItem() const { return m_pUIItem.get(); }
  /// Gives the event its item (null removes it: nothing is shown).
  void setUIItem(std::unique_ptr<UIEmulatorItem> item);
  /// Shows the event's item before it acts: outside training playback there is nothing to
  /// show and the answer is true; in training playback the emulator's answer, or false when
  /// the event has no item or the file no emulator.
  bool animate();

  /// Appends a child (owned).
  void addChild(JournalEvent* child);
  /// The first pending child, climbing to the parents when there is none; null at the file.
  JournalEvent* nextPending();
  /// The pending children after the event played: outside a modal loop each pending value
  /// is played (reported as skipped unless skippable) and a pending event is an illegal
  /// nesting; inside one, the next pending event is played.
  void playChildren(bool outsideModal);
  /// Whether the event still waits to play (its serial differs from its parent's).
  bool isPending() const;

  JournalEvent* getParent() const { return m_pParent; }
  void setParent(JournalEvent* parent) { m_pParent = parent; }
  int getSerial() const { return m_serial; }
  void setSerial(int serial) { m_serial = serial; }
  bool isInModalScope() const { return m_inModalScope; }
  void setInModalScope(bool inModal) { m_inModalScope = inModal; }
  /// The index searches for pending children start at (all before it are consumed).
  int pendingStart() {
    firstPendingChild();
    return static_cast<int>(m_cursor);
  }
  int childCount() const { return static_cast<int>(m_children.size()); }
  JournalEvent* child(int i) const { return m_children[static_cast<size_t>(i)].get(); }

protected:
  /// The first pending child at or after the cursor (which moves past consumed ones).
  JournalEvent* firstPendingChild();

  std::vector<std::unique_ptr<JournalEvent>> m_children;
  std::unique_ptr<UIEmulatorItem> m_pUIItem;
  JournalEvent* m_pParent = nullptr;
  int m_serial = 0;
  bool m_inModalScope = false;
  /// Children before it are all consumed: searches start here, so that a long journal
  /// is walked once.
  size_t m_cursor = 0;
  std::chrono::steady_clock::time_point m_start;
};
