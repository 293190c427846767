/// \file MaterialColGridSource.h
/// The document's render styles in the named-list editor: each row a render style whose
/// six-line value cell sums up its values, edited in Render Style Properties.
#pragma once

#include "grid/ColGrid.h"
#include "vospin/MaterialData.h"

class MaterialRow : public ColGridRow {
public:
  explicit MaterialRow(const MaterialData& style) : m_style(style) {}
  const AString& getName() const override { return m_style.getName(); }
  void setName(const AString& name) override { m_style.setName(name); }
  /// The text of the value cell: colour, transparency, glow, smoothness, shininess and
  /// texture, one a line.
  void fillValueStyle(ADocument* doc, GridStyle& style) override;
  bool edit(ADocument* doc) override;
  void applyToDocument(ADocument* doc) override;
  ColGridRow* clone() const override { return new MaterialRow(m_style); }
  const MaterialData& getMaterialData() const { return m_style; }

  static AString valueText(ADocument* doc, const MaterialData& style);

private:
  MaterialData m_style;
};

class MaterialColGridSource : public ColGridSource {
public:
  explicit MaterialColGridSource(ADocument* doc) : ColGridSource(doc) {}
  void createRowIterator(ColGridRowIterator** iterator) override;
  void registerCellControls(ColGrid&) override {}
  double getRowHeightFactor() override { return 6.0; }
  void clearTable() override;
  ColGridRow* createNewRow() override;
  bool showRenameButton() override { return false; }
  int getLabelId() override { return 10223; }
  int getCaptionId() override { return 10545; }
  int getHelpId() override { return 328; }
};

/// A new source over the document's render styles, owned by the caller.
ColGridSource* createMaterialColGridSource(ADocument* doc);
