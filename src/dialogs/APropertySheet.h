/// \file APropertySheet.h
/// Tabbed dialogs and wizards, journaled like dialogs: the sheet and its pages each own a
/// journaling core, and a page becoming active is itself a journal event, except the page
/// the sheet opens on.
#pragma once

#include "dialogs/ADialog.h"
#include "frame/DataExchange.h"
#include "frame/Wnd.h"
#include "tarnel/Arr.h"
#include "tarnel/Owner.h"

#include <memory>
#include <vector>

class APropertyPage;
class MFCDialogCore;

// The sheet's messages and its controls.
constexpr unsigned PSM_SETCURSEL = 0x465;
constexpr unsigned PSM_SETWIZBUTTONS = 0x470;
constexpr unsigned PSM_PRESSBUTTON = 0x471;
constexpr unsigned PSM_GETTABCONTROL = 0x474;
constexpr unsigned PSH_WIZARD = 0x20;
constexpr unsigned PSWIZB_BACK = 0x1, PSWIZB_NEXT = 0x2, PSWIZB_FINISH = 0x4;
constexpr unsigned PSBTN_BACK = 0, PSBTN_NEXT = 1, PSBTN_FINISH = 2, PSBTN_OK = 3, PSBTN_CANCEL = 5;
constexpr unsigned AFX_IDC_TAB_CONTROL = 0x3020;
constexpr unsigned ID_APPLY_NOW = 0x3021;
constexpr unsigned ID_WIZBACK = 0x3023;
constexpr unsigned ID_WIZNEXT = 0x3024;
constexpr unsigned ID_WIZFINISH = 0x3025;

/// The sheet runs as a dialog of its own (dialog id 0, a modal window until its first run
/// ends): a tab per page, OK, Cancel and Apply, or Back, Next, Finish and Cancel as a
/// wizard. Its pages are the caller's.
class APropertySheet : public ADialog {
public:
  APropertySheet(unsigned captionId, CWnd* parent = nullptr, unsigned firstPage = 0,
                 bool journaled = true);
  ~APropertySheet() override;

  int doModal() { return ADialog::doModal(); }
  void addPage(APropertyPage* page);
  APropertyPage* getActivePage() const;
  bool setActivePage(int index);
  int getActiveIndex() const { return m_activeIndex; }
  int getPageCount() const { return m_pages.size(); }
  APropertyPage* getPage(int index) const;
  unsigned setWizardMode();
  bool isWizard() const { return (m_flags & PSH_WIZARD) != 0; }
  /// The tab's text, read into a buffer of 100 characters (longer titles are cut to 99).
  void getPageTitle(int index, AString* title) const;
  /// A page became active: journaled, except the first after the sheet opened.
  void onPageSetActive(APropertyPage* page);
  /// The sheet whose core that is, or null.
  static APropertySheet* ofCore(MFCDialogCore* core);

  LRESULT WindowProc(unsigned message, WPARAM wParam, LPARAM lParam) override;
  void onCommand(int id) override;
  void onNotification(int id, unsigned code) override;

protected:
  bool OnInitDialog() override;

private:
  friend class APropertyPage;
  void pressButton(unsigned button);
  void applyWizardButtons(unsigned flags);

  unsigned m_captionId;
  unsigned m_firstPage;
  unsigned m_flags = 0;
  bool m_firstActivationPending = true;
  Arr<APropertyPage*> m_pages;
  int m_activeIndex = -1;
  std::vector<std::unique_ptr<CWnd>> m_frameControls;
};

/// A page: a child window of its sheet with the controls of its template.
class APropertyPage : public CWnd {
public:
  APropertyPage(unsigned templateId, unsigned captionId, bool journaled = true);
  ~APropertyPage() override;
  using CCmdTarget::onCommand;

  void getWindowText(AString* text) const { *text = GetWindowText(); }
  void setWizardButtons(unsigned flags);
  AString getNextText() const;
  void setNextText(const AString& text);
  void pressButton(unsigned button);
  void enableButton(bool enable, unsigned controlId);
  MFCDialogCore* dialogCore() const { return m_pCore.get(); }
  unsigned getTemplateId() const { return m_templateId; }
  APropertySheet* getSheet() const { return m_pSheet; }
  bool UpdateData(bool saveAndValidate = true);

  /// The page becomes active; tells its sheet, which journals it.
  virtual bool OnSetActive();
  virtual bool OnKillActive() { return UpdateData(true); }
  virtual void onCommand(int id) {}
  virtual void onNotification(int id, unsigned code) {}

  LRESULT WindowProc(unsigned message, WPARAM wParam, LPARAM lParam) override;
  bool OnCmdMsg(unsigned id, int code, void* extra) override;

protected:
  /// For dynamic creation: no core, so nothing of the page is journaled.
  APropertyPage();
  virtual bool OnInitDialog() { return UpdateData(false); }
  virtual void DoDataExchange(CDataExchange*) {}

private:
  friend class APropertySheet;
  /// Makes the page's window in the sheet, hidden.
  bool createPage(APropertySheet* sheet);

  unsigned m_templateId = 0;
  unsigned m_captionId = 0;
  Owner<MFCDialogCore> m_pCore;
  APropertySheet* m_pSheet = nullptr;
  std::vector<std::unique_ptr<CWnd>> m_controls;
};
