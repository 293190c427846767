// The built-in parameters of the program's own element kinds (cameras, lights, viewports and
// views, types, the element base). The master table is filled once at start-up, in the
// kernel and before any layer above registers itself, so the registrars of the kinds that
// live in the views sit here too.

#include "params/ParamRegistrars.h"

#include "family/FamilyTagsZolmo.h"
#include "model/MessageIds.h"
#include "params/ChoiceList.h"
#include "params/ParamId.h"
#include "params/ParamTable.h"
#include "params/Params.h"

#include <cstdint>

namespace {

// Camera parameters.
constexpr int kViewScaleCaption = 10316;  // "View Scale"
constexpr int kScaleValueCaption = 10317; // "Scale Value    1:"

// Type parameters.
constexpr int kFamilyAndTypeCaption = 10773;

// Element parameters.
constexpr int kIdCaption = 10148;
constexpr int kDeletableCaption = 38571;
constexpr int kLockedCaption = 38673;

// Light parameters.
constexpr int kLightsCaption = 10575; // "Lights"

// View parameters.
constexpr int kViewportCaption = 10781;

ParamDef* makeYesNoStatic(ElementId id, int captionStringId) {
  auto* def = new ParamDefComboStatic(id, captionStringId);
  def->getChoiceListForWrite().add(0, msg::kNo);
  def->getChoiceListForWrite().add(1, msg::kYes);
  return def;
}

ParamDef* makeReadOnlyString(ElementId id, int captionStringId) {
  auto* def = new ParamDefString(id, captionStringId);
  def->setReadOnly(true);
  return def;
}

ParamDef* makeViewScale(ElementId id, UnitsType units) {
  auto* def = new ParamDefComboStatic(id, kViewScaleCaption);
  initScaleComboChoiceList(units, ElementId(builtInParam::kViewScaleValue),
                           &def->getChoiceListForWrite());
  return def;
}

} // namespace

void addViewerParams(ParamTable* table) {
  // Eye and target elevations, then the six clip offsets (lengths, never negative).
  table->addParam(new ParamDefLength(ElementId(-1005000), 10295, false, true));
  table->addParam(new ParamDefLength(ElementId(-1005002), 10302, false, true));
  const int offsetCaptions[6] = {10303, 10305, 10306, 10307, 10308, 10309};
  for (int k = 0; k < 6; ++k)
    table->addParam(new ParamDefLength(ElementId(-1005100 - k), offsetCaptions[k], false, false));
  // Right, left, top, bottom, far and near clip plane on or off.
  for (int k = 0; k < 6; ++k) table->addParam(makeYesNoStatic(ElementId(-1005106 - k), 10310 + k));
  table->addParam(makeViewScale(ElementId(builtInParam::kViewScaleMetric), UT_Metric));
  table->addParam(makeViewScale(ElementId(builtInParam::kViewScaleImperial), UT_Imperial));
  table->addParam(new ParamDefInt(ElementId(builtInParam::kViewScaleValue), kScaleValueCaption,
                                  INT32_MIN, INT32_MAX));
  table->addParam(new ParamDefString(ElementId(builtInParam::kViewName), 10680));
  table->addParam(makeReadOnlyString(ElementId(-1006602), 10566));
  table->addParam(makeReadOnlyString(ElementId(builtInParam::kViewSheetNumber), 10565));
}

void registerLightElementParams(ParamTable* table) {
  // The switch, then the position's x, y and z. Model coordinates are often negative, so
  // the coordinates allow negative values.
  table->addParam(makeYesNoStatic(ElementId(builtInParam::kLightOn), kLightsCaption));
  for (ElementId id : {ElementId(builtInParam::kLightX), ElementId(builtInParam::kLightY),
                       ElementId(builtInParam::kLightZ)})
    table->addParam(new ParamDefLength(id, kLightsCaption, false, true));
}

void registerViewportParams(ParamTable* table) {
  // The viewport's own: detail number, and the shown view's name and scale (read only).
  table->addParam(new ParamDefString(ElementId(builtInParam::kViewportDetailNumber), 10566));
  table->addParam(makeReadOnlyString(ElementId(-1005203), 10680));
  table->addParam(makeReadOnlyString(ElementId(-1005204), kViewScaleCaption));
  // The viewport type's: the title tag type (of "View Title", none allowed), when the title
  // shows (never showing it disables the tag and the extension line), the extension line
  // and the box.
  table->addParam(new ParamDefFamilyTag(ElementId(-1005250), 10928, ElementId(-2000515), true));
  auto* showTitle = new ParamDefComboStatic(ElementId(-1005251), 10789);
  showTitle->getChoiceListForWrite().add(2, 10790);
  showTitle->getChoiceListForWrite().add(1, msg::kYes);
  showTitle->getChoiceListForWrite().add(0, msg::kNo);
  showTitle->getChoiceListForWrite().addDisabled(0, ElementId(-1005250));
  showTitle->getChoiceListForWrite().addDisabled(0, ElementId(-1005252));
  table->addParam(showTitle);
  table->addParam(new ParamDefYesNo(ElementId(-1005252), 10787));
  table->addParam(new ParamDefYesNo(ElementId(-1005253), 10788));
}

void registerSymbolParams(ParamTable* table) {
  table->addParam(
      makeReadOnlyString(ElementId(builtInParam::kFamilyAndType), kFamilyAndTypeCaption));
}

void registerElementParams(ParamTable* table) {
  table->addParam(
      new ParamDefInt(ElementId(builtInParam::kElementId), kIdCaption, INT32_MIN, INT32_MAX));
  table->addParam(makeYesNoStatic(ElementId(builtInParam::kDeletable), kDeletableCaption));
  table->addParam(makeYesNoStatic(ElementId(builtInParam::kLocked), kLockedCaption));
}

void registerDBViewParams(ParamTable* table) {
  table->addParam(makeReadOnlyString(ElementId(builtInParam::kViewViewport), kViewportCaption));
}

void initMasterParamTable() {
  // Each a static local: built, and its registrar run, once per process.
  static ParamTableInit viewer(&addViewerParams);
  static ParamTableInit light(&registerLightElementParams);
  static ParamTableInit viewport(&registerViewportParams);
  static ParamTableInit symbol(&registerSymbolParams);
  static ParamTableInit element(&registerElementParams);
  static ParamTableInit view(&registerDBViewParams);
}
