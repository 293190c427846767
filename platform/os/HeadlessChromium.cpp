// Runs chromium headless as a child process: no shell between, its output into a file of
// the run's own folder, its profile in that folder too, so that runs never share state and
// leave nothing behind.

#include "os/HeadlessChromium.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

// POSIX leaves this declaration to the program; run passes it to posix_spawn so that the browser
// inherits this process's environment.
extern char** environ;

namespace fs = std::filesystem;

namespace headlessChromium {
namespace {

constexpr const char* kProgram = "chromium";
// Kept as text because it goes straight onto the command line of `timeout`, which reads a bare
// number as seconds.
constexpr const char* kTimeLimitSeconds = "90";

// Folders are tried in PATH order and the first match wins. An empty entry, which by convention
// means the current folder, is skipped, so the working directory is not searched through one.
std::optional<fs::path> findOnPath(const char* name) {
  const char* path = std::getenv("PATH");
  if (!path) return std::nullopt;
  std::stringstream folders(path);
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    if (folder.empty()) continue;
    const fs::path candidate = fs::path(folder) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

// A folder of the run's own, removed with it.
class RunFolder {
public:
  RunFolder() {
    // mkdtemp overwrites the six X characters in place, so the pattern must be a writable string.
    // On failure m_path stays empty, which callers test before they start a run.
    std::string pattern = (fs::temp_directory_path() / "zolmo-chromium-XXXXXX").string();
    if (::mkdtemp(pattern.data())) m_path = pattern;
  }
  ~RunFolder() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    if (!m_path.empty()) fs::remove_all(m_path, ignored);
  }
  const fs::path& path() const { return m_path; }

private:
  fs::path m_path;
};

// Runs the browser with `arguments` on `address`, its standard output into `output`;
// true when it ended by itself with status 0.
bool run(const std::vector<std::string>& arguments, const std::string& address,
         const fs::path& output, const RunFolder& folder, std::string* error) {
  const std::optional<fs::path> timeout = findOnPath("timeout");
  const std::optional<fs::path> browser = findOnPath(kProgram);
  if (!browser) {
    if (error) *error = "chromium is not installed";
    return false;
  }
  std::vector<std::string> words;
  // When `timeout` is found it becomes the program started, with the browser as its argument. On
  // expiry it ends the browser and exits with a nonzero status, so the run counts as failed.
  if (timeout) words.insert(words.end(), {timeout->string(), kTimeLimitSeconds});
  words.insert(words.end(), {browser->string(), "--headless", "--no-sandbox", "--disable-gpu",
                             "--hide-scrollbars", "--no-first-run",
                             "--user-data-dir=" + (folder.path() / "profile").string()});
  words.insert(words.end(), arguments.begin(), arguments.end());
  words.push_back(address);
  // These pointers lead into the strings of `words`, which must therefore stay unchanged until the
  // spawn. The closing null marks the end of the list.
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  // The child's three standard streams are redirected before the program starts: input is empty,
  // output goes to the caller's file, and messages go to a log that disappears with the run's
  // folder.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const std::string log = (folder.path() / "chromium.log").string();
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t child = 0;
  // posix_spawn does not search PATH, hence the full path in argv[0]. It returns an error number
  // directly instead of setting errno.
  const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    if (error) *error = "chromium could not be started";
    return false;
  }
  int status = 0;
  // A signal handled by this process can interrupt the wait, so EINTR means waiting again for the
  // same child.
  while (::waitpid(child, &status, 0) < 0)
    if (errno != EINTR) break;
  // A browser killed by a signal has no exit status, so WIFEXITED is tested before the status is
  // read.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  if (error) *error = "chromium failed on " + address;
  return false;
}

} // namespace

// Uses the same lookup as run, without starting anything.
bool available() { return findOnPath(kProgram).has_value(); }

std::optional<std::string> dumpDom(const std::string& address, std::string* error) {
  // Declared first so that the folder outlives the run and the reading of its output; every return
  // removes it.
  RunFolder folder;
  if (folder.path().empty()) {
    if (error) *error = "no folder for chromium's run";
    return std::nullopt;
  }
  const fs::path output = folder.path() / "dom.html";
  if (!run({"--dump-dom"}, address, output, folder, error)) return std::nullopt;
  std::ifstream in(output, std::ios::binary);
  std::stringstream text;
  // The whole file is copied into memory before the folder goes. A run that succeeds but prints
  // nothing gives an empty string, not nullopt.
  text << in.rdbuf();
  return text.str();
}

bool screenshot(const std::string& address, const std::string& pngPath, int width, int height,
                double scale, std::string* error) {
  RunFolder folder;
  if (folder.path().empty()) {
    if (error) *error = "no folder for chromium's run";
    return false;
  }
  // A stream writes the factor briefly, 2.0 as "2" and 1.5 as "1.5", where std::to_string would
  // pad it to six decimals.
  std::ostringstream factor;
  factor << scale;
  // The browser writes the picture straight to pngPath, so it is not removed with the run's folder
  // unless the caller put it there. A width of 800 and height of 600 become
  // "--window-size=800,600".
  const std::vector<std::string> arguments{"--screenshot=" + pngPath,
                                           "--window-size=" + std::to_string(width) + "," +
                                               std::to_string(height),
                                           "--force-device-scale-factor=" + factor.str()};
  if (!run(arguments, address, folder.path() / "out.txt", folder, error)) return false;
  std::error_code ec;
  // Exit status 0 alone does not prove a picture was written, so the file must also exist and hold
  // at least one byte.
  if (fs::is_regular_file(pngPath, ec) && fs::file_size(pngPath, ec) > 0) return true;
  if (error) *error = "chromium wrote no picture of " + address;
  return false;
}

} // namespace headlessChromium
