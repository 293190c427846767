/// \file SmallDialogs.h
/// Small dialogs on the dialog base: the file-size check of recorded test journals, the
/// memory profile of a document, the choice of debug modes, the message with a "Don't show
/// this message again" box, and the one-line text editor of the parameter grid.
#pragma once

#include "dialogs/ADialog.h"
#include "tarnel/ObjectMemoryUsageProfile.h"
#include "tarnel/QelSet.h"

#include <memory>

class ARuntimeClass;

/// "Check File Size": a file of the start folder must be strictly larger than the minimum
/// and strictly smaller than the maximum; a failed check is reported to the journal being
/// played as a failed run (and as an assertion report), without ending the program.
class CheckFileSizeDlg : public ADialog {
public:
  static constexpr unsigned kTemplateId = 273;
  enum : int { kFileName = 1186, kMaximum = 1191, kMinimum = 1149 };
  explicit CheckFileSizeDlg(CWnd* parent);
  /// Whether the last OK found the file inside its bounds.
  bool lastCheckHeld() const { return m_held; }
  AString m_fileName;
  int m_maximum = 0;
  int m_minimum = 0;

protected:
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;

private:
  bool m_held = false;
};

/// "Memory Usage Profile": a tree of where an object's memory goes, by class. The root
/// shows when the dialog opens; an item's children are added, largest first, the first time
/// the user opens it.
class MemoryUsageDlg : public ADialog {
public:
  static constexpr unsigned kTemplateId = 436;
  static constexpr int kTree = 1464;
  MemoryUsageDlg(const void* object, const ARuntimeClass& cls, CWnd* parent = nullptr);
  ~MemoryUsageDlg() override;

  /// An item's label: the total (and the size, when not 0), then the count, the class name
  /// and the size of one, or the name alone for a count of 0.
  static AString label(const ObjectMemoryUsageProfile::Statistics& stats, const AString& name);
  const ObjectMemoryUsageProfile& profile() const { return *m_pProfile; }

protected:
  bool OnInitDialog() override;
  bool OnCmdMsg(unsigned id, int code, void* extra) override;

private:
  int addItem(ObjectMemoryUsageProfile::Node node,
              const ObjectMemoryUsageProfile::Statistics& stats, const AString& name, int parent);
  void onItemExpanding(int item, uintptr_t data);

  qel::Set<ObjectMemoryUsageProfile::Node> m_expanded;
  bool m_filled = false;
  std::unique_ptr<ObjectMemoryUsageProfile> m_pProfile;
};

/// "Debug Mode(s) Selection": a check list of the debug modes; OK sets each mode's status.
/// Not journaled.
class DebugModeDlg : public ADialog {
public:
  static constexpr unsigned kTemplateId = 202;
  static constexpr int kModes = 1074;
  explicit DebugModeDlg(CWnd* parent);

protected:
  bool OnInitDialog() override;
  void OnOK() override;
};

class DontShowAgainDlg : public ADialog {
public:
  static constexpr unsigned kTemplateId = 457;
  enum : int { kMessage = 1556, kCheck = 1557, kIcon = 1558 };
  DontShowAgainDlg(CWnd* parent, bool journaled);
  AString m_caption, m_message, m_checkLabel;
  bool m_dontShowAgain = false;

protected:
  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
};

class EditTextDlg : public ADialog {
public:
  static constexpr unsigned kTemplateId = 270;
  static constexpr int kText = 1187;
  explicit EditTextDlg(CWnd* parent) : ADialog(kTemplateId, parent) {}
  AString m_text;

protected:
  void DoDataExchange(CDataExchange* dx) override { DDX_Text(dx, kText, m_text); }
};
