// The category facts: the process-wide table built from the constant rows, the parameter
// sources a category offers, and the questions about tags, schedules and families.

#include "params/CategoryUtil.h"

#include "params/CategoryInfoRows.h"
#include "params/ChoiceList.h"
#include "params/ParamTable.h"
#include "params/Params.h"

#include "tarnel/Debug.h"
#include "tarnel/QelMap.h"

#include <climits>

namespace {

// Matched in getParamSourceForCategory, where this one category loses a shared instance source.
constexpr ElementId kRooms(-2000160);
constexpr ElementId kMark(-1001203);

// The table is built on the first call, so code that runs before start-up initialisation finds an
// empty set rather than an unconstructed one. Until initCategoryInfoTable has filled it, each
// look-up answers as for a category without a row.
qel::Set<CategoryInfo>& infoTable() {
  static qel::Set<CategoryInfo> table;
  return table;
}

// The reverse of the rows: tag category to the category it tags. It is derived from infoTable and
// must be filled after it; rows with TT_None have no entry.
qel::Map<ElementId, ElementId>& tagCategoryMap() {
  static qel::Map<ElementId, ElementId> map;
  return map;
}

ParamSource sourceOf(const ParamSourceRow& row) {
  return ParamSource(ElementId(row.paramId), row.source, row.dataType, row.nameId, row.sampleTextId,
                     row.readOnly, row.unique);
}

void insertRows(std::span<const ParamSourceRow> rows, ParamSourceSet* sources) {
  for (const ParamSourceRow& row : rows) sources->insert(sourceOf(row));
}

// Picks the definition class by data type; the four text-like types share one class. The switch
// has no default, so a data type added without a case ends in the crash below.
ParamDef* makeDefinition(const ParamSource& source) {
  const ElementId id = source.getParamId();
  const int caption = source.getResId();
  switch (source.getParamDataType()) {
  case PDT_Text:
  case PDT_WebAddress:
  case PDT_Finish:
  case PDT_Material: return new ParamDefString(id, caption);
  case PDT_Number:
  case PDT_Currency: return new ParamDefDouble(id, caption);
  // A source row carries no limits of its own, so the whole int range is accepted.
  case PDT_Integer: return new ParamDefInt(id, caption, INT_MIN, INT_MAX);
  case PDT_Length: return new ParamDefLength(id, caption, false, false);
  case PDT_YesNo: return new ParamDefYesNo(id, caption);
  }
  dbgCrash(__LINE__, __FILE__, "unknown parameter");
}

} // namespace

void initCategoryInfoTable() {
  // The shared sources go first because the first definition of a parameter wins: a category row
  // that names the same parameter later gets no second definition, and its caption and data type
  // do not alter the first.
  ParamSourceSet shared;
  addInstanceParamSources(&shared);
  addParamDefsForParamSources(&shared);
  shared.clear();
  addTypeParamSources(true, &shared);
  addParamDefsForParamSources(&shared);

  qel::Set<CategoryInfo>& table = infoTable();
  for (const CategoryInfoRow& row : categoryInfoRows()) {
    // A fresh set for each row, so that the sources of one category do not run into the next.
    ParamSourceSet own;
    insertRows(row.sources, &own);
    addParamDefsForParamSources(&own);
    table.insert(CategoryInfo(ElementId(row.id), row.objectType, row.scheduleable, row.legendable,
                              row.familyBased, row.tagType, ElementId(row.tagCategoryId),
                              row.hasAttr, AString(row.owningDiscipline),
                              AString(row.buildingSystem), own, row.okForInplaceFamily));
  }
  // A second pass over the finished table fills the reverse map. getTagForCategory reads the row
  // and getCategoryForTag reads this map, so the two directions agree only while both come from
  // the same rows.
  for (const CategoryInfo& info : table) {
    if (info.getTagType() == TT_None) continue;
    DBG_ASSERT_MSG(info.getTagCategoryId().isValid(), "a tagged category has its tag category");
    tagCategoryMap().insert(info.getTagCategoryId(), info.getCategoryId());
  }
}

const qel::Set<CategoryInfo>& getCategoryInfo() { return infoTable(); }

const CategoryInfo* getCategoryInfo(ElementId category) {
  // The probe carries only the id, which is enough because the set is keyed by category id.
  return infoTable().find(CategoryInfo(category));
}

void addInstanceParamSources(ParamSourceSet* sources) {
  insertRows(instanceParamSourceRows(), sources);
}

void addTypeParamSources(bool withTypeAndFamily, ParamSourceSet* sources) {
  // "Type" and "Family" are left out by position: subspan(2) skips the first two rows. They must
  // stay first in the constant rows, and there must be at least two rows, or the wrong sources are
  // dropped.
  std::span<const ParamSourceRow> rows = typeParamSourceRows();
  insertRows(withTypeAndFamily ? rows : rows.subspan(2), sources);
}

void addParamDefsForParamSources(const ParamSourceSet* sources) {
  ParamTable* master = getMasterParamTable();
  for (const ParamSource& source : *sources) {
    // A parameter that is already defined keeps its definition, including its read-only and unique
    // flags. This also makes a repeated call harmless to the master table.
    if (master->findParamDef(source.getParamId(), nullptr)) continue;
    ParamDef* def = makeDefinition(source);
    def->setReadOnly(source.getReadOnly());
    // Set only when asked for; otherwise the definition keeps its own default.
    if (source.getUnique()) def->setRequireUnique(true);
    master->addParam(def);
  }
}

// ---------------------------------------------------------------------------------------
// Parameter and field sources

void getParamSourceForCategory(ElementId category, bool withTypeAndFamily,
                               ParamSourceSet* sources) {
  // From here on `category` is the tagged category, so the tests below, the one for kRooms
  // included, apply to its tag category as well.
  if (isTagCategory(category)) category = getCategoryForTag(category);
  const CategoryInfo* info = getCategoryInfo(category);
  if (!info) return;
  *sources = info->getParams();
  // Categories that are not model objects offer only the sources of their own row, without the
  // shared instance and type sources.
  if (info->getObjectType() != OT_Model) return;
  addInstanceParamSources(sources);
  // Has to follow the insertion of the shared instance sources, which brings kMark in; erased
  // earlier, it would come back.
  if (category == kRooms) sources->erase(ParamSource(kMark));
  // Type sources depend on hasAttr alone. A family-based row without it gets a warning and no type
  // sources.
  if (info->hasAttr())
    addTypeParamSources(withTypeAndFamily, sources);
  else if (info->getFamilyBased())
    dbgWarn(__LINE__, __FILE__, "should report having attr");
}

FieldSourceType getFieldSourceForParam(ElementId category, ElementId param) {
  ParamSourceSet sources;
  // Asks with `true` so that "Type" and "Family" are found too. The whole set is built anew for
  // each call, which counts when many parameters are asked about in a loop.
  getParamSourceForCategory(category, true, &sources);
  if (const ParamSource* found = sources.find(ParamSource(param)))
    return found->getFieldSourceType();
  dbgWarn(__LINE__, __FILE__, "could not find param");
  return FST_Instance;
}

void getParamsForCategory(ElementId category, bool withTypeAndFamily, Arr<ElementId>* ids) {
  ParamSourceSet sources;
  getParamSourceForCategory(category, withTypeAndFamily, &sources);
  for (const ParamSource& source : sources) ids->append(source.getParamId());
}

void getInstanceParamsForCategory(ElementId category, Arr<ElementId>* ids) {
  ParamSourceSet sources;
  // With `false` the shared "Type" and "Family" rows never enter the set, whatever their field
  // source is.
  getParamSourceForCategory(category, false, &sources);
  for (const ParamSource& source : sources)
    if (source.getFieldSourceType() == FST_Instance) ids->append(source.getParamId());
}

// ---------------------------------------------------------------------------------------
// Tags, schedules and families

ElementId getTagForCategory(ElementId category, bool ownTagsOnly) {
  const CategoryInfo* info = getCategoryInfo(category);
  if (!info || info->getTagType() == TT_None) return ElementId();
  // A category with a TT_Dedicated tag gives its tag category when `ownTagsOnly` is false and -1
  // when it is true.
  if (ownTagsOnly && info->getTagType() != TT_OwnTags) return ElementId();
  return info->getTagCategoryId();
}

// The invalid id is the answer for a category that tags nothing, and isTagCategory relies on that.
ElementId getCategoryForTag(ElementId tag) { return tagCategoryMap().lookup(tag, ElementId()); }

bool isTagCategory(ElementId category) { return getCategoryForTag(category).isValid(); }

bool isTaggableCategory(ElementId category, bool ownTagsOnly) {
  return getTagForCategory(category, ownTagsOnly).isValid();
}

bool isBoundModelTagCategory(ElementId tag) {
  ElementId category = getCategoryForTag(tag);
  if (!category.isValid()) return false;
  const CategoryInfo* info = getCategoryInfo(category);
  // The map is filled from the table, so a mapped category without a row means that the two no
  // longer match.
  if (!info) {
    dbgWarn(__LINE__, __FILE__, "exepected to find category");
    return false;
  }
  return info->getTagType() == TT_Dedicated && info->getObjectType() == OT_Model;
}

void getScheduleableCategories(qel::Set<ElementId>* categories) {
  for (const CategoryInfo& info : infoTable())
    if (info.getScheduleable()) categories->insert(info.getCategoryId());
}

bool isScheduleableCategory(ElementId category) {
  const CategoryInfo* info = getCategoryInfo(category);
  return info && info->getScheduleable();
}

void getFamilyBasedCategories(qel::Set<ElementId>* categories, bool withInplace) {
  for (const CategoryInfo& info : infoTable())
    if (info.getFamilyBased() || (withInplace && info.getOkForInplaceFamily()))
      categories->insert(info.getCategoryId());
  // Tag categories join whatever `withInplace` says and whatever their own rows say, whereas
  // isFamilyBasedCategory asks the row first.
  for (const auto& [tag, category] : tagCategoryMap()) categories->insert(tag);
}

bool isFamilyBasedCategory(ElementId category) {
  const CategoryInfo* info = getCategoryInfo(category);
  return info ? info->getFamilyBased() : isTagCategory(category);
}
