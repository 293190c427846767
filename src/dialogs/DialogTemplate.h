/// \file DialogTemplate.h
/// The dialog templates of the program as data: each template's controls with their ids
/// and the texts they start with, from which a dialog's window is made.
#pragma once

#include "tarnel/Arr.h"

#include <cstdint>

struct DialogControlTemplate {
  enum Kind : int32_t {
    Button = 0,
    Edit = 1,
    Static = 2,
  };

  int id;
  Kind kind;
  const wchar_t* text;
};

struct DialogTemplate {
  unsigned id;
  Arr<DialogControlTemplate> controls;
};

/// The template of that id, or null when the program has none.
const DialogTemplate* findDialogTemplate(unsigned id);
