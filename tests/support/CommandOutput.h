/// \file CommandOutput.h
/// Runs a shell command from a test, for checking written files with tools of the system.
#pragma once

#include <cstdio>
#include <string>

/// What `command` prints on its standard output, or "" when it cannot run or fails.
inline std::string commandOutput(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  return ::pclose(pipe) == 0 ? out : std::string();
}
