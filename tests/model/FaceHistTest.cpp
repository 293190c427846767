// The face-history look-up by geometry id: only an id inside the geometry table, whose
// entry holds a face made by a known geometry step, has a history.

#include "kelgar/Face.h"
#include "kelgar/GeomTable.h"
#include "model/ElementIdUtils.h"
#include "model/TestElements.h"
#include "regen/GeomStep.h"
#include "vospin/GNode.h"

#include <gtest/gtest.h>

namespace {

using FaceHistTest = DocumentTest;

TEST_F(FaceHistTest, OnlyAFaceOfAKnownStepHasAHistory) {
  TestElem* elem = addElem();
  auto* step = new TestGStep(GStepBRepForm);
  elem->getGeomStepsForWrite().addGStep(step);
  const int stepId = step->getId();
  ASSERT_GE(stepId, 0);

  // The table refers to nodes that the element's graphics own; here the test owns them.
  Owner<GNode> face(new Face), plain(new GNode), orphan(new Face);
  GeomTable* table = elem->getGeomTableForWrite();
  const int faceId = table->addGeom(face.get(), stepId);
  const int plainId = table->addGeom(plain.get(), stepId);
  const int orphanId = table->addGeom(orphan.get(), stepId + 100); // no such step
  const int emptyId = table->addGeom(nullptr, stepId);

  FaceHist hist;
  EXPECT_EQ(getFaceHistForId(elem, faceId, &hist), ErrSuccess);
  EXPECT_EQ(hist, (FaceHist{stepId, faceId})) << "the step that made the face answers";

  const int size = elem->getGeomTable().getSize();
  struct Case {
    int id;
    const char* what;
  };
  for (const Case& c :
       {Case{-1, "negative id"}, Case{size, "the table's size"}, Case{plainId, "not a face"},
        Case{orphanId, "unknown step"}, Case{emptyId, "no geometry"}})
    EXPECT_EQ(getFaceHistForId(elem, c.id, &hist), ErrFailure) << c.what;
}

} // namespace
