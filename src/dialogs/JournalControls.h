/// \file JournalControls.h
/// The journal's control events of dialogs, bars, sheets, pages and views: the locators
/// that name a journaled window in a journal line and find it again at playback, one event
/// kind per kind of control (check box, combo box, edit box, list box, push button, radio
/// button), and the activation of a property page.
#pragma once

#include "journal/JournalEvent.h"
#include "shell/journaling/JournalControl.h"
#include "shell/journaling/JournalDialog.h"
#include "tarnel/AString.h"

#include <memory>

class APropertyPage;
class CListBox;
class CWnd;
class MFCDialogCore;

/// A dialog kind outside 1 to 5.
class UnknownDialogType {};
/// A control kind outside 1 to 7.
class UnknownControlType {};

/// The locator of a journaled window: its kind and resource id, and the title it had when
/// it was recorded (written, never compared).
class JournalDialogLocator : public JournalItem {
public:
  JournalDialogLocator(JournalDialog::DialogType type, unsigned dialogId)
      : m_type(type), m_dialogId(dialogId) {}

  JournalDialog::DialogType getType() const { return m_type; }
  unsigned getDialogId() const { return m_dialogId; }
  void setTitle(const AString& title) { m_title = title; }

  /// "%s , %d , %s" (kind, id, symbol), or "%s , %s , %d , %s" with a title.
  virtual AString descriptor() const;
  /// The live core of the window; null (and the playback stopped with "Dialog window not
  /// present for resource: %d %s") when there is none.
  virtual MFCDialogCore* findDialogCore(int line) const;

  /// The locator of that kind; a kind outside 1 to 5 throws UnknownDialogType.
  static std::unique_ptr<JournalDialogLocator> create(JournalDialog::DialogType type,
                                                      unsigned dialogId);
  /// The locator of a dialog descriptor read from a journal: its first word names the kind,
  /// its last the id (a symbol or a number); what stands between is ignored.
  static std::unique_ptr<JournalDialogLocator> fromDescriptor(const AString& descriptor);
  static const wchar_t* typeName(JournalDialog::DialogType type);
  static JournalDialog::DialogType typeOfName(const AString& name);

protected:
  /// The live core, without reporting.
  virtual MFCDialogCore* liveCore() const = 0;

private:
  JournalDialog::DialogType m_type;
  unsigned m_dialogId;
  AString m_title;
};

/// The event of a user's action on one control: which window, which control, what was done
/// (the notification) and the control's resulting value as text.
class JournalDialogControl : public JournalControl {
public:
  enum ControlType : int {
    InvalidControl = 0,
    CheckBox = 1,
    ComboBox = 2,
    Edit = 3,
    ListBox = 4,
    PushButton = 5,
    RadioButton = 6,
    Grid = 7,
  };
  enum NotificationType : int {
    InvalidNotificationType = 0,
    Select = 1,
    Change = 2,
    SetRow = 3,
    DblClick = 4,
    Check = 5,
  };

  JournalDialogControl(ControlType kind, JournalFile* file,
                       std::unique_ptr<JournalDialogLocator> locator, unsigned controlId);
  ~JournalDialogControl() override;

  ControlType getKind() const { return m_kind; }
  NotificationType getNotification() const { return m_notification; }
  void setNotification(NotificationType n) { m_notification = n; }
  /// False (nothing changed) for a name that is none of the six.
  bool setNotificationByName(const AString& name);
  const AString& getText() const { return m_text; }
  void setText(const AString& text) { m_text = text; }
  JournalDialogLocator* getLocator() const { return m_pLocator.get(); }
  void setLocator(std::unique_ptr<JournalDialogLocator> locator);

  /// "%s, %d , %s" (control text, id, symbol), or "%d , %s" without a control text.
  virtual AString descriptor() const;
  /// Takes the control's value for the notification; null when there is nothing to record.
  virtual JournalDialogControl* recordNotification(MFCDialogCore* core,
                                                   NotificationType notification);
  /// What names the control in its descriptor: the window text of buttons; empty for the
  /// boxes and lists.
  virtual AString controlText() const;
  /// A broken invariant: every kind plays itself.
  void play() override;

  /// The factory of the windows' cores while recording: the event of the control's kind
  /// (by its window class, or its button style), or null when the window has no such
  /// control or its kind is not journaled (a group box).
  static JournalControl* recordForDialogItem(MFCDialogCore* core, unsigned controlId);
  /// One event of the kind; a kind outside 1 to 7 throws UnknownControlType (the grid kind
  /// is made by the factory the grids register).
  static std::unique_ptr<JournalDialogControl> create(ControlType kind, JournalFile* file,
                                                      std::unique_ptr<JournalDialogLocator> locator,
                                                      unsigned controlId);
  static ControlType kindOfName(const AString& name);
  static const wchar_t* kindName(ControlType kind);
  static const wchar_t* notificationName(NotificationType n);
  /// The kind of a control window: "ComboBox", "ListBox", "Edit", "GXWND" by class (without
  /// case), any other by its button style; InvalidControl for a style outside the table.
  static ControlType classify(const CWnd& control);

  using GridFactory = JournalDialogControl* (*)(JournalFile* file,
                                                std::unique_ptr<JournalDialogLocator> locator,
                                                unsigned controlId);
  /// The grids make their own event kind.
  static void setGridFactory(GridFactory factory);

protected:
  /// The live core and the control at playback; null (playback stopped with a report
  /// naming the line) when either is missing.
  MFCDialogCore* playCore(CWnd** control) const;
  /// Replays a command notification of the control to the live window.
  void replayNotification(MFCDialogCore* core, CWnd* control, unsigned code) const;
  /// The quoted dialog and control descriptors of the journal line.
  AString linePrefix() const;
  /// After the text of a field's line: " , 27" when Escape ended the field, else nothing
  /// (Enter, the line as it always was).
  AString endingKeySuffix() const;
  /// Sends the key that ended the field to it: Escape, or Enter unless the field wants
  /// Enter as text.
  void sendEndingKey(CWnd& field, bool wantsReturn) const;

  ControlType m_kind;
  NotificationType m_notification = Select;
  std::unique_ptr<JournalDialogLocator> m_pLocator;
  AString m_text;
  /// The window text of a button when it recorded (its descriptor names it).
  AString m_controlText;
  bool m_changed = false;
  /// The key that ended a field of an in-canvas box: Escape (27), or 0 for Enter.
  unsigned m_endingKey = 0;

public:
  unsigned getEndingKey() const { return m_endingKey; }
  void setEndingKey(unsigned key) { m_endingKey = key; }
};

class JournalCheckBox : public JournalDialogControl {
public:
  JournalCheckBox(JournalFile* f, std::unique_ptr<JournalDialogLocator> l, unsigned id)
      : JournalDialogControl(CheckBox, f, std::move(l), id) {}
  JournalControl* fieldCommand(MFCDialogCore* core, unsigned notifyCode, HWND control) override;
  JournalDialogControl* recordNotification(MFCDialogCore* core, NotificationType n) override;
  void write(JournalOutput& out) override;
  void play() override;
  bool isChecked() const { return m_checked; }
  void setChecked(bool checked) { m_checked = checked; }

private:
  bool m_checked = false;
};

class JournalComboBox : public JournalDialogControl {
public:
  JournalComboBox(JournalFile* f, std::unique_ptr<JournalDialogLocator> l, unsigned id)
      : JournalDialogControl(ComboBox, f, std::move(l), id) {}
  JournalControl* fieldCommand(MFCDialogCore* core, unsigned notifyCode, HWND control) override;
  JournalControl* fieldChar(MFCDialogCore* core, unsigned character, unsigned repeatCount,
                            unsigned flags) override;
  JournalDialogControl* recordNotification(MFCDialogCore* core, NotificationType n) override;
  AString controlText() const override { return AString(); }
  void write(JournalOutput& out) override;
  void play() override;
};

class JournalEdit : public JournalDialogControl {
public:
  JournalEdit(JournalFile* f, std::unique_ptr<JournalDialogLocator> l, unsigned id)
      : JournalDialogControl(Edit, f, std::move(l), id) {}
  JournalControl* fieldCommand(MFCDialogCore* core, unsigned notifyCode, HWND control) override;
  JournalControl* fieldChar(MFCDialogCore* core, unsigned character, unsigned repeatCount,
                            unsigned flags) override;
  JournalDialogControl* recordNotification(MFCDialogCore* core, NotificationType n) override;
  AString controlText() const override { return AString(); }
  void write(JournalOutput& out) override;
  void play() override;
};

class JournalListBox : public JournalDialogControl {
public:
  JournalListBox(JournalFile* f, std::unique_ptr<JournalDialogLocator> l, unsigned id)
      : JournalDialogControl(ListBox, f, std::move(l), id) {}
  JournalControl* fieldCommand(MFCDialogCore* core, unsigned notifyCode, HWND control) override;
  JournalDialogControl* recordNotification(MFCDialogCore* core, NotificationType n) override;
  AString controlText() const override { return AString(); }
  void write(JournalOutput& out) override;
  void play() override;
  /// Which of the rows with equal texts the recorded items are, counted from 1 and joined
  /// like the items; empty when every recorded text names one row alone.
  const AString& getOccurrences() const { return m_occurrences; }
  void setOccurrences(const AString& occurrences) { m_occurrences = occurrences; }

private:
  /// The row of one recorded item: its occurrence among equal texts when one was recorded,
  /// else the one row of that text, else (for a single selection) the one row beginning
  /// with it. LB_ERR (playback stopped, the line named) when no row or several answer.
  int findItem(CListBox& list, const std::wstring& item, int occurrence, bool prefixAllowed);

  AString m_occurrences;
};

class JournalPushButton : public JournalDialogControl {
public:
  JournalPushButton(JournalFile* f, std::unique_ptr<JournalDialogLocator> l, unsigned id)
      : JournalDialogControl(PushButton, f, std::move(l), id) {}
  JournalControl* fieldCommand(MFCDialogCore* core, unsigned notifyCode, HWND control) override;
  JournalDialogControl* recordNotification(MFCDialogCore*, NotificationType n) override;
  void write(JournalOutput& out) override;
  void play() override;
};

class JournalRadioButton : public JournalDialogControl {
public:
  JournalRadioButton(JournalFile* f, std::unique_ptr<JournalDialogLocator> l, unsigned id)
      : JournalDialogControl(RadioButton, f, std::move(l), id) {}
  JournalControl* fieldCommand(MFCDialogCore* core, unsigned notifyCode, HWND control) override;
  JournalDialogControl* recordNotification(MFCDialogCore*, NotificationType n) override;
  void write(JournalOutput& out) override;
  void play() override;
};

/// A property page becoming active (not the first of a sheet's run): its title.
class JournalPropPage : public JournalEvent {
public:
  JournalPropPage(JournalFile* file, const AString& title) : JournalEvent(file), m_title(title) {}
  /// The event while recording when the page's core is journaled, else null.
  static std::unique_ptr<JournalPropPage> record(APropertyPage* page);
  void write(JournalOutput& out) override;
  /// Selects the page of the sheet on top of the modal stack with the title (without case).
  void play() override;
  const AString& getTitle() const { return m_title; }

private:
  AString m_title;
};

/// Where locators find the live windows that other layers keep: the core of the active
/// view window (none until the views register it).
using ActiveViewCoreFinder = MFCDialogCore* (*)();
void setActiveViewCoreFinder(ActiveViewCoreFinder finder);

/// Registers the control events' verbs with the journal and their factory with the cores
/// (once).
void registerControlEvents();
