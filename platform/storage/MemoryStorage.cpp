/*
 * Keeps a root's class identifier and streams as a working copy apart from the medium, so that
 * dropping a root loses only what was not committed. Opening copies the medium's streams in,
 * createStream hands out a writer that appends straight to the working copy, and commit copies
 * everything back. A reader gets its own copy of the bytes, so later writes do not reach it.
 * Injected failures sit in the medium and are used up by the first matching operation.
 */
#include "storage/MemoryStorage.h"

#include <algorithm>
#include <cstring>
#include <utility>

const std::string* MemoryStorageMedium::findStream(const std::string& name) const {
  for (const auto& s : streams)
    if (s.first == name) return &s.second;
  return nullptr;
}

namespace {

// Takes an injected failure once.
void failIfAsked(std::optional<StorageError::Cause>& failure, const char* what) {
  if (!failure) return;
  const StorageError::Cause cause = *failure;
  // Cleared before the throw, so that a second try goes through: with failWrite set, one write
  // throws and the next appends.
  failure.reset();
  throw StorageError(cause, std::string("injected failure: ") + what);
}

class MemoryInStream : public StorageInStream {
public:
  explicit MemoryInStream(std::string bytes) : m_bytes(std::move(bytes)) {}
  uint64_t size() const override { return m_bytes.size(); }
  void readAt(uint64_t offset, char* out, size_t count) override {
    // Comparing with what is left avoids a sum that could wrap. Of 10 bytes, offset 8 with count 3
    // fails (3 > 2), while offset 10 with count 0 passes.
    if (offset > m_bytes.size() || count > m_bytes.size() - offset)
      throw StorageError(StorageError::invalidFile, "the stream ends before what is read");
    std::memcpy(out, m_bytes.data() + offset, count);
  }

private:
  std::string m_bytes;
};

class MemoryRoot;

class MemoryOutStream : public StorageOutStream {
public:
  MemoryOutStream(MemoryStorageMedium& medium, std::string& bytes)
      : m_medium(medium), m_bytes(bytes) {}
  void write(std::string_view bytes) override {
    if (m_closed) throw StorageError(StorageError::failed, "the stream is closed");
    failIfAsked(m_medium.failWrite, "write");
    m_bytes.append(bytes);
  }
  void close() override { m_closed = true; }

private:
  MemoryStorageMedium& m_medium;
  std::string& m_bytes;
  bool m_closed = false;
};

class MemoryRoot : public StorageRoot {
public:
  MemoryRoot(MemoryStorageMedium& medium, bool empty) : m_medium(&medium) {
    if (!empty) {
      m_classId = medium.classId;
      for (const auto& s : medium.streams)
        m_streams.emplace_back(s.first, std::make_unique<std::string>(s.second));
    }
  }
  StorageClassId getClassId() const override { return m_classId; }
  void setClassId(const StorageClassId& id) override { m_classId = id; }
  std::vector<std::string> getStreamNames() const override {
    std::vector<std::string> names;
    for (const auto& s : m_streams) names.push_back(s.first);
    return names;
  }
  std::unique_ptr<StorageInStream> openStream(const std::string& name) override {
    for (const auto& s : m_streams)
      if (s.first == name) return std::make_unique<MemoryInStream>(*s.second);
    return nullptr;
  }
  std::unique_ptr<StorageOutStream> createStream(const std::string& name) override {
    checkStreamName(name);
    MemoryStorageMedium& medium = live();
    failIfAsked(medium.failCreateStream, "stream creation");
    auto it = std::find_if(m_streams.begin(), m_streams.end(),
                           [&](const auto& s) { return s.first == name; });
    if (it == m_streams.end())
      it = m_streams.insert(m_streams.end(), {name, std::make_unique<std::string>()});
    it->second->clear();
    return std::make_unique<MemoryOutStream>(medium, *it->second);
  }
  void commit() override {
    MemoryStorageMedium& medium = live();
    // Comes before the medium is touched, so a failed commit leaves the previous one whole.
    failIfAsked(medium.failCommit, "commit");
    medium.classId = m_classId;
    medium.streams.clear();
    for (const auto& s : m_streams) medium.streams.emplace_back(s.first, *s.second);
    ++medium.commits;
  }
  // Later createStream and commit calls throw through live(), while reading still works from the
  // working copy.
  void release() override { m_medium = nullptr; }

private:
  MemoryStorageMedium& live() {
    if (!m_medium) throw StorageError(StorageError::failed, "the storage was released");
    return *m_medium;
  }

  MemoryStorageMedium* m_medium;
  StorageClassId m_classId{};
  // Each string is allocated on its own, so the reference a MemoryOutStream holds stays valid when
  // the vector grows.
  std::vector<std::pair<std::string, std::unique_ptr<std::string>>> m_streams;
};

} // namespace

std::unique_ptr<StorageRoot> openMemoryStorage(MemoryStorageMedium& medium, bool empty) {
  return std::make_unique<MemoryRoot>(medium, empty);
}
