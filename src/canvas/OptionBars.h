/// \file OptionBars.h
/// The element option bars as the document's selection sees them: bars are made by an
/// element kind's factory and live in the dialogs layer, which registers these operations
/// at start-up. Without a registration no bar is made, shown or told anything.
#pragma once

class ADialogBar;

class OptionBarOps {
public:
  virtual ~OptionBarOps();
  virtual int getDialogId(const ADialogBar* bar) const = 0;
  /// Creates the bar's window (no frame).
  virtual void createBar(ADialogBar* bar) = 0;
  virtual void showBar(ADialogBar* bar) = 0;
  virtual void hideBar(ADialogBar* bar) = 0;
  virtual void destroyBar(ADialogBar* bar) = 0;
  /// The application's live bars, in the list's order; each is told of a new selection.
  virtual int liveBarCount() const = 0;
  virtual ADialogBar* liveBar(int index) const = 0;
  virtual void notifyChangedModScope(ADialogBar* bar) = 0;

  /// The registered operations, or null.
  static OptionBarOps* get();
  static void set(OptionBarOps* ops);
};
