/// \file CategoryUtil.h
/// The process-wide category facts table and what is asked of it: the parameters a
/// category offers and where their values live, which category tags which, and which
/// categories are scheduled or made of families.
#pragma once

#include "params/CategoryInfo.h"
#include "tarnel/Arr.h"
#include "tarnel/ElementId.h"
#include "tarnel/QelSet.h"

/// Builds the table and the tag category map and registers a definition for every
/// parameter they name that the master table lacks. Once at start-up, after the master
/// table's registrars and before the built-in category table; a second call changes nothing.
void initCategoryInfoTable();
/// Every row, in ascending category id.
const qel::Set<CategoryInfo>& getCategoryInfo();
/// The row of `category`, or null.
const CategoryInfo* getCategoryInfo(ElementId category);
/// Inserts the shared instance sources ("Comments", "Mark").
void addInstanceParamSources(ParamSourceSet* sources);
/// Inserts the shared type sources; "Type" and "Family" first when `withTypeAndFamily`.
void addTypeParamSources(bool withTypeAndFamily, ParamSourceSet* sources);
/// Gives every source whose parameter the master table does not define a definition.
void addParamDefsForParamSources(const ParamSourceSet* sources);

// --- parameter and field sources --------------------------------------------------------
/// Replaces `sources` with what the category (or, for a tag category, the category it
/// tags) offers; a category without a row leaves the set as it was.
void getParamSourceForCategory(ElementId category, bool withTypeAndFamily, ParamSourceSet* sources);
/// Where the parameter's value lives for that category; instance (with a developer
/// warning) when the category does not offer it.
FieldSourceType getFieldSourceForParam(ElementId category, ElementId param);
/// Appends the ids of what getParamSourceForCategory gives, ascending.
void getParamsForCategory(ElementId category, bool withTypeAndFamily, Arr<ElementId>* ids);
/// Appends the ids of the instance sources among them (without "Type" and "Family").
void getInstanceParamsForCategory(ElementId category, Arr<ElementId>* ids);

// --- tags, schedules and families --------------------------------------------------------
/// The category's tag category, or -1; `ownTagsOnly` answers only for categories tagged by
/// a category of tags of their own.
ElementId getTagForCategory(ElementId category, bool ownTagsOnly);
/// The category a tag category tags, or -1.
ElementId getCategoryForTag(ElementId tag);
bool isTagCategory(ElementId category);
bool isTaggableCategory(ElementId category, bool ownTagsOnly);
/// Whether the tag category tags a model category by a dedicated tag (doors, windows, rooms).
bool isBoundModelTagCategory(ElementId tag);
/// Inserts the scheduleable categories (the set is not emptied first).
void getScheduleableCategories(qel::Set<ElementId>* categories);
bool isScheduleableCategory(ElementId category);
/// Inserts the family-based categories, with `withInplace` also those that may be given to
/// in-place families, and every tag category.
void getFamilyBasedCategories(qel::Set<ElementId>* categories, bool withInplace);
/// The row's answer; a category without a row is family-based when it is a tag category.
bool isFamilyBasedCategory(ElementId category);
