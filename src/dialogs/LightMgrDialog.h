/// \file LightMgrDialog.h
/// "Light Management Dialog": the project's ambient light level and the on switch of each
/// light for rendering. The first change opens the dialog's transaction; Apply commits it,
/// OK commits and closes, Cancel takes back what is open. Not journaled.
#pragma once

#include "dialogs/ADialog.h"

class ADocument;
class CCheckListBox;
class LightMgr;

class LightMgrDialog : public ADialog {
public:
  static constexpr unsigned kTemplateId = 306;
  enum : int { kLights = 1073, kAmbient = 1263, kApply = 1005 };
  static constexpr int kTransactionName = 33197;

  explicit LightMgrDialog(CWnd* parent);
  ~LightMgrDialog() override;
  void setDocument(ADocument* doc) { m_pDoc = doc; }

  /// The level as a whole percentage: truncated, after a nudge that keeps a level such as
  /// 0.29, which is 28.999... times 100, at 29.
  static int percentOf(double level);
  bool isTransactionOpen() const { return m_transactionOpen; }

  using CCmdTarget::onCommand;
  void onCommand(int id) override;
  void onNotification(int id, unsigned code) override;

protected:
  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;
  void OnCancel() override;

private:
  LightMgr* lightMgr() const;
  CCheckListBox* list() const;
  void fillList();
  void apply();
  /// Opens or closes the dialog's transaction (committing or not); nothing when it is so.
  void setTransaction(bool open, bool commit);

  ADocument* m_pDoc = nullptr;
  double m_ambient = 0.2;
  int m_percent = 20;
  bool m_transactionOpen = false;
};
