/*
 * Assembles DXF texts by joining strings, and reaches Python's ezdxf by writing a short-lived
 * script to the temporary folder, running it through the shell and deleting it. An empty string
 * stands for success on the way back: the command runner returns one on exit status zero, and the
 * writer and the checker both build on that. The interpreter path goes into the command as it is,
 * so a caller needs a non-empty ezdxfPython() first.
 */
#include "ondrix/DxfTestFiles.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace dxftest {

namespace {
// Inside single quotes the shell takes everything literally except the quote itself, so each one
// closes the string, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
std::string quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Output counts only when the command fails; warnings printed with exit status zero are dropped.
// Callers append 2>&1 so that a Python traceback arrives as the failure text.
std::string run(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "cannot run the checker";
  char buffer[512];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  const int status = pclose(pipe);
  // A silent failure still needs some text, since an empty result would read as success.
  if (status != 0 && output.empty()) output = "the checker failed";
  return status == 0 ? "" : output;
}

std::string scriptFile(const std::string& text) {
  const auto path =
      std::filesystem::temp_directory_path() /
      ("zolmo-ezdxf-" + std::to_string(::getpid()) + "-" + std::to_string(std::rand()) + ".py");
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // script before Python opens it. The caller removes the file.
  std::ofstream(path) << text;
  return path.string();
}
} // namespace

std::string ezdxfPython() {
  // The import probe starts a Python process, so its answer is kept for the life of the program.
  static const std::string python = [] {
    const std::string p = "/usr/bin/python3";
    if (!std::filesystem::exists(p)) return std::string();
    return std::system((p + " -c 'import ezdxf' >/dev/null 2>&1").c_str()) == 0 ? p : std::string();
  }();
  return python;
}

bool writeWithEzdxf(const std::string& script, const std::string& out) {
  const std::string file =
      scriptFile("import ezdxf\npath = " + quote(out).replace(0, 0, "") + "\n" + script);
  const bool ok = run(ezdxfPython() + " " + quote(file) + " 2>&1").empty();
  std::filesystem::remove(file);
  return ok;
}

std::string checkWithEzdxf(const std::string& path) {
  const std::string file = scriptFile("import sys, ezdxf\n"
                                      "doc = ezdxf.readfile(sys.argv[1])\n"
                                      "auditor = doc.audit()\n"
                                      "problems = [str(e.message) for e in auditor.errors] + "
                                      "[str(f.message) for f in auditor.fixes]\n"
                                      "if problems:\n"
                                      "    print('\\n'.join(problems)); sys.exit(1)\n");
  const std::string result = run(ezdxfPython() + " " + quote(file) + " " + quote(path) + " 2>&1");
  std::filesystem::remove(file);
  return result;
}

// Every DXF group is a code line followed by a value line. The pieces are joined without
// separators, so entities and blocks must each end with a newline or the following 0 would run
// into their last value.
std::string dxfText(const std::string& entities, const std::string& blocks) {
  std::string s = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n";
  if (!blocks.empty()) s += "0\nSECTION\n2\nBLOCKS\n" + blocks + "0\nENDSEC\n";
  s += "0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
  return s;
}

} // namespace dxftest
