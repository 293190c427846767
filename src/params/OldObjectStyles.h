/// \file OldObjectStyles.h
/// The conversion of an older document's object styles into categories and their styles:
/// user styles become user categories, the styles of built-in categories their styles.
#pragma once

#include "tarnel/ElementId.h"
#include "tarnel/Owner.h"
#include "vospin/Category.h"
#include "vospin/GStyle.h"

class CategoryTableInterface;
class ObjectStyle;
class ObjectStyles;

/// One style: a new user category under `parent` (null for a built-in style), its graphic
/// style, and the category id its object-style id becomes.
void convertObjectStyle(const ObjectStyle& style, ElementId parent, Owner<Category>* category,
                        Owner<GStyle>* gstyle, ElementId* id);
/// Every style of `old`, top-level styles first and each followed by its sub-styles, added
/// to `table` in the upgrade forms that key the new elements by the old style.
void upgradeObjectStylesInto(CategoryTableInterface& table, const ObjectStyles& old);
