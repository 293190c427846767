/// \file DataExchange.h
/// The framework's data exchange between a dialog's controls and its fields: filled into
/// the controls, or read back and checked; a value that does not read or lies outside its
/// range is refused with the framework's message and the dialog stays open on it.
#pragma once

#include "tarnel/AString.h"

#include <functional>

class CWnd;

/// Thrown by `Fail` to leave the exchange; `runDataExchange` catches it.
struct DataExchangeFailure {};

class CDataExchange {
public:
  CDataExchange(CWnd* dialog, bool saveAndValidate)
      : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) {}
  /// The control being exchanged: a failure gives it the focus.
  CWnd* PrepareCtrl(unsigned id);
  /// Gives the last control the focus and ends the exchange.
  [[noreturn]] void Fail();

  CWnd* m_pDlgWnd;
  bool m_bSaveAndValidate;
  CWnd* m_pLastCtrl = nullptr;
};

/// One exchange of `window`'s controls and fields, which `exchange` (the window's
/// `DoDataExchange`) names: false when a value was refused, its control then has the focus.
bool runDataExchange(CWnd* window, bool saveAndValidate,
                     const std::function<void(CDataExchange*)>& exchange);

void DDX_Text(CDataExchange* dx, unsigned id, AString& value);
/// An integer: "Please enter an integer." when the text does not read as one.
void DDX_Text(CDataExchange* dx, unsigned id, int& value);
/// A number: "Please enter a number." when the text does not read as one.
void DDX_Text(CDataExchange* dx, unsigned id, double& value);
/// A check box's state (0, 1, 2).
void DDX_Check(CDataExchange* dx, unsigned id, int& value);
void DDX_Check(CDataExchange* dx, unsigned id, bool& value);
/// The checked button of the radio group that starts at `firstId`, by its index (-1 none).
void DDX_Radio(CDataExchange* dx, unsigned firstId, int& value);
/// When reading: "Please enter an integer between %d and %d." outside the range.
void DDV_MinMaxInt(CDataExchange* dx, int value, int minimum, int maximum);
/// An integer in the range of a spin control's buddy: a text that is no integer is refused
/// with the range as well, since the range is what the user must be told.
void DDX_TextInRange(CDataExchange* dx, unsigned id, int& value, int minimum, int maximum);
