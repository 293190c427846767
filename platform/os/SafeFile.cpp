#include "os/SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>

namespace {

[[noreturn]] void refuse(const std::string& path, const std::string& why, int error = 0) {
  throw FileWriteError("cannot write " + path + ": " + why, error);
}

std::string reason(int error) { return std::strerror(error); }

// Refused for the system's error `error`, which the caller can tell apart.
[[noreturn]] void refuseFor(const std::string& path, int error) {
  refuse(path, reason(error), error);
}

class Fd {
public:
  explicit Fd(int fd = -1) : m_fd(fd) {}
  ~Fd() {
    if (m_fd >= 0) ::close(m_fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return m_fd; }
  void reset(int fd) {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = fd;
  }
  /// Closes now; the error of close, or 0.
  int close() {
    int fd = m_fd;
    m_fd = -1;
    return fd >= 0 && ::close(fd) != 0 ? errno : 0;
  }

private:
  int m_fd;
};

struct Target {
  std::string path;   ///< the file that is written: the link's target for a link
  std::string folder; ///< its folder
  std::string name;   ///< its name in the folder
  bool exists = false;
  struct stat st {};
};

Target resolve(const std::string& path, const SafeWriteRules& rules) {
  if (path.empty()) refuse(path, "no file name");
  Target t;
  t.path = path;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno != ENOENT) refuseFor(path, errno);
  } else {
    if (S_ISLNK(st.st_mode)) {
      // Written through to the file the link names, so the link stays a link.
      char* real = ::realpath(path.c_str(), nullptr);
      if (!real)
        refuse(path,
               "it is a symbolic link to nothing that can be written (" + reason(errno) + ")");
      t.path = real;
      std::free(real);
      if (::lstat(t.path.c_str(), &st) != 0) refuseFor(path, errno);
    }
    if (!S_ISREG(st.st_mode)) refuse(path, "it is not a regular file");
    t.exists = true;
    t.st = st;
  }
  size_t slash = t.path.rfind('/');
  t.folder = slash == std::string::npos ? "." : slash == 0 ? "/" : t.path.substr(0, slash);
  t.name = slash == std::string::npos ? t.path : t.path.substr(slash + 1);
  if (t.name.empty() || t.name == "." || t.name == "..") refuse(path, "no file name");

  if (t.exists) {
    if (rules.exclusive) refuse(path, "the file exists");
    if ((t.st.st_mode & 0222) == 0) refuse(path, "the file is read-only", EACCES);
    uid_t me = ::geteuid();
    if (me != 0 && t.st.st_uid != me) refuse(path, "the file belongs to another user", EACCES);
    if (me != 0 && ::access(t.path.c_str(), W_OK) != 0) refuseFor(path, errno);
    // Only a file of the kind being written is replaced. O_NONBLOCK: had it become a pipe
    // meanwhile, opening it must not wait for a writer.
    Fd in(::open(t.path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (in.get() < 0) refuseFor(path, errno);
    struct stat now {};
    if (::fstat(in.get(), &now) != 0 || !S_ISREG(now.st_mode) || now.st_ino != t.st.st_ino ||
        now.st_dev != t.st.st_dev)
      refuse(path, "the file changed while it was checked");
    std::string head(rules.headBytes, '\0');
    ssize_t n = ::pread(in.get(), head.data(), head.size(), 0);
    if (n < 0) refuseFor(path, errno);
    head.resize(static_cast<size_t>(n));
    if (!rules.mayReplace || !rules.mayReplace(head))
      refuse(path, "a file of another kind is there; it was not replaced");
  }
  return t;
}

std::string uniqueText() {
  static std::random_device device;
  static std::mt19937_64 rng((static_cast<uint64_t>(device()) << 32) ^ device() ^
                             static_cast<uint64_t>(::getpid()));
  static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string s(10, '0');
  for (char& c : s) c = digits[rng() % 36];
  return s;
}

void writeAll(int fd, std::string_view bytes, const std::string& path) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      refuseFor(path, errno);
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
}

} // namespace

std::string temporaryNameFor(const std::string& name, const std::string& unique, size_t nameMax) {
  const std::string tail = "." + unique + ".tmp";
  size_t room = nameMax > tail.size() + 1 ? nameMax - tail.size() - 1 : 0;
  std::string stem = name.substr(0, room);
  // Cut at a character boundary, so that the name stays valid UTF-8.
  if (stem.size() < name.size())
    while (!stem.empty() && (static_cast<unsigned char>(name[stem.size()]) & 0xC0) == 0x80)
      stem.pop_back();
  return "." + stem + tail;
}

void writeFileSafely(const std::string& path, std::string_view bytes, const SafeWriteRules& rules) {
  const Target t = resolve(path, rules);

  Fd folder(::open(t.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0) refuseFor(path, errno);
  long nameMax = ::fpathconf(folder.get(), _PC_NAME_MAX);
  if (nameMax <= 0) nameMax = NAME_MAX;

  // A name of our own making, created exclusively: a file or link someone put there under
  // that name is never opened.
  std::string temp;
  Fd out;
  for (int attempt = 0; out.get() < 0; ++attempt) {
    temp = temporaryNameFor(t.name, uniqueText(), static_cast<size_t>(nameMax));
    out.reset(::openat(folder.get(), temp.c_str(),
                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                       t.exists ? 0600 : 0666));
    if (out.get() < 0 && (errno != EEXIST || attempt == 20)) refuseFor(path, errno);
  }

  auto removeTemp = [&] { ::unlinkat(folder.get(), temp.c_str(), 0); };
  try {
    if (t.exists) {
      // The replaced file's permissions; root keeps its owner too. A group the writer may
      // not give is left as it comes.
      if (::geteuid() == 0) {
        if (::fchown(out.get(), t.st.st_uid, t.st.st_gid) != 0) refuseFor(path, errno);
      } else if (::fchown(out.get(), static_cast<uid_t>(-1), t.st.st_gid) != 0) {
        errno = 0;
      }
      if (::fchmod(out.get(), t.st.st_mode & 07777) != 0) refuseFor(path, errno);
    }
    writeAll(out.get(), bytes, path);
    if (::fsync(out.get()) != 0) refuseFor(path, errno);
    if (int error = out.close()) refuseFor(path, error);
    if (rules.exclusive) {
      // link() fails rather than replace a file that appeared meanwhile.
      if (::linkat(folder.get(), temp.c_str(), folder.get(), t.name.c_str(), 0) != 0)
        refuse(path, errno == EEXIST ? "the file exists" : reason(errno), errno);
      removeTemp();
    } else if (::renameat(folder.get(), temp.c_str(), folder.get(), t.name.c_str()) != 0) {
      refuseFor(path, errno);
    }
  } catch (...) {
    removeTemp();
    throw;
  }
  // The rename itself lasts once the folder is on the disk. The file is in place by now,
  // so a folder that cannot be flushed (some file systems refuse) does not undo the write.
  ::fsync(folder.get());
}
