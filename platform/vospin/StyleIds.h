/// \file StyleIds.h
/// The ids of colours, line styles and materials: element ids from the document's counter,
/// so that merges and copies rewrite them with every other identifier.
#pragma once

#include "tarnel/ElementId.h"

/// A colour of the colour table. The defaults of a new project are negative; colours the
/// user adds take new ids from the document's counter; -1 is no colour.
using ColorId = ElementId;
/// A line style of the line-style table; -1 is none. The solid line (-10) is no entry of
/// the table: it is the absence of a pattern.
using LineStyleId = ElementId;
/// A material (render style) of the material table; -1 is none.
using MaterialId = ElementId;
