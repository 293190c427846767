/// \file CategoryVisibilityDialog.h
/// "Visibility": a view's hidden categories as a check list, grouped under "Annotation
/// Objects" and "Model Objects" with each category's subcategories under it; a checked
/// entry is visible. Each Apply (and an OK after a change) is one undo transaction.
#pragma once

#include "dialogs/ADialog.h"
#include "tarnel/ElementId.h"
#include "tarnel/QelSet.h"
#include "vospin/Category.h"

#include <vector>

class ADocument;
class CCheckListBox;
class DBView;

class CategoryVisibilityDialog : public ADialog {
public:
  static constexpr unsigned kTemplateId = 293;
  static constexpr int kList = 1179;
  static constexpr int kApply = 1005;
  static constexpr int kTransactionName = 33175;

  explicit CategoryVisibilityDialog(CWnd* parent);
  ~CategoryVisibilityDialog() override;

  ADocument* m_pDoc = nullptr;
  DBView* m_pView = nullptr;

  bool isTransactionOpen() const { return m_transactionOpen; }
  /// The check list's entry of each row: the group (-1 annotation, -2 model) or the id.
  CCheckListBox* list() const;

protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void onNotification(int id, unsigned code) override;
  /// An entry's check changed: the transaction opens and the enabling is recomputed.
  virtual void onCheckChange();

private:
  enum class Level { Group, Category, Subcategory };
  struct Entry {
    Level level;
    ElementId id;    // the category or subcategory; -1 for a group
    bool annotation; // the group it belongs to
  };
  void readViewState();
  void fillList();
  void addGroup(CategoryType type);
  void updateEnabling();
  void collectChecks();
  void writeViewState();
  void apply();
  void setTransactionOpen(bool open, bool commit);

  qel::Set<ElementId> m_hidden;
  bool m_allAnnotationHidden = false;
  bool m_allModelHidden = false;
  bool m_transactionOpen = false;
  std::vector<Entry> m_entries;
};
