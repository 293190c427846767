// Checks the offscreen GL context by drawing into it and reading the pixels back, and checks that
// a picture survives a trip through a PNG file. The drawing tests keep one order: make a context
// current at a size, draw, then copy the framebuffer into a PixelImage and compare exact colours.
// GL counts rows from the bottom and the picture from the top, so expected positions are turned
// over. The PNG test needs no context, only files in the temporary folder.
#define GL_GLEXT_PROTOTYPES 1
#include "gl/GLContext.h"
#include "gl/PixelImage.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

std::string tempPath(const char* name) {
  // The process id keeps test runs that overlap from writing over each other's files.
  return (std::filesystem::temp_directory_path() /
          (std::string("zolmo-gl-") + std::to_string(getpid()) + "-" + name))
      .string();
}

} // namespace

TEST(GLContext, DrawsOffscreenInTheCompatibilityProfileOnTheSoftwareRenderer) {
  GLContext context;
  ASSERT_TRUE(context.isValid()) << context.getError();
  ASSERT_TRUE(context.makeCurrent(80, 60));
  EXPECT_NE(context.getRenderer().find("llvmpipe"), std::string::npos) << context.getRenderer();
  GLint depthBits = 0;
  glGetIntegerv(GL_DEPTH_BITS, &depthBits);
  // Without depth bits the depth test would pass everything, and the blue square would cover the
  // green one.
  EXPECT_GE(depthBits, 16);

  // A fixed-function picture: a white clear, one red horizontal line across row 10 from the
  // bottom, a green square at z 0.5 and a blue one drawn after it at z -0.5, behind it.
  glViewport(0, 0, 80, 60);
  glClearColor(1, 1, 1, 1);
  glClearDepth(1.0);
  glEnable(GL_DEPTH_TEST);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // One unit is one pixel, and a larger z is nearer: z 0.5 lands at depth 0.25, z -0.5 at 0.75.
  glOrtho(0, 80, 0, 60, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glColor3d(1, 0, 0);
  glBegin(GL_LINES);
  // The half puts the line through the centres of pixel row 10; at a whole number it would run
  // along the edge between two rows.
  glVertex3d(0, 10.5, 0);
  glVertex3d(80, 10.5, 0);
  glEnd();
  auto square = [](double r, double g, double b, double z) {
    glColor3d(r, g, b);
    glBegin(GL_QUADS);
    glVertex3d(40, 30, z);
    glVertex3d(60, 30, z);
    glVertex3d(60, 50, z);
    glVertex3d(40, 50, z);
    glEnd();
  };
  square(0, 1, 0, 0.5);
  square(0, 0, 1, -0.5);
  glFinish();

  PixelImage picture;
  context.readPixels(&picture);
  ASSERT_EQ(picture.getWidth(), 80);
  ASSERT_EQ(picture.getHeight(), 60);
  // Rows are read top first: row 10 from the bottom is row 49 from the top.
  for (int x = 0; x < 80; ++x) EXPECT_EQ(picture.at(x, 49), makeColour(255, 0, 0)) << x;
  // Exactly one row's worth, so no red has spilled outside the line.
  EXPECT_EQ(picture.count(makeColour(255, 0, 0)), 80);
  // The squares cover rows 10 to 29 from the top. Blue was drawn last, so green here shows that
  // the depth test decided.
  EXPECT_EQ(picture.at(50, 20), makeColour(0, 255, 0));
  EXPECT_EQ(picture.at(5, 5), makeColour(255, 255, 255));
  context.doneCurrent();
  EXPECT_FALSE(context.isCurrent());
}

TEST(GLContext, ANewSizeMakesANewFramebufferAndTwoContextsKeepTheirOwn) {
  GLContext a, b;
  ASSERT_TRUE(a.isValid() && b.isValid());
  // The middle pair is below the smallest size: both sides are raised to 1.
  for (auto [w, h] : {std::pair{16, 8}, std::pair{0, -3}, std::pair{33, 21}}) {
    ASSERT_TRUE(a.makeCurrent(w, h));
    EXPECT_EQ(a.getWidth(), w < 1 ? 1 : w);
    EXPECT_EQ(a.getHeight(), h < 1 ? 1 : h);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  ASSERT_TRUE(b.makeCurrent(4, 4));
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // Same size as a's last one, and nothing is drawn again: the blue must have outlived b's red
  // clear.
  ASSERT_TRUE(a.makeCurrent(33, 21));
  PixelImage picture;
  a.readPixels(&picture);
  EXPECT_EQ(picture.count(makeColour(0, 0, 255)), 33L * 21);
  a.doneCurrent();
}

TEST(PixelImage, SavesAndReadsPngAndRefusesWhatIsNotOne) {
  PixelImage picture(7, 5, makeColour(10, 20, 30));
  // Marks in two opposite corners, in different colours, so that a flipped picture or swapped
  // channels would not compare equal.
  picture.set(6, 0, makeColour(255, 0, 0));
  picture.set(0, 4, makeColour(0, 0, 255));
  picture.set(99, 99, 0); // outside: nothing
  std::string path = tempPath("round.png");
  std::string error;
  ASSERT_TRUE(picture.savePng(path, &error)) << error;
  PixelImage back;
  ASSERT_TRUE(back.loadPng(path, &error)) << error;
  EXPECT_EQ(back, picture);

  std::string text = tempPath("not.png");
  std::ofstream(text) << "not a picture";
  EXPECT_FALSE(back.loadPng(text, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(back, picture); // a failed read leaves the picture as it was
  EXPECT_FALSE(back.loadPng(tempPath("missing.png")));
  EXPECT_FALSE(PixelImage().savePng(tempPath("empty.png")));
  EXPECT_FALSE(picture.savePng("/nonexistent-folder/x.png"));
  std::remove(path.c_str());
  std::remove(text.c_str());
}
