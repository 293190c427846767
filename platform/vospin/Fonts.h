/// \file Fonts.h
/// The names of the fonts installed on the machine, which font parameters offer as their
/// choices; a machine without fontconfig still gets a few generic names.
#pragma once

#include "tarnel/AString.h"
#include "tarnel/Arr.h"

#include <string_view>

/// The font family names, each once (without regard to case), sorted without regard to
/// case. Asked of fontconfig (`fc-list : family`) once per process; when that is missing or
/// answers nothing, a short list of generic names. Never empty.
Arr<AString> enumAllFonts();

/// The family names in output of `fc-list : family`: one or more comma-separated names per
/// line, with backslash escapes; empty names are dropped. In the order met, duplicates kept.
Arr<AString> fontFamiliesFromFcList(std::string_view output);
