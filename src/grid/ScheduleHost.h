/// \file ScheduleHost.h
/// What the building module needs of the program to keep its schedule tables: the
/// definitions the document stores, making and filling tables, and a view element's
/// document and id. Every operation is virtual, so a
/// module reaches the grid layer without linking to it; the program publishes its host as
/// the C function "zolmoScheduleHost", which a program without the grid layer lacks.
#pragma once

#include "tarnel/AString.h"
#include "tarnel/Arr.h"
#include "tarnel/ElementId.h"

#include <string>
#include <vector>

class ADocument;
class DBView;
class ParamDef;
class ScheduleData;

/// A schedule view's definition in plain values, as the module reads and changes it: the
/// category of its rows, a parameter and a width per field, groups of fields (0-based).
struct ScheduleDefinitionValues {
  struct Group {
    int first = 0, last = 0;
    std::wstring caption;
  };
  ElementId category;
  std::vector<ElementId> params;
  std::vector<double> widths;
  std::vector<Group> groups;
};

class ScheduleHost {
public:
  virtual ~ScheduleHost() = default;

  virtual ADocument* documentOf(const DBView* view) = 0;
  virtual ElementId viewIdOf(const DBView* view) = 0;

  // --- the model, for modules that link nothing of it ---
  /// The elements of a category, in ascending id order.
  virtual void listElements(ADocument* doc, ElementId category, Arr<ElementId>* out) = 0;
  virtual const ParamDef* getParamDef(ADocument* doc, ElementId param) = 0;
  virtual AString getParamCaption(ADocument* doc, ElementId param) = 0;
  /// The element's value as text; false when it has none.
  virtual bool getParamText(ADocument* doc, ElementId element, ElementId param, AString* out) = 0;
  /// Whether the text reads as a value of the parameter.
  virtual bool scanParamText(ADocument* doc, ElementId param, const AString& text) = 0;
  /// Sets the value from text in one undo transaction of that name; the Err of it.
  virtual int setParamText(ADocument* doc, ElementId element, ElementId param, const AString& text,
                           int transactionName) = 0;
  /// Updates the document's windows, as a command does after its transaction.
  virtual void updateWindows(ADocument* doc) = 0;
  /// Changes whenever a transaction ends or is undone or redone.
  virtual unsigned long long changeStamp(ADocument* doc) = 0;

  /// The view's stored definition; false when it has none (a document stored before
  /// schedules kept theirs has none).
  virtual bool getDefinition(ADocument* doc, ElementId view, ScheduleDefinitionValues* out) = 0;
  /// Stores the view's definition (null removes it) in one undo transaction of that name and
  /// updates the document's windows; inside a transaction already open, in that one. The
  /// Err of it: a definition whose counts disagree, or a view that is none, changes nothing.
  virtual int setDefinition(ADocument* doc, ElementId view,
                            const ScheduleDefinitionValues* definition, int transactionName) = 0;

  /// Makes a schedule view element named `name` in the transaction open in the document;
  /// its id, or an invalid id when no transaction is open.
  virtual ElementId newScheduleView(ADocument* doc, const AString& name) = 0;
  /// Asks the document to open the view's window once the running command has ended.
  virtual void showView(ADocument* doc, ElementId view) = 0;
  /// Exports the table's page where the user chooses (the journaled save dialog of HTML
  /// files, proposing the title); a page that cannot be written is reported (11156). False
  /// when the user cancels or the page is not written.
  virtual bool exportPage(const ScheduleData* table, const AString& title) = 0;

  /// The module's function that drops what it keeps for a document (its tables), called as
  /// the document's model goes; null removes it.
  virtual void setForgetDocument(void (*forget)(ADocument* doc)) = 0;

  virtual ScheduleData* newTable() = 0;
  virtual void deleteTable(ScheduleData* table) = 0;

  /// The table's shape: schedule rows and columns, header rows and indent columns.
  virtual void setShape(ScheduleData* table, int rows, int cols, int headerRows,
                        int indentCols) = 0;
  virtual int getRowCount(const ScheduleData* table) = 0;
  virtual int getNumHeaderRows(const ScheduleData* table) = 0;
  virtual void setCell(ScheduleData* table, int r, int c, const AString& text) = 0;
  virtual AString getCell(const ScheduleData* table, int r, int c) = 0;
  /// 0 a data cell, 1 a header cell, 2 a disabled grey cell.
  virtual void setLook(ScheduleData* table, int r, int c, int look) = 0;
  virtual void setAlignment(ScheduleData* table, int r, int c, unsigned long horizontal,
                            unsigned long vertical) = 0;
  /// The cell edits `def` of `element`; a null definition makes it static text.
  virtual void setControl(ScheduleData* table, int r, int c, const ParamDef* def, ADocument* doc,
                          ElementId element) = 0;
  virtual void mergeCells(ScheduleData* table, int top, int left, int bottom, int right) = 0;
  virtual void setRowIds(ScheduleData* table, int r, ElementId element, ElementId symbol,
                         const AString& uniqueId) = 0;
  virtual void setColumn(ScheduleData* table, int c, int fieldIndex, double width) = 0;
  /// Clears the borders and draws them anew.
  virtual void drawBorders(ScheduleData* table) = 0;
  virtual void moveRows(ScheduleData* table, int first, int last, const Arr<int>& order) = 0;
  virtual void setCurrent(ScheduleData* table, bool current) = 0;
  /// Writes the table's page to the file; false when it cannot be written.
  virtual bool writePage(const ScheduleData* table, const AString& title, const AString& path) = 0;
};

/// Has the module drop what it keeps for the document, as its model goes.
void forgetModuleSchedules(ADocument* doc);

extern "C" {
/// The program's host; what a module finds under this name.
ScheduleHost* zolmoScheduleHost();
}
