/// \file ChoiceList.h
/// Choice lists: the items a choice parameter offers (a value, its text and the parameters
/// it disables), the choice definitions that store the chosen value, and the scale choices.
#pragma once

#include "params/Params.h"
#include "tarnel/AObject.h"
#include "tarnel/AString.h"
#include "tarnel/AUnits.h"
#include "tarnel/Arr.h"
#include "tarnel/ElementId.h"

#include <cstdint>

class ADocument;

/// One choice: the value stored when it is chosen, its text, and the parameters it disables
/// in the parameter grid while it is chosen.
class ComboItemInfo : public AObject {
  DECLARE_SERIAL(ComboItemInfo)
public:
  ComboItemInfo() = default;
  ComboItemInfo(int value, const AString& text) : m_value(value), m_string(text) {}
  ComboItemInfo(const ComboItemInfo&) = default;
  ComboItemInfo& operator=(const ComboItemInfo&) = default;

  int getValue() const { return m_value; }
  const AString& getString() const { return m_string; }
  const Arr<ElementId>& getDisabled() const { return m_disabledIds; }
  void clearDisabled() { m_disabledIds.clear(); }
  void addDisabled(ElementId id) { m_disabledIds.append(id); }

private:
  int32_t m_value = -1;
  AString m_string;
  Arr<ElementId> m_disabledIds;
};

/// The choices in list order. Neither values nor texts need be unique: every look-up takes
/// the first match.
class ComboChoiceList : public AObject {
  DECLARE_SERIAL(ComboChoiceList)
public:
  ComboChoiceList() = default;
  ComboChoiceList(const ComboChoiceList&) = default;
  ComboChoiceList& operator=(const ComboChoiceList&) = default;

  void assign(const ComboChoiceList& other) { m_comboInfoArr = other.m_comboInfoArr; }
  void clear() { m_comboInfoArr.clear(); }
  /// Appends an item with the string of the string table.
  void add(int value, int stringId);
  /// Appends an item with no disabled ids. While a journal older than "1.039" plays, "Yes"
  /// and "No" become "YES" and "NO", as those journals recorded them.
  void add(int value, const AString& text);
  /// Orders the items by text without regard to case; equal texts that way by case.
  void sort();
  void clearAllDisabledLists();
  void clearDisabledList(int value);
  void addDisabled(int value, ElementId id);

  bool findString(int value, AString* text) const;
  /// The value of the first item whose text equals `text` without regard to case.
  bool findValue(const AString& text, int* value) const;
  /// Appends the texts in list order.
  void getChoiceListArr(Arr<AString>* texts) const;
  /// Replaces `ids` by the disabled ids of the first item with `value`.
  void getDisabledParamIds(int value, Arr<ElementId>* ids) const;
  /// Empties `ids`, then appends the disabled ids of every item in list order.
  void getAllDisabledParamIds(Arr<ElementId>* ids) const;

  int size() const { return m_comboInfoArr.size(); }
  const ComboItemInfo& getItem(int i) const { return m_comboInfoArr[i]; }

private:
  friend void initScaleComboChoiceList(UnitsType, ElementId, ComboChoiceList*);

  const ComboItemInfo* findComboItemByValue(int value) const;
  ComboItemInfo* findComboItemByValue(int value);
  const ComboItemInfo* findComboItemByString(const AString& text) const;
  ComboItemInfo* findComboItemByString(const AString& text);

  Arr<ComboItemInfo> m_comboInfoArr;
};

/// A parameter chosen from a list; it stores the value of the chosen item. A choice
/// definition of the master table serves every document, so its working list holds the
/// choices of whoever asked last: callers ask for the choices (getChoiceList with the
/// document and elements) before they format or read a value.
class ParamDefCombo : public ParamDef {
  DECLARE_SERIAL(ParamDefCombo)
public:
  using ParamDef::ParamDef;

  StorageTypeEnum getStorageType() const override { return StorageTypeInt; }
  /// The text of the first working item with the value; none: a developer warning and the
  /// text unchanged.
  void formatString(const ControlledConstDocAccess& access, const void* value,
                    AString* text) const override;
  /// The value of the first working item with the text (without regard to case).
  bool scanString(const ControlledConstDocAccess& access, const AString& text, void* value,
                  AString* message) const override;
  int getCtrlType() const override { return kCtrlCombo; }
  /// Refills the working list for the elements and appends its texts; always true.
  bool getChoiceList(ADocument* doc, const Arr<ElementId>* elements,
                     Arr<AString>* choices) const override;
  void getDisabledParamIds(const void* value, Arr<ElementId>* ids) const override;
  void getAllDisabledParamIds(Arr<ElementId>* ids) const override;

  /// Fills `list` with the choices for `elements` of `doc` (which may be null for lists that
  /// need no document).
  virtual void getChoiceList(ADocument* doc, const Arr<ElementId>* elements,
                             ComboChoiceList* list) const = 0;

  /// The choices last asked for.
  const ComboChoiceList& getWorkingList() const { return m_workingList; }

protected:
  ParamDefCombo() = default;

private:
  // Not stored; refilled on every request for the choices.
  mutable ComboChoiceList m_workingList;
};

/// Choices fixed once by the registrar and stored with the definition.
class ParamDefComboStatic : public ParamDefCombo {
  DECLARE_SERIAL(ParamDefComboStatic)
public:
  ParamDefComboStatic() = default;
  using ParamDefCombo::getChoiceList;
  using ParamDefCombo::ParamDefCombo;

  /// Copies the stored list over `list`.
  void getChoiceList(ADocument* doc, const Arr<ElementId>* elements,
                     ComboChoiceList* list) const override;
  ComboChoiceList& getChoiceListForWrite() { return m_choiceList; }
  const ComboChoiceList& getStaticChoiceList() const { return m_choiceList; }

private:
  ComboChoiceList m_choiceList;
};

/// Choices made by a function each time they are asked for.
class ParamDefComboFunction : public ParamDefCombo {
  DECLARE_SERIAL(ParamDefComboFunction)
public:
  /// Fills the list for the elements of the document; the result is not used.
  using ChoiceListFnc = bool (*)(ComboChoiceList* list, ADocument* doc,
                                 const Arr<ElementId>* elements);

  ParamDefComboFunction() = default;
  using ParamDefCombo::getChoiceList;
  using ParamDefCombo::ParamDefCombo;

  /// Empties the list, then lets the function (when set) fill it.
  void getChoiceList(ADocument* doc, const Arr<ElementId>* elements,
                     ComboChoiceList* list) const override;
  /// Not stored.
  void setChoiceListFnc(ChoiceListFnc fnc) { m_choiceListFnc = fnc; }
  ChoiceListFnc getChoiceListFnc() const { return m_choiceListFnc; }

private:
  ChoiceListFnc m_choiceListFnc = nullptr;
};

/// The colours of the document, by colour id; optionally "Use Line Color" (-2) first.
class ParamDefColor : public ParamDefCombo {
  DECLARE_SERIAL(ParamDefColor)
public:
  ParamDefColor() = default;
  using ParamDefCombo::getChoiceList;
  using ParamDefCombo::ParamDefCombo;

  void getChoiceList(ADocument* doc, const Arr<ElementId>* elements,
                     ComboChoiceList* list) const override;
  /// Not stored.
  void enableLineColorItem(bool enable) { m_lineColorItem = enable; }
  bool isLineColorItemEnabled() const { return m_lineColorItem; }

private:
  bool m_lineColorItem = false;
};

/// The pens 0 to 16.
class ParamDefPenNumber : public ParamDefCombo {
  DECLARE_SERIAL(ParamDefPenNumber)
public:
  ParamDefPenNumber() = default;
  using ParamDefCombo::getChoiceList;
  using ParamDefCombo::ParamDefCombo;

  void getChoiceList(ADocument* doc, const Arr<ElementId>* elements,
                     ComboChoiceList* list) const override;
};

/// "Solid" (-10), then the line styles of the document by id.
class ParamDefLineStyle : public ParamDefCombo {
  DECLARE_SERIAL(ParamDefLineStyle)
public:
  ParamDefLineStyle() = default;
  using ParamDefCombo::getChoiceList;
  using ParamDefCombo::ParamDefCombo;

  void getChoiceList(ADocument* doc, const Arr<ElementId>* elements,
                     ComboChoiceList* list) const override;
};

/// 0 "No", 1 "Yes".
class ParamDefYesNo : public ParamDefCombo {
  DECLARE_SERIAL(ParamDefYesNo)
public:
  ParamDefYesNo() = default;
  using ParamDefCombo::getChoiceList;
  using ParamDefCombo::ParamDefCombo;

  void getChoiceList(ADocument* doc, const Arr<ElementId>* elements,
                     ComboChoiceList* list) const override;
};

/// Appends the texts to `out`, a line feed before every text but the first: the choices of
/// a combo cell of the grid.
void stringArrToChoiceList(const Arr<AString>& texts, AString* out);

/// Appends "Custom" (-1), then an item per listed scale of the unit system, in the list's
/// order, valued by inverse scale and disabling `paramId` (the custom scale value).
void initScaleComboChoiceList(UnitsType units, ElementId paramId, ComboChoiceList* list);
