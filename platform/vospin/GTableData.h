/// \file GTableData.h
/// A table of texts that a view or a drawing reads cell by cell: its alignments, its hidden,
/// header, frozen and indent rows and columns, which rows hold data, and merged cells.
#pragma once

#include "tarnel/AObject.h"
#include "tarnel/AString.h"

class GTableData : public AObject {
  DECLARE_SERIAL(GTableData)
public:
  ~GTableData() override;
  virtual const AString& getCellValue(int row, int col) const = 0;
  virtual unsigned long getHorizontalAlignment(int row, int col) const = 0;
  virtual unsigned long getVerticalAlignment(int row, int col) const = 0;
  virtual int getNumHiddenRows() const = 0;
  virtual int getNumHiddenCols() const = 0;
  virtual int getNumHeaderRows() const = 0;
  virtual int getNumHeaderCols() const = 0;
  virtual int getNumFrozenRows() const = 0;
  virtual int getNumFrozenCols() const = 0;
  virtual int getNumIndentCols() const = 0;
  virtual bool isDataRow(int row) const = 0;
  virtual bool getCoveredCellRowCol(int row, int col, int* top, int* left, int* bottom,
                                    int* right) const = 0;
};
