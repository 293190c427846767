// The reader refuses what it does not know and values outside their domain, rather than
// skipping or keeping them: a damaged name or number must never load as something else.
#include "support/ArchiveStreams.h"
#include "tarnel/AArchive.h"
#include "tarnel/AUnits.h"
#include "tarnel/ArchiveTestModel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

// The first framed occurrence of `from` replaced by `to` (same length), so that one name of
// the stream changes and every other stays.
std::string renameFirst(std::string bytes, const std::string& from, const std::string& to) {
  uint32_t n = static_cast<uint32_t>(from.size());
  std::string framed = std::string(reinterpret_cast<const char*>(&n), 4) + from;
  size_t at = bytes.find(framed);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) bytes.replace(at + 4, from.size(), to);
  return bytes;
}

// The version stored after the level name `level` (its last occurrence: the class's own
// name comes first, followed by its shape).
std::string withLevelVersion(std::string bytes, const std::string& level, uint32_t version) {
  uint32_t n = static_cast<uint32_t>(level.size());
  size_t at = bytes.rfind(std::string(reinterpret_cast<const char*>(&n), 4) + level);
  EXPECT_NE(at, std::string::npos) << level;
  if (at != std::string::npos) std::memcpy(&bytes[at + 4 + level.size()], &version, 4);
  return bytes;
}

std::string refusal(const std::function<void()>& read) {
  try {
    read();
  } catch (const Archive::Exception& e) {
    return e.what();
  }
  return "(accepted)";
}

} // namespace

TEST(StrictRead, UnknownNamesAndNewerVersionsAreRefused) {
  TestCircle circle;
  circle.m_radius = 2;
  const std::string circleBytes = AArchive::store(circle);
  TestVersioned versioned;
  const std::string versionedBytes = AArchive::store(versioned);
  TestVersionedOld old;
  const std::string oldBytes =
      renameInStream(AArchive::store(old), "TestVersionedOld", "TestVersioned");

  struct Case {
    const char* what;
    std::string bytes;
    const char* named; ///< the refusal names this
  };
  const Case cases[] = {
      {"an unknown class", renameFirst(circleBytes, "TestCircle", "TestCircXe"), "TestCircXe"},
      {"an unknown level of a known class", renameFirst(circleBytes, "TestShape", "TestShapX"),
       "TestShapX"},
      {"an unknown field", renameFirst(versionedBytes, "m_count", "m_cXunt"), "m_cXunt"},
      {"an unknown field of old data", renameFirst(oldBytes, "m_dropped", "m_droXped"),
       "m_droXped"},
      {"a newer version", withLevelVersion(versionedBytes, "TestVersioned", 3), "version 3"},
  };
  for (const Case& c : cases) {
    std::string why = refusal([&] { AArchive::load(c.bytes); });
    EXPECT_NE(why.find(c.named), std::string::npos) << c.what << ": " << why;
  }
  // What the program knows still reads: the current form, the same version, and old data
  // with the fields its dictionary declares.
  EXPECT_NO_THROW(AArchive::load(circleBytes));
  EXPECT_NO_THROW(AArchive::load(withLevelVersion(versionedBytes, "TestVersioned", 2)));
  EXPECT_NO_THROW(AArchive::load(oldBytes));
}

TEST(StrictRead, UnitsOutsideTheirDomainAreRefused) {
  const AUnits units(UT_Metric);
  const std::string bytes = AArchive::storeValue(&units, AUnits::classInfo());
  // The six fields are the last 24 bytes, in stored order.
  enum Field { Units, Display, Accuracy, Angle, AngleAccuracy, Slope };
  auto with = [&](Field f, int32_t v) {
    std::string b = bytes;
    std::memcpy(&b[b.size() - 24 + 4 * f], &v, 4);
    return b;
  };
  struct Case {
    Field field;
    int32_t value;
    bool reads;
  };
  const Case cases[] = {
      {Display, 0, true},         {Display, 2, true},         {Display, 3, false},
      {Display, 7, false},        {Display, -1, false},       {Units, 2, false},
      {Units, 1, false}, // imperial with millimetres: the system follows the display
      {Accuracy, 0, true},        {Accuracy, 30, true},       {Accuracy, 31, false},
      {Accuracy, -1, false},      {Angle, 1, true},           {Angle, 2, false},
      {AngleAccuracy, 31, false}, {AngleAccuracy, -5, false}, {Slope, 0, true},
      {Slope, 2, false},
  };
  for (const Case& c : cases) {
    AUnits read;
    std::string b = with(c.field, c.value);
    if (c.reads)
      EXPECT_NO_THROW(AArchive::loadValue(b, &read, AUnits::classInfo()))
          << "field " << c.field << " value " << c.value;
    else
      EXPECT_THROW(AArchive::loadValue(b, &read, AUnits::classInfo()), Archive::Exception)
          << "field " << c.field << " value " << c.value;
  }
}
