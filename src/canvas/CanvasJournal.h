/// \file CanvasJournal.h
/// The journal as canvases and editors see it: values that pass through it (recorded while
/// a journal is written, replaced by the recorded ones while one plays), the version of
/// the journal being played, and the mouse events and selection changes it records. The
/// journal registers its implementation at start-up; without one nothing is recorded and
/// nothing plays.
#pragma once

#include "tarnel/AString.h"

#include <string>

class CanvasJournal {
public:
  virtual ~CanvasJournal();
  virtual bool isPlaying() const { return false; }
  virtual bool isRecording() const { return false; }
  /// Whether the journal being played is older than the data version (e.g. "1.027").
  virtual bool playingOlderThan(const char* /*version*/) const { return false; }
  /// Passes `count` doubles named `name` through the journal; true when playing replaced
  /// them.
  virtual bool lookAhead(const char* /*name*/, const char* /*version*/, double* /*values*/,
                         int /*count*/, bool /*maySkip*/) {
    return false;
  }
  /// Passes one text value named `name` through the journal; true when playing replaced
  /// it.
  virtual bool lookAheadText(const char* /*name*/, const char* /*version*/, AString* /*value*/) {
    return false;
  }
  /// A mouse event as the window received it.
  virtual void recordMouse(int /*kind*/, unsigned /*flags*/, int /*x*/, int /*y*/) {}
  /// A comment line of the journal file (never played back).
  virtual void recordComment(const std::string& /*line*/) {}
  /// A change of the selection by a picking tool: the change's journaled number (one above
  /// the selection's change), the candidate's class name (or "(no element)") and the pick's
  /// depth. Recorded as a value; at playback a different one stops the playback.
  virtual void recordSelection(int /*changeType*/, const std::string& /*className*/,
                               double /*pickDepth*/) {}
  /// A click on a control by a picking tool: the element's class and the pick's depth,
  /// recorded and compared as recordSelection's value is.
  virtual void recordControl(const std::string& /*className*/, double /*pickDepth*/) {}

  /// The registered journal, or one that records and plays nothing.
  static CanvasJournal& get();
  /// Not owned; null restores the one that does nothing.
  static void set(CanvasJournal* journal);
  /// Whether values are kept out of the journal just now.
  static bool isMuted();
  /// Passes the values through the registered journal unless muted.
  static bool pass(const char* name, const char* version, double* values, int count,
                   bool maySkip);
  static bool passText(const char* name, const char* version, AString* value);
};

/// Keeps journaled values out of the journal (neither recorded nor replaced) while alive.
class CanvasJournalMute {
public:
  CanvasJournalMute();
  ~CanvasJournalMute();
  CanvasJournalMute(const CanvasJournalMute&) = delete;
  CanvasJournalMute& operator=(const CanvasJournalMute&) = delete;
};
