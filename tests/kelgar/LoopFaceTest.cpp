// Flat faces bounded by loops of curves: their hatching (lines spaced across the face,
// broken at holes, refused when absurdly fine) and their stored form.

#include "kelgar/LoopFace.h"
#include "kelgar/CurveLoop.h"
#include "tarnel/AArchive.h"
#include "vospin/GCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

CurveLoop square(double x0, double y0, double size) {
  CurveLoop loop;
  const Vec3 p[] = {{x0, y0, 0}, {x0 + size, y0, 0}, {x0 + size, y0 + size, 0}, {x0, y0 + size, 0}};
  for (int i = 0; i < 4; ++i) loop.append(Owner<GCurve>(new GLine(p[i], p[(i + 1) % 4])));
  return loop;
}

LoopFace squareWithHole() {
  std::vector<CurveLoop> loops;
  loops.push_back(square(0.5, 0.5, 10));
  loops.push_back(square(4.5, 4.5, 1));
  return LoopFace(std::move(loops), Plane());
}

} // namespace

TEST(LoopFace, HatchingSpansTheFaceAndBreaksAtHoles) {
  struct Case {
    const char* what;
    FillPattern pattern;
    bool ok;
    int lines;
  } cases[] = {
      // Lines at y = 1 .. 10: the one at y = 5 crosses the hole and is cut in two.
      {"one family", {AString("L"), 1, 1.0, 0.0}, true, 11},
      {"two families cross", {AString("X"), 2, 1.0, 0.0}, true, 22},
      {"a solid fill draws no line", {AString("SOLID"), 0, 1.0, 0.0}, true, 0},
      {"no spacing", {AString("L"), 1, 0.0, 0.0}, false, 0},
      {"a spacing that is not a number", {AString("L"), 1, std::nan(""), 0.0}, false, 0},
      {"far too fine", {AString("L"), 1, 1e-9, 0.0}, false, 0},
  };
  for (const Case& c : cases) {
    LoopFace face = squareWithHole();
    EXPECT_EQ(face.computeHatching(c.pattern, Trf(), 7), c.ok) << c.what;
    EXPECT_EQ(face.getHatchLineCount(), c.lines) << c.what;
    for (int i = 0; i < face.getHatchLineCount(); ++i) {
      Vec3 a, b;
      face.getHatchLine(i, &a, &b);
      const Vec3 mid = vecScale(vecAdd(a, b), 0.5);
      EXPECT_FALSE(mid.x > 4.5 && mid.x < 5.5 && mid.y > 4.5 && mid.y < 5.5)
          << c.what << ": inside the hole";
    }
  }
}

TEST(LoopFace, StoredFacesReadBackAndInconsistentOnesAreRefused) {
  LoopFace face = squareWithHole();
  ASSERT_TRUE(face.computeHatching({AString("L"), 1, 2.0, 0.5}, Trf(), 3));
  const std::string bytes = AArchive::store(face);
  Owner<LoopFace> back = AArchive::loadAs<LoopFace>(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->getLoopCount(), 2);
  EXPECT_EQ(back->getLoopCurves(1).size(), 4u);
  EXPECT_EQ(back->getHatchLineCount(), face.getHatchLineCount());
  EXPECT_EQ(back->getHatchColorId(), 3);
  EXPECT_FALSE(back->isDegenerate(1e-9));
  // A face whose loops claim more curves than it holds cannot be read.
  std::vector<CurveLoop> loops;
  loops.push_back(square(0, 0, 1));
  LoopFace one(std::move(loops), Plane());
  std::string broken = AArchive::store(one);
  // The loop sizes are stored as one 32-bit 4: make it 5.
  const std::string four("\x04\x00\x00\x00", 4), five("\x05\x00\x00\x00", 4);
  const size_t at = broken.rfind(four);
  ASSERT_NE(at, std::string::npos);
  broken.replace(at, 4, five);
  EXPECT_THROW(AArchive::loadAs<LoopFace>(broken), Archive::Exception);
}
