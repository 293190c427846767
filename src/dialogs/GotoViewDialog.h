/// \file GotoViewDialog.h
/// Makes sure the user works in a view that suits a tool's work plane: the active view
/// when it qualifies, otherwise the "Go To View" dialog lists the model views that do, in
/// up to two groups (preferred and acceptable), and opens the one the user picks.
#pragma once

#include "dialogs/ADialog.h"
#include "tarnel/ElementId.h"
#include "tarnel/Owner.h"

class ADocument;
class CListBox;
class GFilter;

class GotoViewDialog : public ADialog {
public:
  static constexpr unsigned kTemplateId = 338;
  static constexpr int kMainMessage = 1357;
  static constexpr int kList = 1070;
  static constexpr int kSecondaryMessage = 1359;
  static constexpr int kSecondList = 1358;
  static constexpr int kOpenView = 1071;
  static constexpr int kCancel = 1343;

  /// Takes the filters out of their owners; the second may be null.
  GotoViewDialog(ADocument* doc, Owner<GFilter>* firstFilter, const AString* firstMessage,
                 Owner<GFilter>* secondFilter, const AString* secondMessage,
                 const AString* onlySecondMessage, CWnd* parent);
  ~GotoViewDialog() override;

  /// The view opened, or -1.
  ElementId getChosenView() const { return m_chosenView; }
  bool isOneListLayout() const { return m_oneList; }
  /// The selected view: the first list's selection, else the second's, else -1.
  ElementId getSelectedView() const;

protected:
  bool OnInitDialog() override;
  void onCommand(int id) override;
  void onNotification(int id, unsigned code) override;

private:
  bool fillViewList(const GFilter* filter, CListBox* list);
  void makeOneListLayout();
  void openSelected();

  ADocument* m_pDoc;
  AString m_firstMessage, m_secondMessage, m_onlySecondMessage;
  Owner<GFilter> m_firstFilter, m_secondFilter;
  ElementId m_chosenView;
  bool m_oneList = true;
};

/// The general form: the active view when a filter accepts it (no dialog), else the dialog.
/// Returns the chosen view (cancelled false), or the active view's id, -1 when there is none
/// (cancelled true). `cancelled` may be null.
ElementId switchToAppropriateViewUI(ADocument* doc, Owner<GFilter>* firstFilter,
                                    const AString* firstMessage, Owner<GFilter>* secondFilter,
                                    const AString* secondMessage, const AString* onlySecondMessage,
                                    bool* cancelled);
/// The sketch tools' form: views that see a plane of normal `direction` face on are
/// preferred; unless `parallelOnly`, views that see it at an angle are offered after them.
ElementId switchToAppropriateViewUI(ADocument* doc, const double direction[3], bool parallelOnly,
                                    bool* cancelled);
