/// \file LineStyleColGridSource.h
/// The document's line patterns in the named-list editor: each row a pattern drawn in its
/// value cell, edited in the Line Style Properties dialog.
#pragma once

#include "grid/ColGrid.h"
#include "vospin/LineStyle.h"

class LineStyleRow : public ColGridRow {
public:
  explicit LineStyleRow(const LineStyle& style) : m_style(style) {}
  const AString& getName() const override { return m_style.getName(); }
  void setName(const AString& name) override { m_style.setName(name); }
  void fillValueStyle(ADocument* doc, GridStyle& style) override;
  /// Runs Line Style Properties on a copy; a pattern the dialog cannot show is refused with
  /// a message instead of being cut.
  bool edit(ADocument* doc) override;
  void applyToDocument(ADocument* doc) override;
  ColGridRow* clone() const override { return new LineStyleRow(m_style); }
  const LineStyle& getLineStyle() const { return m_style; }

private:
  LineStyle m_style;
};

class LineStyleColGridSource : public ColGridSource {
public:
  explicit LineStyleColGridSource(ADocument* doc) : ColGridSource(doc) {}
  void createRowIterator(ColGridRowIterator** iterator) override;
  void registerCellControls(ColGrid& grid) override;
  double getRowHeightFactor() override { return 1.0; }
  void clearTable() override;
  ColGridRow* createNewRow() override;
  bool showRenameButton() override { return false; }
  int getLabelId() override { return 10961; }
  int getCaptionId() override { return 10960; }
  int getHelpId() override { return 245; }
};

/// A new source over the document's line patterns, owned by the caller.
ColGridSource* createLineStyleColGridSource(ADocument* doc);
/// Whether the 20-row segment grid can show the pattern: at most 20 segments, dashes or
/// dots at odd places and spaces at even ones.
bool lineStyleFitsGrid(const LineStyle& style);
