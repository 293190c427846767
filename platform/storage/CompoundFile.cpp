// Compound files through libgsf. Every libgsf object is held by a scoped owner, and
// children are closed and dropped before their parents. Reading keeps the file open only
// while the root lives; writing collects the streams in memory and builds the whole file
// at the commit, which the safe writer then puts in place of the target.
#include "storage/CompoundFile.h"

#include "os/SafeFile.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-output.h>
#include <gsf/gsf-utils.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr unsigned char kCompoundMagic[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// --- library messages ------------------------------------------------------------------------

std::mutex& sinkMutex() {
  static std::mutex m;
  return m;
}
LibraryMessageSink& librarySink() {
  static LibraryMessageSink sink;
  return sink;
}

// The sink runs while the lock is held, so it must not set a new sink or cause another library
// message itself: the mutex is not recursive and the thread would wait for itself. An unset sink
// drops the text.
void deliver(const std::string& text) {
  std::lock_guard<std::mutex> lock(sinkMutex());
  if (const LibraryMessageSink& sink = librarySink()) sink(text);
}

// GLib may add flag bits to the level, such as the one for fatal messages, so each level is tested
// as a bit rather than by equality, the most severe first.
const char* levelName(GLogLevelFlags level) {
  if (level & G_LOG_LEVEL_ERROR) return "ERROR";
  if (level & G_LOG_LEVEL_CRITICAL) return "CRITICAL";
  if (level & G_LOG_LEVEL_WARNING) return "WARNING";
  if (level & G_LOG_LEVEL_MESSAGE) return "Message";
  if (level & G_LOG_LEVEL_INFO) return "INFO";
  return "DEBUG";
}

// Gives lines such as "libgsf-WARNING: text"; a message without a domain is put under "GLib".
void onLibraryLog(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer) {
  deliver(std::string(domain ? domain : "GLib") + "-" + levelName(level) + ": " +
          (message ? message : ""));
}

GLogWriterOutput onStructuredLog(GLogLevelFlags level, const GLogField* fields, gsize count,
                                 gpointer) {
  const char* domain = nullptr;
  std::string message;
  for (gsize i = 0; i < count; ++i) {
    // A negative length marks a nul-terminated string; otherwise the value holds exactly that many
    // bytes and may lack a terminator, which is why the message is copied with its length.
    if (std::strcmp(fields[i].key, "GLIB_DOMAIN") == 0 && fields[i].length < 0)
      domain = static_cast<const char*>(fields[i].value);
    else if (std::strcmp(fields[i].key, "MESSAGE") == 0)
      message = fields[i].length < 0 ? std::string(static_cast<const char*>(fields[i].value))
                                     : std::string(static_cast<const char*>(fields[i].value),
                                                   static_cast<size_t>(fields[i].length));
  }
  onLibraryLog(domain, level, message.c_str(), nullptr);
  return G_LOG_WRITER_HANDLED;
}

// libgsf and GLib report what they meet on their own: to the sink, never to the terminal.
void initialiseLibrary() {
  // GLib lets the writer function be set only once in a program, so the whole setup runs under a
  // once flag. The handlers go in before gsf_init so that messages from the start-up already reach
  // the sink.
  static std::once_flag once;
  std::call_once(once, [] {
    g_log_set_default_handler(onLibraryLog, nullptr);
    g_log_set_writer_func(onStructuredLog, nullptr, nullptr);
    gsf_init();
  });
}

// --- the layout checked before the library reads it ----------------------------------------

// Sector numbers at and above this one are the allocation table's marks (free, end of a
// chain, a table's own sector), not sectors.
constexpr uint32_t kFirstMark = 0xFFFFFFFB;
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr size_t kHeaderBytes = 512;
constexpr size_t kHeaderTableEntries = 109;
constexpr size_t kDirectoryEntryBytes = 128;

using ReadAt = std::function<bool(uint64_t offset, char* out, size_t count)>;

// Built byte by byte, so neither the machine's byte order nor the alignment of `p` matters. The
// bytes are read as unsigned because a plain char of 0x80 or more could be negative and spread its
// sign over the higher bits.
uint32_t le32(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return uint32_t(u[0]) | uint32_t(u[1]) << 8 | uint32_t(u[2]) << 16 | uint32_t(u[3]) << 24;
}
uint32_t le16(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return uint32_t(u[0]) | uint32_t(u[1]) << 8;
}

// Used for contents that contradict themselves, while truncated() is for places that lie past the
// end of the file. Both throw invalidFile, and neither returns, so the checks below can go on as
// if their condition held.
[[noreturn]] void damaged(const std::string& why) {
  throw StorageError(StorageError::invalidFile, "the compound file is damaged: " + why);
}
[[noreturn]] void truncated(const std::string& what) {
  throw StorageError(StorageError::invalidFile,
                     "the compound file is truncated: it ends before " + what);
}

// The header, the allocation table and the directory of a compound file are checked before
// libgsf is asked to read it: every sector they name must start inside the file. A file cut
// short or damaged there is refused with a reason of the program's, and the library never
// meets the sectors it would complain about.
void checkCompoundLayout(uint64_t size, const ReadAt& readAt) {
  if (size < kHeaderBytes) truncated("the end of its header");
  std::string header(kHeaderBytes, '\0');
  if (!readAt(0, header.data(), header.size())) damaged("its header cannot be read");
  const char* h = header.data();
  if (le16(h + 0x1C) != 0xFFFE) damaged("its byte order mark is wrong");
  // The size is stored as a power of two: 9 means sectors of 512 bytes, 12 means 4096. Refusing
  // the rest also keeps the shift below and the buffers sized from it within bounds.
  const uint32_t shift = le16(h + 0x1E);
  if (shift != 9 && shift != 12) damaged("its sector size is not one a compound file has");
  const uint64_t sectorBytes = uint64_t(1) << shift;
  // The header fills a whole sector, so with 4096-byte sectors a file of 512 bytes is still too
  // short. This also keeps the subtraction in the sector count from wrapping around.
  if (size < sectorBytes) truncated("the end of its header");
  // The sectors that start inside the file (the header takes the place of sector -1); a
  // table's sector cut short at the end is refused when it is read, a stream's is left to
  // the library's reading of the stream.
  const uint64_t sectors = (size - sectorBytes + sectorBytes - 1) / sectorBytes;
  // With 512-byte sectors a file of 1537 bytes has (1025 + 511) / 512 = 3 sectors, numbered 0 to
  // 2, the last of them holding a single byte.
  const auto inside = [&](uint32_t sector) { return sector < sectors; };
  const uint32_t tableSectors = le32(h + 0x2C);
  const uint32_t directoryStart = le32(h + 0x30);
  const uint32_t miniTableStart = le32(h + 0x3C), miniTableSectors = le32(h + 0x40);
  uint32_t extraStart = le32(h + 0x44);
  const uint32_t extraSectors = le32(h + 0x48);
  if (tableSectors == 0) damaged("its header names no allocation table");
  // Counts from the header are bounded by the sectors the file really has before anything is sized
  // from them, so a false count cannot ask for more memory or reading than the file's length
  // warrants.
  if (tableSectors > sectors || extraSectors > sectors) truncated("its allocation table");
  if (!inside(directoryStart)) truncated("its directory");
  if (miniTableSectors > 0 && !inside(miniTableStart)) truncated("its table of small streams");

  // Where the allocation table lies: the first sectors named in the header, the rest in a
  // chain of extra sectors.
  std::vector<uint32_t> table;
  for (size_t i = 0; i < kHeaderTableEntries && table.size() < tableSectors; ++i)
    table.push_back(le32(h + 0x4C + 4 * i));
  const size_t perSector = sectorBytes / 4;
  std::string sector(sectorBytes, '\0');
  // Fills the one shared `sector` buffer, so each call overwrites what the last one read. The
  // header stands before sector 0, hence the + 1: with 512-byte sectors, sector 0 starts at byte
  // 512 and sector 2 at byte 1536.
  const auto readSector = [&](uint32_t number, const char* what) {
    if (!inside(number)) truncated(what);
    if (!readAt((uint64_t(number) + 1) * sectorBytes, sector.data(), sector.size()))
      truncated(what);
  };
  // An extra sector holds table sector numbers in all slots but the last, which names the next
  // extra sector. With 512-byte sectors that is 127 numbers and a link, so a table of 120 sectors
  // takes 109 from the header and 11 from the first extra sector. Counting up to extraSectors ends
  // the walk even if the links form a circle.
  for (uint32_t i = 0; i < extraSectors && table.size() < tableSectors; ++i) {
    readSector(extraStart, "its allocation table");
    for (size_t k = 0; k + 1 < perSector && table.size() < tableSectors; ++k)
      table.push_back(le32(sector.data() + 4 * k));
    extraStart = le32(sector.data() + 4 * (perSector - 1));
  }
  if (table.size() < tableSectors) damaged("its allocation table is incomplete");

  // Every chain the table holds stays inside the file.
  std::vector<uint32_t> next;
  // After this loop `next[n]` is the sector that follows sector n in its chain, or a mark. The
  // table's sectors must therefore be read in order: with 512-byte sectors the first one covers
  // sectors 0 to 127 and the second starts at 128.
  next.reserve(table.size() * perSector);
  for (uint32_t number : table) {
    readSector(number, "its allocation table");
    for (size_t k = 0; k < perSector; ++k) {
      const uint32_t link = le32(sector.data() + 4 * k);
      if (link < kFirstMark && !inside(link)) truncated("sector " + std::to_string(link));
      next.push_back(link);
    }
  }

  // The directory's entries start their streams inside the file (the small streams live
  // in the root's stream and are the library's to check).
  const uint32_t cutoff = le32(h + 0x38);
  uint32_t at = directoryStart;
  for (uint64_t walked = 0; at != kEndOfChain; ++walked) {
    // A sound chain visits no sector twice, so more steps than the file has sectors means it runs
    // in a circle. The second test catches marks other than the end of the chain, such as a free
    // sector, before they are used as an index.
    if (walked >= sectors || at >= next.size()) damaged("its directory's chain is broken");
    readSector(at, "its directory");
    // A directory sector is a row of 128-byte entries: 4 in a sector of 512 bytes, 32 in one of
    // 4096.
    for (size_t e = 0; e + kDirectoryEntryBytes <= sectorBytes; e += kDirectoryEntryBytes) {
      const char* entry = sector.data() + e;
      const unsigned type = static_cast<unsigned char>(entry[0x42]);
      const uint32_t start = le32(entry + 0x74);
      const uint32_t length = le32(entry + 0x78);
      // Type 5 is the root, whose stream holds the small streams, and type 2 is a stream. A stream
      // shorter than the cutoff counts its start in small sectors, so comparing it with the file's
      // sectors would be meaningless: with a cutoff of 4096, a stream of 4095 bytes is passed over
      // and one of 4096 is checked.
      const bool big = type == 5 || (type == 2 && length >= cutoff);
      if (big && length > 0 && start < kFirstMark && !inside(start))
        truncated("sector " + std::to_string(start));
    }
    at = next[at];
  }
}

// Owns one reference of a GObject.
template <class T> class GOwner {
public:
  // Takes over the caller's reference and adds none, which fits the libgsf functions that return a
  // new object.
  explicit GOwner(T* object = nullptr) : m_object(object) {}
  ~GOwner() { reset(); }
  GOwner(const GOwner&) = delete;
  GOwner& operator=(const GOwner&) = delete;
  // The source is left empty, so the reference is dropped once, by the new owner.
  GOwner(GOwner&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
  T* get() const { return m_object; }
  void reset(T* object = nullptr) {
    if (m_object) g_object_unref(m_object);
    m_object = object;
  }

private:
  T* m_object;
};

// Owns a GError.
class ErrorOwner {
public:
  ~ErrorOwner() {
    if (m_error) g_error_free(m_error);
  }
  // GLib expects the error pointer to be null when a call starts, so use a fresh owner for each
  // call that can fail.
  GError** out() { return &m_error; }
  // Also works when a call failed without filling in an error.
  std::string text() const {
    return m_error && m_error->message ? m_error->message : "unknown error";
  }
  const GError* get() const { return m_error; }

private:
  GError* m_error = nullptr;
};

// A file is opened for reading only: never created, never written, never a device or a
// pipe that would block.
StorageError openError(const std::string& path, int error) {
  return StorageError(storageCauseOf(error), "cannot open " + path + ": " + std::strerror(error));
}

// A stream of a compound file being read.
class GsfInStream : public StorageInStream {
public:
  explicit GsfInStream(GsfInput* input) : m_input(input) {}
  uint64_t size() const override { return static_cast<uint64_t>(gsf_input_size(m_input.get())); }
  void readAt(uint64_t offset, char* out, size_t count) override {
    // Compared by subtraction because offset + count could wrap around; the first test keeps the
    // subtraction itself from doing so. In a stream of 100 bytes, 10 bytes at offset 90 are
    // allowed and 11 are refused.
    if (offset > size() || count > size() - offset)
      throw StorageError(StorageError::invalidFile, "the stream ends before what is read");
    // Reading nothing succeeds even at the very end of the stream, without asking the library.
    if (count == 0) return;
    // gsf_input_seek returns true on failure, the opposite sense of the read below, which returns
    // null when it fails.
    if (gsf_input_seek(m_input.get(), static_cast<gsf_off_t>(offset), G_SEEK_SET))
      throw StorageError(StorageError::invalidFile,
                         "the stream cannot be read: the file is damaged");
    if (!gsf_input_read(m_input.get(), count, reinterpret_cast<guint8*>(out)))
      throw StorageError(StorageError::invalidFile,
                         "the stream cannot be read: the file is damaged");
  }

private:
  GOwner<GsfInput> m_input;
};

// A file that is no compound file, read as the root's one stream.
class FlatInStream : public StorageInStream {
public:
  FlatInStream(int fd, uint64_t size) : m_fd(fd), m_size(size) {}
  uint64_t size() const override { return m_size; }
  void readAt(uint64_t offset, char* out, size_t count) override {
    if (m_fd < 0) throw StorageError(StorageError::failed, "the storage was released");
    if (offset > m_size || count > m_size - offset)
      throw StorageError(StorageError::invalidFile, "the file ends before what is read");
    // One pread may give fewer bytes than asked, so pointer, count and offset move on together
    // until all is read. A signal only repeats the call, and an end of file before that means the
    // file has shrunk since its size was taken. pread leaves the descriptor's position alone, so
    // streams sharing it do not disturb each other.
    while (count > 0) {
      ssize_t n = ::pread(m_fd, out, count, static_cast<off_t>(offset));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0)
        throw StorageError(storageCauseOf(errno),
                           std::string("cannot read the file: ") + std::strerror(errno));
      if (n == 0)
        throw StorageError(StorageError::invalidFile, "the file changed while it was read");
      out += n;
      count -= static_cast<size_t>(n);
      offset += static_cast<uint64_t>(n);
    }
  }

private:
  int m_fd; // the root's, which outlives the stream
  uint64_t m_size;
};

// Shows a plain file as a storage with one stream, under the name the caller chose. It takes over
// the descriptor and closes it on release or destruction; calls that would change the storage
// throw accessDenied.
class FlatReadRoot : public StorageRoot {
public:
  FlatReadRoot(int fd, uint64_t size, std::string name)
      : m_fd(fd), m_size(size), m_name(std::move(name)) {}
  ~FlatReadRoot() override { release(); }
  StorageClassId getClassId() const override { return {}; }
  void setClassId(const StorageClassId&) override { readOnly(); }
  std::vector<std::string> getStreamNames() const override { return {m_name}; }
  std::unique_ptr<StorageInStream> openStream(const std::string& name) override {
    // A released root answers like one that lacks the stream: with null, not an exception.
    if (name != m_name || m_fd < 0) return nullptr;
    return std::make_unique<FlatInStream>(m_fd, m_size);
  }
  std::unique_ptr<StorageOutStream> createStream(const std::string&) override { readOnly(); }
  void commit() override { readOnly(); }
  void release() override {
    if (m_fd >= 0) ::close(m_fd);
    // Marks the descriptor as closed, so that the destructor's own call after an explicit release
    // does not close a number the system may have given to another file.
    m_fd = -1;
  }

private:
  [[noreturn]] static void readOnly() {
    throw StorageError(StorageError::accessDenied, "the storage is open for reading only");
  }
  int m_fd;
  uint64_t m_size;
  std::string m_name;
};

// Reads a compound file through libgsf from a source that is either a file or memory. It takes
// over the caller's reference to the source; once released it has no streams and opens none.
class GsfReadRoot : public StorageRoot {
public:
  // `bytes` keeps the memory a root read from memory reads.
  GsfReadRoot(GsfInput* source, std::string bytes = std::string()) : m_bytes(std::move(bytes)) {
    initialiseLibrary();
    // Handed to its owner before anything can throw: if the constructor fails below, the
    // destructor does not run, but the members already built still free the source and the bytes.
    m_source.reset(source);
    ErrorOwner error;
    m_file.reset(gsf_infile_msole_new(m_source.get(), error.out()));
    if (!m_file.get())
      throw StorageError(StorageError::invalidFile,
                         "not a readable compound file: " + error.text());
  }
  ~GsfReadRoot() override { release(); }
  StorageClassId getClassId() const override {
    StorageClassId id{};
    if (m_file.get()) gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(m_file.get()), id.data());
    return id;
  }
  void setClassId(const StorageClassId&) override { readOnly(); }
  std::vector<std::string> getStreamNames() const override {
    std::vector<std::string> names;
    if (!m_file.get()) return names;
    const int n = gsf_infile_num_children(m_file.get());
    for (int i = 0; i < n; ++i)
      if (const char* name = gsf_infile_name_by_index(m_file.get(), i)) names.emplace_back(name);
    return names;
  }
  std::unique_ptr<StorageInStream> openStream(const std::string& name) override {
    if (!m_file.get()) return nullptr;
    // Returns a reference of our own, which must either go to the stream or be dropped. libgsf may
    // use an infile object for a plain stream too, so the type alone does not tell; a stream
    // reports a negative number of children, a storage zero or more.
    GsfInput* child = gsf_infile_child_by_name(m_file.get(), name.c_str());
    if (!child) return nullptr;
    // A storage of that name is no stream.
    if (GSF_IS_INFILE(child) && gsf_infile_num_children(GSF_INFILE(child)) >= 0) {
      g_object_unref(child);
      return nullptr;
    }
    return std::make_unique<GsfInStream>(child);
  }
  std::unique_ptr<StorageOutStream> createStream(const std::string&) override { readOnly(); }
  void commit() override { readOnly(); }
  void release() override {
    // The file reads from the source, so it goes first. The members are declared as bytes, source,
    // file for the same reason, since destruction runs in the reverse order.
    m_file.reset();
    m_source.reset();
  }

private:
  [[noreturn]] static void readOnly() {
    throw StorageError(StorageError::accessDenied, "the storage is open for reading only");
  }
  std::string m_bytes;
  GOwner<GsfInput> m_source;
  GOwner<GsfInfile> m_file;
};

// Appends to a buffer that belongs to the GsfWriteRoot, so it must not be written to once that
// root is released or gone. Closing only refuses further writes; the commit takes what the buffer
// holds whether or not the stream was closed.
class BufferedOutStream : public StorageOutStream {
public:
  explicit BufferedOutStream(std::string& bytes) : m_bytes(bytes) {}
  void write(std::string_view bytes) override {
    if (m_closed) throw StorageError(StorageError::failed, "the stream is closed");
    m_bytes.append(bytes);
  }
  void close() override { m_closed = true; }

private:
  std::string& m_bytes;
  bool m_closed = false;
};

// Collects a class identifier and named buffers, and touches the target only in commit(). Since
// commit() leaves the buffers as they are, it can be called again after more writing; what was not
// committed before release() is lost.
class GsfWriteRoot : public StorageRoot {
public:
  GsfWriteRoot(std::string path, CompoundFileRules rules)
      : m_path(std::move(path)), m_rules(std::move(rules)) {
    initialiseLibrary();
  }
  StorageClassId getClassId() const override { return m_classId; }
  void setClassId(const StorageClassId& id) override { m_classId = id; }
  std::vector<std::string> getStreamNames() const override {
    std::vector<std::string> names;
    for (const auto& s : m_streams) names.push_back(s.first);
    return names;
  }
  std::unique_ptr<StorageInStream> openStream(const std::string&) override { return nullptr; }
  std::unique_ptr<StorageOutStream> createStream(const std::string& name) override {
    checkStreamName(name);
    if (m_released) throw StorageError(StorageError::failed, "the storage was released");
    for (auto& s : m_streams)
      if (s.first == name) {
        // Creating a stream again under the same name empties it and keeps its place in the order.
        // An earlier stream object of that name would go on appending to the same buffer.
        s.second->clear();
        return std::make_unique<BufferedOutStream>(*s.second);
      }
    m_streams.emplace_back(name, std::make_unique<std::string>());
    return std::make_unique<BufferedOutStream>(*m_streams.back().second);
  }
  void commit() override {
    if (m_released) throw StorageError(StorageError::failed, "the storage was released");
    // Built completely before the writer is called, so a failure in libgsf ends the commit with
    // the target still untouched.
    const std::string bytes = build();
    SafeWriteRules rules;
    rules.exclusive = m_rules.exclusive;
    const std::string path = m_path;
    auto mayReplace = m_rules.mayReplace;
    // The file is judged by its path: a compound file is recognised by what it holds.
    rules.headBytes = 0;
    rules.mayReplace = [mayReplace, path](std::string_view) {
      // An unset rule counts as a no.
      return mayReplace && mayReplace(path);
    };
    try {
      writeFileSafely(m_path, bytes, rules);
    } catch (const FileWriteError& e) {
      // Not every write failure carries a system error number; with zero there is nothing to
      // translate, and the cause is the general one.
      throw StorageError(e.error() ? storageCauseOf(e.error()) : StorageError::failed, e.what());
    }
  }
  void release() override {
    // Later calls to createStream and commit throw, instead of quietly making a file without the
    // streams dropped here.
    m_released = true;
    m_streams.clear();
  }

private:
  // The whole compound file, built in memory: the root's class identifier and its streams.
  std::string build() const {
    // The owners are declared parent first, so they let go in the reverse order: each child at the
    // end of its turn in the loop, then the file, then the sink.
    GOwner<GsfOutput> sink(gsf_output_memory_new());
    GOwner<GsfOutfile> file(gsf_outfile_msole_new(sink.get()));
    if (!file.get()) throw StorageError(StorageError::failed, "cannot make a compound file");
    gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(file.get()), m_classId.data());
    for (const auto& s : m_streams) {
      // FALSE asks for a stream rather than a nested storage.
      GOwner<GsfOutput> child(gsf_outfile_new_child(file.get(), s.first.c_str(), FALSE));
      if (!child.get())
        throw StorageError(StorageError::failed, "cannot make the stream " + s.first);
      const std::string& data = *s.second;
      // An empty stream is still created and closed, so it appears in the file; only the write is
      // left out.
      if (!data.empty() &&
          !gsf_output_write(child.get(), data.size(), reinterpret_cast<const guint8*>(data.data())))
        throw StorageError(StorageError::failed, "cannot write the stream " + s.first);
      // A child has to be closed before its parent is, and a failure here counts as much as a
      // failed write.
      if (!gsf_output_close(child.get()))
        throw StorageError(StorageError::failed, "cannot close the stream " + s.first);
    }
    // Closing is what completes the compound file in the sink, so the bytes are fetched only after
    // it has succeeded.
    if (!gsf_output_close(GSF_OUTPUT(file.get())))
      throw StorageError(StorageError::failed, "cannot finish the compound file");
    GsfOutputMemory* memory = GSF_OUTPUT_MEMORY(sink.get());
    // This memory belongs to the sink, which goes away on return; the result is therefore a copy.
    const guint8* data = gsf_output_memory_get_bytes(memory);
    const gsf_off_t size = gsf_output_size(sink.get());
    // Closing the file closed its sink too.
    return std::string(reinterpret_cast<const char*>(data), static_cast<size_t>(size));
  }

  std::string m_path;
  CompoundFileRules m_rules;
  StorageClassId m_classId{};
  // The buffers are held by pointer because the streams handed out keep references to them: as the
  // vector grows it moves the pointers, while the strings stay where they are.
  std::vector<std::pair<std::string, std::unique_ptr<std::string>>> m_streams;
  bool m_released = false;
};

} // namespace

// Returns the sink that was set before, so a caller can put it back later. The library is
// initialised before the lock is taken, since a message during start-up would need the same lock
// in deliver().
LibraryMessageSink setLibraryMessageSink(LibraryMessageSink sink) {
  initialiseLibrary();
  std::lock_guard<std::mutex> lock(sinkMutex());
  return std::exchange(librarySink(), std::move(sink));
}

// Needs at least eight bytes; a shorter head is no compound file, and the length is tested first
// so that the comparison stays inside it.
bool isCompoundFileHead(std::string_view head) {
  return head.size() >= sizeof kCompoundMagic &&
         std::memcmp(head.data(), kCompoundMagic, sizeof kCompoundMagic) == 0;
}

bool isCompoundFile(const std::string& path) {
  // O_NONBLOCK keeps the open from waiting on a pipe that has no writer. pread then fails on the
  // pipe, so the answer is false, as it is for a file that is missing or shorter than the
  // signature.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  char head[sizeof kCompoundMagic];
  const ssize_t n = ::pread(fd, head, sizeof head, 0);
  ::close(fd);
  return n == static_cast<ssize_t>(sizeof head) &&
         isCompoundFileHead(std::string_view(head, sizeof head));
}

// Picks the reader by the first bytes: with the signature the file goes through the layout check
// and then to libgsf, otherwise it becomes a FlatReadRoot. The descriptor opened here is closed on
// each way out except that last one, where the root takes it over.
std::unique_ptr<StorageRoot> openStorageForReading(const std::string& path,
                                                   const std::string& flatStreamName) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw openError(path, errno);
  struct stat st {};
  // Tested on the open descriptor, so it judges the very file that is read below; folders, pipes
  // and devices are turned away here.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw StorageError(StorageError::invalidFile, path + " is not a regular file");
  }
  char head[sizeof kCompoundMagic];
  // A file shorter than the signature, even an empty one, is not refused but read as a flat
  // stream.
  ssize_t n = ::pread(fd, head, sizeof head, 0);
  if (n != static_cast<ssize_t>(sizeof head) ||
      !isCompoundFileHead(std::string_view(head, sizeof head)))
    return std::make_unique<FlatReadRoot>(fd, static_cast<uint64_t>(st.st_size), flatStreamName);
  initialiseLibrary();
  try {
    checkCompoundLayout(static_cast<uint64_t>(st.st_size),
                        [fd](uint64_t offset, char* out, size_t count) {
                          // Gives true only when all the bytes asked for were read; the layout
                          // check takes an end of file or a read error as a place that is not
                          // there.
                          while (count > 0) {
                            const ssize_t got = ::pread(fd, out, count, static_cast<off_t>(offset));
                            if (got < 0 && errno == EINTR) continue;
                            if (got <= 0) return false;
                            out += got;
                            count -= static_cast<size_t>(got);
                            offset += static_cast<uint64_t>(got);
                          }
                          return true;
                        });
  } catch (...) {
    ::close(fd);
    // Passes on the same exception, so the caller still sees the reason the check gave.
    throw;
  }
  ::close(fd);
  ErrorOwner error;
  GsfInput* input = gsf_input_stdio_new(path.c_str(), error.out());
  if (!input) throw StorageError(StorageError::failed, "cannot open " + path + ": " + error.text());
  return std::make_unique<GsfReadRoot>(input);
}

// Nothing is written to disk until the root's commit().
std::unique_ptr<StorageRoot> createCompoundFile(const std::string& path, CompoundFileRules rules) {
  return std::make_unique<GsfWriteRoot>(path, std::move(rules));
}

namespace {
// The bytes of a file that is no compound file, as the one stream of a root.
class FlatBytesRoot : public StorageRoot {
public:
  FlatBytesRoot(std::string bytes, std::string name)
      : m_bytes(std::move(bytes)), m_name(std::move(name)) {}
  StorageClassId getClassId() const override { return {}; }
  void setClassId(const StorageClassId&) override {}
  std::vector<std::string> getStreamNames() const override { return {m_name}; }
  std::unique_ptr<StorageInStream> openStream(const std::string& name) override {
    if (name != m_name) return nullptr;
    // Refers to the root's bytes without copying them, so the root must outlive the stream.
    class Bytes : public StorageInStream {
    public:
      explicit Bytes(const std::string& b) : m_b(b) {}
      uint64_t size() const override { return m_b.size(); }
      void readAt(uint64_t offset, char* out, size_t count) override {
        if (offset > m_b.size() || count > m_b.size() - offset)
          throw StorageError(StorageError::invalidFile, "the stream ends before what is read");
        std::memcpy(out, m_b.data() + offset, count);
      }

    private:
      const std::string& m_b;
    };
    return std::make_unique<Bytes>(m_bytes);
  }
  std::unique_ptr<StorageOutStream> createStream(const std::string&) override {
    throw StorageError(StorageError::accessDenied, "the storage is open for reading only");
  }
  void commit() override {
    throw StorageError(StorageError::accessDenied, "the storage is open for reading only");
  }
  // Keeps the bytes, so streams already open stay readable until the root is destroyed.
  void release() override {}

private:
  std::string m_bytes;
  std::string m_name;
};
} // namespace

// The counterpart of openStorageForReading for bytes already in memory: the same signature
// decides, and the same layout check comes before libgsf.
std::unique_ptr<StorageRoot> openStorageFromBytes(std::string bytes,
                                                  const std::string& flatStreamName) {
  if (!isCompoundFileHead(bytes))
    return std::make_unique<FlatBytesRoot>(std::move(bytes), flatStreamName);
  initialiseLibrary();
  // Has to come before the bytes are moved away, as the reader looks at `bytes` itself. It refuses
  // anything shorter than the 512-byte header, which is why the kept string is long enough for the
  // move below.
  checkCompoundLayout(bytes.size(), [&bytes](uint64_t offset, char* out, size_t count) {
    if (offset > bytes.size() || count > bytes.size() - offset) return false;
    std::memcpy(out, bytes.data() + offset, count);
    return true;
  });
  // The input reads the root's own copy of the bytes, which lives as long as it does.
  std::string kept = std::move(bytes);
  // FALSE leaves the buffer with us: the input only points into `kept` and will not free it.
  GsfInput* input = gsf_input_memory_new(reinterpret_cast<const guint8*>(kept.data()),
                                         static_cast<gsf_off_t>(kept.size()), FALSE);
  if (!input) throw StorageError(StorageError::failed, "cannot read the bytes");
  // std::string's move keeps the heap buffer the input points at (the bytes are long
  // enough never to sit in the string's own small buffer).
  return std::make_unique<GsfReadRoot>(input, std::move(kept));
}
