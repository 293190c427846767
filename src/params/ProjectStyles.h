/// \file ProjectStyles.h
/// The default styles of a new project document, written into its style tables when the
/// document is made.
#pragma once

class AUnits;
class StyleSettings;

/// Fills the style tables of a new project document, after the document's records exist.
/// The default pens, colours, category styles, line patterns and materials come with the
/// built-in categories; until then the tables keep what the graphics library starts them
/// with (its default colour and solid line), which every lookup falls back to.
void initNewDocumentStyles(const AUnits& units, StyleSettings* styles);
