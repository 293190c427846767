/// \file Register.h
/// The late-bound table: every building-module function the program calls by name, with the
/// module that exports it, resolved on first use. Also the program's build version text.
#pragma once

#include "tarnel/AString.h"

#include <span>
#include <string>

/// What the table hands out: callers convert it to the function's real signature (see
/// model/BuildingModules.h, which does that in one place).
using DllFnc = void (*)();

/// The building modules, by the names the table and its callers use.
inline constexpr const char* kBriskoDll = "Brisko.dll";
inline constexpr const char* kMauvelDll = "Mauvel.dll";

/// The address of `function` in `module`, or null. A name with no row gives null without
/// loading anything. A row resolved once keeps its address for the life of the process.
/// Otherwise the module is loaded from beside the executable and the export looked up; a
/// missing export gives null, a module that does not load a developer warning and null, and
/// both are tried again on the next lookup. A null `function` is a broken invariant.
DllFnc lookupDllFnc(const char* module, const char* function);

/// The build version text, as the journal header and the About box show it.
AString qelVersionString();

/// One row of the table, without its resolved address.
struct DllFncRow {
  const char* module;
  const char* function;
};

/// Every row in search order: by function name, then module name, byte by byte.
std::span<const DllFncRow> dllFncRows();

/// The file `module` is loaded from: the system's name mapped to the platform's, next to
/// the executable ("Brisko.dll" -> "<exe dir>/Brisko.so"). Empty when the executable's
/// folder is unknown, in which case nothing is loaded.
std::string buildingModulePath(const char* module);

/// For tests only; the program never calls these.
namespace registerTesting {
/// Forgets every resolved address, as at start-up, so that a test can watch resolution
/// happen (again) under its own loader. In the program a resolved row never changes.
void resetDllFncResolution();
/// Makes every lookup of `function` answer null, as for a module that does not export it;
/// null shows everything again.
void hideDllFnc(const char* function);
} // namespace registerTesting
