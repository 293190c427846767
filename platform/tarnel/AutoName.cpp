// GUIDs from a per-thread generator seeded from the system's entropy source; the start and
// current folders kept by the process itself, in lexically normal absolute form; numbered
// file names one past the highest found in the folder.

#include "tarnel/AutoName.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <random>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// One generator per thread, seeded from the system's entropy source: GUIDs made by two
// runs, or two threads, must not repeat.
std::mt19937_64& guidEngine() {
  // The lambda runs once in each thread, on its first use of the generator, so no lock is needed.
  thread_local std::mt19937_64 engine = [] {
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device(),
                       device(), device(), device(), device()};
    return std::mt19937_64(seed);
  }();
  return engine;
}

} // namespace

AString AutoName::genGuidString() {
  std::array<uint8_t, 16> bytes{};
  auto& engine = guidEngine();
  for (size_t i = 0; i < bytes.size(); i += 8) {
    uint64_t word = engine();
    // Bytes are taken low end first by shifting, so a given seed yields the same text whatever the
    // machine's byte order.
    for (size_t k = 0; k < 8; ++k) bytes[i + k] = static_cast<uint8_t>(word >> (8 * k));
  }
  bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40); // version 4: random
  bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80); // variant 1 (RFC 4122)

  static const wchar_t kHex[] = L"0123456789ABCDEF";
  std::wstring text = L"{";
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Hyphens before bytes 4, 6, 8 and 10 give groups of 8, 4, 4, 4 and 12 digits.
    if (i == 4 || i == 6 || i == 8 || i == 10) text += L'-';
    text += kHex[bytes[i] >> 4];
    text += kHex[bytes[i] & 0x0F];
  }
  text += L'}';
  return AString(std::move(text));
}

// Affects the calling thread only, since each thread has its own generator.
void AutoName::seedGuids(uint64_t seed) { guidEngine().seed(seed); }

// --- folders and paths -----------------------------------------------------------------------

namespace {

// The lock guards both strings. An empty start means not yet determined.
struct Folders {
  std::mutex lock;
  std::string start;   // UTF-8, absolute
  std::string current; // empty: the start folder
};

Folders& folders() {
  // Never deleted, so the folders stay usable while static objects are destroyed at exit.
  static auto* f = new Folders;
  return *f;
}

std::string processDirectory() {
  std::vector<char> buffer(4096);
  // ERANGE means the buffer is too small, so it doubles from 4096 bytes; after a failure at 2 MiB,
  // or any other error, the root stands in.
  while (!::getcwd(buffer.data(), buffer.size())) {
    if (errno != ERANGE || buffer.size() > (1u << 20)) return "/";
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

// Lexically normal absolute form of an absolute path: "/" separators, no ".", "..", or
// empty steps, no trailing "/".
std::string normalAbsolute(const std::string& path) {
  std::vector<std::string> steps;
  size_t i = 0;
  // The bound includes path.size() so that a path ending in "/" finishes with one harmless empty
  // step. "/a/./b/../c/" gives the steps a and c, hence "/a/c".
  while (i <= path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    std::string step = path.substr(i, j - i);
    if (step == "..") {
      // At the root ".." has nothing to remove and is dropped: "/../a" becomes "/a". Symbolic
      // links are not consulted.
      if (!steps.empty()) steps.pop_back();
    } else if (!step.empty() && step != ".") {
      steps.push_back(step);
    }
    i = j + 1;
  }
  std::string out;
  for (const auto& s : steps) out += "/" + s;
  return out.empty() ? "/" : out;
}

std::string slashes(std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

std::string startUtf8() {
  Folders& f = folders();
  std::lock_guard<std::mutex> guard(f.lock);
  // The first call fixes the start folder; later changes of the process's directory do not move
  // it.
  if (f.start.empty()) f.start = normalAbsolute(processDirectory());
  return f.start;
}

std::string currentUtf8() {
  // Fetched before the lock is taken: startUtf8 locks the same mutex, which is not recursive.
  std::string start = startUtf8();
  Folders& f = folders();
  std::lock_guard<std::mutex> guard(f.lock);
  return f.current.empty() ? start : f.current;
}

// The folder must already be absolute. An empty path yields the folder itself, and "../x" against
// "/a/b" yields "/a/x".
std::string absoluteAgainst(const std::string& path, const std::string& folder) {
  std::string p = slashes(path);
  if (!p.empty() && p[0] == '/') return normalAbsolute(p);
  return normalAbsolute(folder + "/" + p);
}

} // namespace

AString AutoName::startDirectory() { return AString(startUtf8()); }

void AutoName::setStartDirectory(const AString& folder) {
  // A relative start folder is resolved against the operating system's current folder, not the
  // program's own.
  std::string absolute = absoluteAgainst(folder.astr(), processDirectory());
  Folders& f = folders();
  std::lock_guard<std::mutex> guard(f.lock);
  f.start = absolute;
}

AString AutoName::currentDirectory() { return AString(currentUtf8()); }

void AutoName::setCurrentDirectory(const AString& folder) {
  // Resolved before locking, because currentUtf8 takes the lock itself. The result is at least
  // "/", so an empty current keeps meaning "not set".
  std::string absolute = absoluteAgainst(folder.astr(), currentUtf8());
  Folders& f = folders();
  std::lock_guard<std::mutex> guard(f.lock);
  f.current = absolute;
}

void AutoName::currentDirectoryFromFile(const AString& file) {
  std::string absolute = absoluteAgainst(file.astr(), currentUtf8());
  size_t slash = absolute.rfind('/');
  // A normal absolute path always contains a "/", so rfind succeeds. "/a/b.txt" gives "/a", while
  // "/b.txt" has its slash at 0 and gives the root.
  setCurrentDirectory(AString(slash == 0 ? std::string("/") : absolute.substr(0, slash)));
}

AString AutoName::absolutePath(const AString& path) {
  return AString(absoluteAgainst(path.astr(), currentUtf8()));
}

AString AutoName::relativizePath(const AString& path, const AString& folder) {
  std::string p = absoluteAgainst(path.astr(), currentUtf8());
  std::string base = absoluteAgainst(folder.astr(), currentUtf8());
  // The root is the one folder ending in "/", so the prefix test below would not fit it; dropping
  // the first character is enough.
  if (base == "/") return AString(p.substr(1));
  // The character after the prefix must be "/", or "/ab/c" would pass as lying inside "/a". The
  // folder itself is not inside itself and comes back absolute.
  if (p.size() > base.size() && p.compare(0, base.size(), base) == 0 && p[base.size()] == '/')
    return AString(p.substr(base.size() + 1));
  return AString(p);
}

AString AutoName::unrelativizePath(const AString& path, const AString& folder) {
  // The folder may itself be relative, so it is first resolved against the current folder.
  return AString(absoluteAgainst(path.astr(), absoluteAgainst(folder.astr(), currentUtf8())));
}

bool AutoName::fileExists(const AString& path) {
  if (path.isEmpty()) return false;
  struct stat st {};
  // stat follows symbolic links, so a link to a regular file counts and a directory does not.
  return ::stat(absolutePath(path).astr().c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

AString AutoName::newFile(const AString& folder, const AString& base, const AString& extension) {
  std::string dir = absoluteAgainst(folder.astr(), currentUtf8());
  std::string prefix = base.astr();
  std::string suffix = "." + extension.astr();
  // One past the highest number already there, so that names follow the order of creation.
  long highest = 0;
  // A folder that cannot be opened leaves highest at 0, and the open call below then reports the
  // error.
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d)) {
      std::string name = e->d_name;
      // Leaves room for at least one character between prefix and suffix, so the two cannot
      // overlap and the length computed for digits stays positive.
      if (name.size() <= prefix.size() + suffix.size()) continue;
      // Case is ignored here and for the suffix, so "Journal0007.TXT" counts for "journal" and
      // "txt".
      if (strncasecmp(name.c_str(), prefix.c_str(), prefix.size()) != 0) continue;
      if (strcasecmp(name.c_str() + name.size() - suffix.size(), suffix.c_str()) != 0) continue;
      std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
      // Nine digits at most fit even a 32-bit long, so stol cannot overflow.
      if (digits.empty() || digits.size() > 9 ||
          digits.find_first_not_of("0123456789") != std::string::npos)
        continue;
      highest = std::max(highest, std::stol(digits));
    }
    ::closedir(d);
  }
  // Gaps are not filled: with 0001 and 0007 present, the first try is 0008. Names taken meanwhile
  // are skipped until the 1001st collision, which throws.
  for (long n = highest + 1;; ++n) {
    char number[32];
    std::snprintf(number, sizeof number, "%04ld", n);
    std::string path = (dir == "/" ? "" : dir) + "/" + prefix + number + suffix;
    // O_EXCL makes the check and the creation one step, so two programs cannot both get the same
    // name.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      return AString(path);
    }
    // Someone took the name meanwhile: try the next one. Anything else is final.
    if (errno != EEXIST || n > highest + 1000)
      throw AutoNameError("cannot create a new file " + prefix + number + suffix + " in " + dir +
                          ": " + std::strerror(errno));
  }
}
