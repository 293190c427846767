/// \file LinkedFilesDialog.h
/// "Linked DXF/DWG Files": the drawing files linked into a document, one grid row per
/// link, with Add Link, Remove, Reload, Unload, Import and the link directory. Each button
/// runs its own transaction inside one transaction block, which OK ends and Cancel aborts.
#pragma once

#include "dialogs/ADialog.h"
#include "grid/AGrid.h"
#include "tarnel/AString.h"
#include "tarnel/Arr.h"
#include "tarnel/ElementId.h"

#include <cstdint>

class ADocument;
class LinkedFileInfo;

/// The links' grid: "Linked File", "Status", "Size" and "Saved Path"; row r shows link r-1.
class LinkedFilesGrid : public AGrid {
public:
  void OnGridInitialUpdate() override;
  /// Row `row` (from 1) shows the link.
  void showLink(int row, const AString& fileNameOnly, int status, int64_t size,
                const AString& fullName);
  void setStatusText(int row, int status);
  /// The rows acted on, in ascending order: those of the selected ranges, or the current
  /// cell's row when nothing is selected; never the header row.
  Arr<int> actedOnRows();
  /// Whether a button acting on rows is offered: a current cell in a body row, or the
  /// corner cell while there is a row.
  bool hasRowSelection();
  /// Rows are named in the journal by their file's name.
  int getJournalDescriptorColumn() override { return 1; }

private:
  void showText(int row, int col, const AString& text);
};

class linkedfilesdialog : public ADialog {
public:
  static constexpr unsigned kTemplateId = 1369;
  enum : int {
    kAddLink = 1380,
    kRemove = 1381,
    kReload = 1382,
    kUnload = 1383,
    kPath = 1384,
    kGrid = 1385,
    kImport = 1140,
    kBrowse = 1509,
  };

  linkedfilesdialog(ADocument* doc, ElementId drawing, CWnd* parent);
  ~linkedfilesdialog() override;

  LinkedFilesGrid& grid() { return m_grid; }
  using CCmdTarget::onCommand;
  void onCommand(int id) override;

  /// A size in bytes as the grid shows it: bytes, "KB" with one decimal, "MB" and "GB" with two.
  static AString sizeText(int64_t bytes);
  /// The text of a link's status: "Loaded", "Unloaded", or "Imported" for any other.
  static AString statusText(int status);

protected:
  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;
  void OnCancel() override;

private:
  LinkedFileInfo* links() const;
  void onAddLink();
  void onRemove();
  void onReloadOrImport(bool reload);
  void onUnload();
  void onBrowse();
  /// The link's symbol loses its category; a loaded link without one is a developer warning.
  void dropCategory(int index);
  /// Ends the button's transaction, or aborts it with the document error `failure` when
  /// the regeneration fails.
  void regenerateAndEnd(int name, unsigned failure);
  void end(int name);
  void abort(int name);

  ADocument* m_pDoc;
  ElementId m_drawingId;
  LinkedFilesGrid m_grid;
  bool m_blockOpen = false;
};
