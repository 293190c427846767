/// \file ActionUI.h
/// The state a command's update handler gives its menu item or button: enabled, checked.
#pragma once

class ActionUI {
public:
  virtual ~ActionUI() = default;
  virtual void setEnabled(bool on) { m_enabled = on; }
  virtual void setChecked(bool on) { m_checked = on; }
  bool isEnabled() const { return m_enabled; }
  bool isChecked() const { return m_checked; }

private:
  bool m_enabled = false;
  bool m_checked = false;
};

/// Sets both, when there is a UI to set.
inline void setActionUIState(ActionUI* ui, bool enabled, bool checked) {
  if (!ui) return;
  ui->setEnabled(enabled);
  ui->setChecked(checked);
}
