/// \file Params.h
/// Parameter definitions: everything about a parameter but its value (id, caption, storage
/// type, text of a value both ways, grid control kind, choices), and the plain kinds.
#pragma once

#include "params/ParamStorage.h"
#include "tarnel/AObject.h"
#include "tarnel/AString.h"
#include "tarnel/Arr.h"
#include "tarnel/ElementId.h"

#include <cstdint>

class ADocument;
class ControlledConstDocAccess;

/// String ids naming the kind of grid-cell control that edits a parameter; the grids
/// register their cell controls under the same ids.
enum ParamCtrlType : int {
  kCtrlEdit = 10021,   ///< "Edit control": free text
  kCtrlCombo = 10024,  ///< "Combo control": drop-down list of choices
  kCtrlSpin = 10030,   ///< "Spin control": integer with spin buttons
  kCtrlText = 10287,   ///< "Text Control"
  kCtrlButton = 10702, ///< "Button control"
};

/// The messages of the scanners (string ids).
enum ParamMessageId : int {
  kMsgInvalidDouble = 10041,  ///< "Please enter a valid floating point number."
  kMsgInvalidInteger = 10054, ///< "Please enter a valid integer"
  kMsgIntegerBetween = 10706, ///< "Please enter an integer between %d and %d"
  kMsgInvalidAngle = 10258,   ///< "Please enter an angle"
  kMsgAngleBetween = 10715,   ///< "Please enter an angle between %d and %d degrees"
  kMsgChoiceNotFound = 10074, ///< "Could not find your specified choice"
};

/// A parameter's caption as its definition is made: the text itself, or the id of the text
/// in the string table.
struct ParamCaption {
  ParamCaption(const AString& text) : text(text) {}
  ParamCaption(const wchar_t* text) : text(text) {}
  ParamCaption(int stringId) : text(AString::loadString(stringId)) {}

  AString text;
};

/// The definition of one parameter. Values are passed untyped: `value` points to an int,
/// a double or an AString as getStorageType() says, and callers always pass the
/// definition's own type (a ParamStorage made from it gives the right slot).
class ParamDef : public AObject {
  DECLARE_SERIAL(ParamDef)
public:
  ParamDef(ElementId id, const ParamCaption& caption);

  virtual StorageTypeEnum getStorageType() const = 0;
  /// Writes the text of `*value` in the document's units into `text`.
  virtual void formatString(const ControlledConstDocAccess& access, const void* value,
                            AString* text) const = 0;
  /// The full form of the text; the same as formatString unless a kind says otherwise.
  virtual void formatStringFull(const ControlledConstDocAccess& access, const void* value,
                                AString* text) const;
  /// Reads `text` into `*value`. On failure false, `*value` as the kind leaves it, and a
  /// message for the user in `message` when that is given.
  virtual bool scanString(const ControlledConstDocAccess& access, const AString& text, void* value,
                          AString* message) const = 0;
  /// The ParamCtrlType of the control that edits the parameter.
  virtual int getCtrlType() const = 0;
  /// Appends the texts of the choices offered for `elements` of `doc`; false when the
  /// parameter offers no choices.
  virtual bool getChoiceList(ADocument* doc, const Arr<ElementId>* elements,
                             Arr<AString>* choices) const;
  /// The parameters that `*value` of this parameter disables.
  virtual void getDisabledParamIds(const void* value, Arr<ElementId>* ids) const;
  /// Every parameter that some value of this parameter may disable.
  virtual void getAllDisabledParamIds(Arr<ElementId>* ids) const;
  /// The button of a button parameter was pressed for `elements`.
  virtual bool onClickedButton(ADocument* doc, Arr<ElementId>& elements) const;

  ElementId getParamId() const { return m_paramElemId; }
  const AString& getCaption() const { return m_caption; }
  void setCaption(const AString& caption) { m_caption = caption; }
  /// Set on built-in definitions when they are registered; never stored.
  bool getRequireUnique() const { return m_requireUnique; }
  void setRequireUnique(bool requireUnique) { m_requireUnique = requireUnique; }
  bool isReadOnly() const { return m_readOnly; }
  void setReadOnly(bool readOnly) { m_readOnly = readOnly; }

protected:
  /// For reading: the invalid id, no caption.
  ParamDef() = default;

private:
  ElementId m_paramElemId;
  AString m_caption;
  bool m_requireUnique = false;
  bool m_readOnly = false;
};

/// An integer within inclusive bounds, edited with a spin control.
class ParamDefInt : public ParamDef {
  DECLARE_SERIAL(ParamDefInt)
public:
  /// For reading.
  ParamDefInt() = default;
  ParamDefInt(ElementId id, const ParamCaption& caption, int lowBound, int upBound);

  StorageTypeEnum getStorageType() const override { return StorageTypeInt; }
  /// "%d".
  void formatString(const ControlledConstDocAccess& access, const void* value,
                    AString* text) const override;
  /// A whole decimal integer within the bounds.
  bool scanString(const ControlledConstDocAccess& access, const AString& text, void* value,
                  AString* message) const override;
  int getCtrlType() const override { return kCtrlSpin; }

  int getLowBound() const { return m_lowBound; }
  int getUpBound() const { return m_upBound; }

private:
  int32_t m_lowBound = INT32_MIN;
  int32_t m_upBound = INT32_MAX;
};

/// A plain number.
class ParamDefDouble : public ParamDef {
  DECLARE_SERIAL(ParamDefDouble)
public:
  /// For reading.
  ParamDefDouble() = default;
  using ParamDef::ParamDef;

  StorageTypeEnum getStorageType() const override { return StorageTypeDouble; }
  /// "%.2f".
  void formatString(const ControlledConstDocAccess& access, const void* value,
                    AString* text) const override;
  bool scanString(const ControlledConstDocAccess& access, const AString& text, void* value,
                  AString* message) const override;
  int getCtrlType() const override { return kCtrlEdit; }
};

/// A length in the document's internal unit, shown in its display units; a sheet-sized one
/// is a size on paper (a text height) rather than a model length.
class ParamDefLength : public ParamDef {
  DECLARE_SERIAL(ParamDefLength)
public:
  /// For reading.
  ParamDefLength() = default;
  ParamDefLength(ElementId id, const ParamCaption& caption, bool sheetSized, bool allowNegatives);

  StorageTypeEnum getStorageType() const override { return StorageTypeDouble; }
  void formatString(const ControlledConstDocAccess& access, const void* value,
                    AString* text) const override;
  bool scanString(const ControlledConstDocAccess& access, const AString& text, void* value,
                  AString* message) const override;
  int getCtrlType() const override { return kCtrlEdit; }

  bool isSheetSized() const { return m_sheetSized; }
  bool getAllowNegatives() const { return m_allowNegatives; }

private:
  bool m_sheetSized = false;
  bool m_allowNegatives = false;
};

/// An angle in radians, shown in degrees; the bounds are whole degrees.
class ParamDefAngle : public ParamDef {
  DECLARE_SERIAL(ParamDefAngle)
public:
  /// For reading.
  ParamDefAngle() = default;
  ParamDefAngle(ElementId id, const ParamCaption& caption, int lowBound, int upBound);

  StorageTypeEnum getStorageType() const override { return StorageTypeDouble; }
  void formatString(const ControlledConstDocAccess& access, const void* value,
                    AString* text) const override;
  bool scanString(const ControlledConstDocAccess& access, const AString& text, void* value,
                  AString* message) const override;
  int getCtrlType() const override { return kCtrlEdit; }

  int getLowBound() const { return m_lowBound; }
  int getUpBound() const { return m_upBound; }

private:
  int32_t m_lowBound = INT32_MIN;
  int32_t m_upBound = INT32_MAX;
};

/// An area, written as whole square feet with the suffix " SF".
class ParamDefArea : public ParamDef {
  DECLARE_SERIAL(ParamDefArea)
public:
  /// For reading.
  ParamDefArea() = default;
  using ParamDef::ParamDef;

  StorageTypeEnum getStorageType() const override { return StorageTypeDouble; }
  /// "%.0f SF".
  void formatString(const ControlledConstDocAccess& access, const void* value,
                    AString* text) const override;
  /// A number, with or without the suffix; anything else is refused (without a message).
  bool scanString(const ControlledConstDocAccess& access, const AString& text, void* value,
                  AString* message) const override;
  int getCtrlType() const override { return kCtrlEdit; }
};

/// Any text, taken as typed.
class ParamDefString : public ParamDef {
  DECLARE_SERIAL(ParamDefString)
public:
  /// For reading.
  ParamDefString() = default;
  using ParamDef::ParamDef;

  StorageTypeEnum getStorageType() const override { return StorageTypeString; }
  void formatString(const ControlledConstDocAccess& access, const void* value,
                    AString* text) const override;
  bool scanString(const ControlledConstDocAccess& access, const AString& text, void* value,
                  AString* message) const override;
  int getCtrlType() const override { return kCtrlEdit; }
};

/// A longer text, edited in a text field that offers "Edit...".
class ParamDefText : public ParamDef {
  DECLARE_SERIAL(ParamDefText)
public:
  /// For reading.
  ParamDefText() = default;
  using ParamDef::ParamDef;

  StorageTypeEnum getStorageType() const override { return StorageTypeString; }
  /// As ParamDefString.
  void formatString(const ControlledConstDocAccess& access, const void* value,
                    AString* text) const override;
  bool scanString(const ControlledConstDocAccess& access, const AString& text, void* value,
                  AString* message) const override;
  int getCtrlType() const override { return kCtrlText; }
  bool getChoiceList(ADocument* doc, const Arr<ElementId>* elements,
                     Arr<AString>* choices) const override;
};

/// A font name, chosen from the installed fonts.
class ParamDefFont : public ParamDef {
  DECLARE_SERIAL(ParamDefFont)
public:
  /// For reading.
  ParamDefFont() = default;
  using ParamDef::ParamDef;

  StorageTypeEnum getStorageType() const override { return StorageTypeString; }
  /// As ParamDefString.
  void formatString(const ControlledConstDocAccess& access, const void* value,
                    AString* text) const override;
  bool scanString(const ControlledConstDocAccess& access, const AString& text, void* value,
                  AString* message) const override;
  int getCtrlType() const override { return kCtrlCombo; }
  bool getChoiceList(ADocument* doc, const Arr<ElementId>* elements,
                     Arr<AString>* choices) const override;
};

/// A push button with no value; the building modules derive their buttons from it and
/// give them their action in onClickedButton.
class ParamDefButton : public ParamDef {
  DECLARE_SERIAL(ParamDefButton)
public:
  /// For reading.
  ParamDefButton() = default;
  using ParamDef::ParamDef;

  StorageTypeEnum getStorageType() const override { return StorageTypeNone; }
  /// Never meant to be called: a developer warning, the text left alone.
  void formatString(const ControlledConstDocAccess& access, const void* value,
                    AString* text) const override;
  /// Never meant to be called: a developer warning and false.
  bool scanString(const ControlledConstDocAccess& access, const AString& text, void* value,
                  AString* message) const override;
  int getCtrlType() const override { return kCtrlButton; }
  /// The button text, as the single choice.
  bool getChoiceList(ADocument* doc, const Arr<ElementId>* elements,
                     Arr<AString>* choices) const override;

  /// Not stored.
  const AString& getButtonText() const { return m_buttonText; }
  void setButtonText(const AString& text) { m_buttonText = text; }

private:
  AString m_buttonText;
};
