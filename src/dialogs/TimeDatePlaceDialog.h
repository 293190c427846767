/// \file TimeDatePlaceDialog.h
/// "Time, Date & Place": the document's named sun positions for raytracing. The values
/// come from the rendering library's sun settings, journaled as one "AccuRenderTDP" value;
/// each button that changes the document runs its own undo transaction.
#pragma once

#include "dialogs/ADialog.h"
#include "journal/JournalData.h"

class ADocument;
class AccuRenderDoc;
class CListBox;
class TimeDatePlaceElement;

/// The sun settings' pick: time, date, longitude, latitude and the entry's name. Time and
/// date are the library's integers carried as doubles.
class JournalDataAccuRenderTDP : public JournalData {
public:
  AString name() const override { return AString(L"AccuRenderTDP"); }
  AString version() const override { return AString(L"1.044"); }
  void serialize(JournalArchive& ar) override;

  double m_time = 0.0;
  double m_date = 0.0;
  double m_longitude = 0.0;
  double m_latitude = 0.0;
  AString m_name;
};

class TimeDatePlaceDialog : public ADialog {
public:
  static constexpr unsigned kTemplateId = 383;
  enum : int { kList = 1179, kEdit = 1422, kDelete = 1423, kDeleteAll = 1424, kNew = 1425 };
  /// The transaction of every change.
  static constexpr int kTransactionName = 33216;

  TimeDatePlaceDialog(ADocument* doc, CWnd* parent);
  ~TimeDatePlaceDialog() override;

  using CCmdTarget::onCommand;
  void onCommand(int id) override;
  void onNotification(int id, unsigned code) override;

  void OnNew();
  void OnEdit();
  void OnDelete();
  void OnDeleteAll();

protected:
  bool OnInitDialog() override;

private:
  CListBox* list() const;
  void fillList();
  /// The element at the position the item's data names.
  TimeDatePlaceElement* elementAt(int position) const;
  /// The selected item, or -1 after telling the user (only while nobody plays a journal).
  int selectedItemOrTell(const wchar_t* message);

  ADocument* m_pDoc;
  Owner<AccuRenderDoc> m_pRenderDoc;
};

/// Registers the "AccuRenderTDP" value with the journal.
void registerTimeDatePlaceDialog();
