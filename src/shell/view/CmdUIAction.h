/// \file CmdUIAction.h
/// An element's or an editor's answer to a command's update, written through to the
/// framework's menu item or button as it is given.
#pragma once

#include "frame/CmdTarget.h"
#include "views/ActionUI.h"

class CmdUIAction : public ActionUI {
public:
  explicit CmdUIAction(CCmdUI* ui) : m_ui(ui) {}
  void setEnabled(bool on) override {
    ActionUI::setEnabled(on);
    m_ui->Enable(on);
  }
  void setChecked(bool on) override {
    ActionUI::setChecked(on);
    m_ui->SetCheck(on ? 1 : 0);
  }

private:
  CCmdUI* m_ui;
};
