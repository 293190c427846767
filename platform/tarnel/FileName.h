/// \file FileName.h
/// File names as the program holds them (wide text) and as the system takes them (bytes):
/// a mapping that gives every byte string back unchanged, UTF-8 or not.
#pragma once

#include "tarnel/AString.h"

#include <string>
#include <string_view>

/// The name in `bytes` as text: well-formed UTF-8 is decoded; each byte of an ill-formed
/// part becomes the lone surrogate U+DC00 + byte, which no decoded character can be. Two
/// distinct byte strings never give one text.
AString fileNameFromBytes(std::string_view bytes);

/// The bytes of a name made by fileNameFromBytes (or of any text): the surrogates
/// U+DC80 to U+DCFF give their byte back, every other character its UTF-8.
std::string fileNameBytes(const AString& name);
