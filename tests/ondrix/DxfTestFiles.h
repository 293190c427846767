/// \file DxfTestFiles.h
/// Drawings for the exchange tests: small DXF texts written by hand, and drawings written
/// by the independent ezdxf library through the system's Python.
#pragma once

#include <string>
#include <vector>

namespace dxftest {

/// The system's Python with ezdxf, or empty when it is absent (tests then skip, saying so).
std::string ezdxfPython();

/// Runs `script` with ezdxf imported as `ezdxf` and `path` bound to `out`; true on success.
bool writeWithEzdxf(const std::string& script, const std::string& out);

/// Reads `path` with ezdxf strictly and audits it; empty when it passes with no errors and
/// no fixes, else what was found.
std::string checkWithEzdxf(const std::string& path);

/// A DXF text of an ENTITIES section (and BLOCKS, when `blocks` is not empty) in R12 form.
std::string dxfText(const std::string& entities, const std::string& blocks = "");

} // namespace dxftest
