// A view's display settings as stored: the OpenGL switches are kept, and settings stored
// before the switches existed read with them off.

#include "vospin/ViewDisplayMgr.h"
#include "support/ArchiveStreams.h"
#include "tarnel/AArchive.h"
#include "tarnel/ADDTable.h"

#include <gtest/gtest.h>

namespace {

/// The settings as the first stored version had them, under a name of their own.
class DisplaySettingsFirstVersion : public AObject {
  DECLARE_SERIAL(DisplaySettingsFirstVersion)
public:
  int32_t m_polygonMode = PolygonMode::kFill;
  bool m_useGDI = true;
  int32_t m_renderType = 3;
  bool m_useOpenGL = true;
};
IMPLEMENT_SERIAL(DisplaySettingsFirstVersion, AObject)
ADDTable DisplaySettingsFirstVersion::describe() {
  return ADDTable(1)
      .field<&DisplaySettingsFirstVersion::m_polygonMode>("m_polygonMode")
      .field<&DisplaySettingsFirstVersion::m_useGDI>("m_useGDI")
      .field<&DisplaySettingsFirstVersion::m_renderType>("m_renderType")
      .field<&DisplaySettingsFirstVersion::m_useOpenGL>("m_useOpenGL");
}

} // namespace

TEST(ViewDisplayMgrStore, TheOpenGLSwitchesAreKeptAndOlderSettingsReadWithThemOff) {
  ViewDisplayMgr settings;
  settings.setLighting(true);
  settings.setHiddenLineRemoval(true);
  Owner<ViewDisplayMgr> back = AArchive::loadAs<ViewDisplayMgr>(AArchive::store(settings));
  ASSERT_NE(back.get(), nullptr);
  EXPECT_TRUE(back->getLighting());
  EXPECT_FALSE(back->getShowNormals());
  EXPECT_TRUE(back->getHiddenLineRemoval());

  DisplaySettingsFirstVersion old;
  Owner<ViewDisplayMgr> upgraded = AArchive::loadAs<ViewDisplayMgr>(
      renameInStream(AArchive::store(old), "DisplaySettingsFirstVersion", "ViewDisplayMgr"));
  ASSERT_NE(upgraded.get(), nullptr);
  EXPECT_EQ(upgraded->getPolygonMode(), PolygonMode::kFill) << "the older fields read as stored";
  EXPECT_TRUE(upgraded->getUseGDI());
  EXPECT_EQ(upgraded->getViewDisplayRenderType(), 3);
  EXPECT_TRUE(upgraded->getUseOpenGL());
  EXPECT_FALSE(upgraded->getLighting());
  EXPECT_FALSE(upgraded->getShowNormals());
  EXPECT_FALSE(upgraded->getHiddenLineRemoval());
}
