// Sun positions and lights: their records, their parameters and commands, undo of their
// changes, and the merge of another document's records.

#include "ViewTestKit.h"

#include "model/Register.h"
#include "os/DynamicModule.h"
#include "params/ParamId.h"
#include "params/ParamTable.h"
#include "params/Params.h"
#include "tarnel/AArchive.h"
#include "views/ActionUI.h"
#include "views/LightElement.h"
#include "views/LightMgr.h"
#include "views/TimeDatePlaceElement.h"
#include "views/TimeDatePlaceMgr.h"

#include <cmath>

namespace {

// --- a lighting fixture of the building modules, as far as the light record reads it -------

double s_fixtureOrigin[3] = {1.0, 2.0, 3.0};
// What the spy returns: 0 means the fixture has an origin, and the tests use 1 for one that has
// none. The fixture's constructor puts it back to 0, but s_fixtureOrigin is not reset there, so a
// test that changes the origin must restore it.
int s_originResult = 0;

// Fills in the origin even when it returns a non-zero result, so the caller has to go by the
// result and not by the coordinates.
int spyFixtureOrigin(const Element*, double* origin) {
  for (int i = 0; i < 3; ++i) origin[i] = s_fixtureOrigin[i];
  return s_originResult;
}

// Replaces a single module function, getFamilyInstanceOrigin, with the spy. Loading and the other
// symbols go on to the system loader.
class FixtureLoader : public ModuleLoader {
public:
  // The stand-in modules answer everything else.
  ModuleHandle load(const std::string& path, std::string& failure) override {
    return systemModuleLoader().load(path, failure);
  }
  void* symbol(ModuleHandle module, const char* name) override {
    // Compares the text of the name, not its address, and ignores which module is asked.
    if (std::string(name) == "getFamilyInstanceOrigin")
      return reinterpret_cast<void*>(&spyFixtureOrigin);
    return systemModuleLoader().symbol(module, name);
  }
};

} // namespace

// The type behind a test fixture, which supplies its lumens. The light record gets to it through
// the fixture's symbol id. A negative m_lumens makes the parameter unreadable, because the request
// then falls through to Element.
class FixtureType : public Element {
  DECLARE_SERIAL(FixtureType)
public:
  FixtureType() = default;
  explicit FixtureType(const ControlledDocAccess& access) : Element(access) {}
  void move(const double* const, Arr<Atom>*) override {}
  Err getParamDouble(ElementId id, double* value) override {
    if (id.asInt() != kFixtureLumensParam || m_lumens < 0)
      return Element::getParamDouble(id, value);
    *value = m_lumens;
    return ErrSuccess;
  }
  // The brightness expected in the light data test, which later sets it to -1 to make it
  // unreadable.
  double m_lumens = 900.0;
};
IMPLEMENT_SERIAL(FixtureType, Element)
ADDTable FixtureType::describe() { return ADDTable(1); }

// A minimal lighting fixture: its category marks it as one for the light record, and its switch is
// an integer parameter. Two flags let a test make that switch impossible to read or to write,
// independently of each other.
class Fixture : public Element {
  DECLARE_SERIAL(Fixture)
public:
  Fixture() = default;
  Fixture(const ControlledDocAccess& access, ElementId type) : Element(access), m_type(type) {}
  void move(const double* const, Arr<Atom>*) override {}
  ElementId getCategoryId() const override { return ElementId(kLightingFixturesCategory); }
  ElementId getSymbolId() const override { return m_type; }
  Err getParamInt(ElementId id, int* value) override {
    // With m_readable off, even the switch parameter is handed to Element, as if the fixture did
    // not have it.
    if (id.asInt() != kFixtureOnParam || !m_readable) return Element::getParamInt(id, value);
    *value = m_on;
    return ErrSuccess;
  }
  Err setParamInt(ElementId id, int value) override {
    if (id.asInt() != kFixtureOnParam) return Element::setParamInt(id, value);
    // Refuses before touching m_on, so a failed write leaves the old state.
    if (!m_writable) return ErrFailure;
    m_on = value;
    return ErrSuccess;
  }
  ElementId m_type;
  // Starts off, so a 1 after the fixture was added shows that something switched it on.
  int m_on = 0;
  bool m_readable = true;
  bool m_writable = true;
};
IMPLEMENT_SERIAL(Fixture, Element)
ADDTable Fixture::describe() { return ADDTable(1); }

namespace {

// Runs the tests with FixtureLoader in place. The helpers that add elements use a transaction of
// their own, so a later undo() takes back a test's change and not the creation of the element.
class SunAndLights : public ViewFixture {
protected:
  SunAndLights() : m_scoped(m_loader) {
    // Clears functions resolved earlier, so getFamilyInstanceOrigin is looked up again and the spy
    // is found. The destructor clears them once more, so that later tests don't keep calling the
    // spy.
    registerTesting::resetDllFncResolution();
    s_originResult = 0;
  }
  ~SunAndLights() override { registerTesting::resetDllFncResolution(); }

  // Fetches the record from the document at each call, so no test holds on to a pointer across an
  // abort or undo.
  TimeDatePlaceMgr* suns() const {
    return getAppInfoAs<TimeDatePlaceMgr>(m_doc, AIT_TimeDatePlaceMgr);
  }
  LightMgr* lights() const { return getAppInfoAs<LightMgr>(m_doc, AIT_LightMgr); }
  /// Opens a transaction in which the element is changed as the user's change.
  void beginUserChange(const Element* element) {
    // The registration comes after begin() because it belongs to the open transaction. The caller
    // must finish with end() or abort().
    begin();
    ControlledDocAccess(m_doc).registerElementForUserChange(element->id());
  }
  // Takes the place of end() and closes the open transaction by discarding its changes.
  void abort() { m_doc->endOrAbortUndoTransaction(EoaType::kAbort, 33041); }
  // Takes back the last transaction. The tests call it after end(), once the change has been
  // closed.
  void undo() { m_doc->getUndoMgrForWrite()->undoTransactions(1); }

  TimeDatePlaceElement* addSun(int time = 720, int date = 172) {
    begin();
    // The longitude, 8.5, goes in before the latitude, 47.4. Swapping the two would still compile.
    auto* sun = createTimeDatePlaceElement(m_doc, time, date, 8.5, 47.4, AString("Noon"));
    end();
    return sun;
  }
  LightElement* addLight(const Vec3& at) {
    begin();
    double p[3] = {at.x, at.y, at.z};
    LightElement* light = createLightElement(m_doc, p);
    end();
    return light;
  }
  Fixture* addFixture(bool readable = true, bool writable = true) {
    begin();
    // The type is added first, so that its id can be given to the fixture as its symbol id.
    auto* type = new FixtureType(ControlledDocAccess(m_doc));
    m_doc->addElement(type);
    auto* fixture = new Fixture(ControlledDocAccess(m_doc), type->id());
    // Both flags must be set before addElement, because the light record switches the fixture on
    // as it is added. Set afterwards, they would miss that write.
    fixture->m_readable = readable;
    fixture->m_writable = writable;
    m_doc->addElement(fixture);
    end();
    return fixture;
  }
  Vec3 position(const LightElement* light) const {
    double p[3];
    light->getPosition(p);
    return {p[0], p[1], p[2]};
  }
  // Gives a non-null address and nothing more: an int lies behind it, so the code under test may
  // pass the canvas along but must not use it.
  CanvasInterface* someCanvas() { return reinterpret_cast<CanvasInterface*>(&m_canvasStandIn); }

  // Must be declared before m_scoped, which is constructed from it and, by the reverse order of
  // destruction, goes away first.
  FixtureLoader m_loader;
  ScopedModuleLoader m_scoped;
  int m_canvasStandIn = 0;
};

// --- sun positions ---------------------------------------------------------------------------

TEST_F(SunAndLights, ASunPositionTakesTheLongitudeBeforeTheLatitudeAndIsListed) {
  TimeDatePlaceElement* sun = addSun();
  EXPECT_EQ(sun->getTime(), 720);
  EXPECT_EQ(sun->getDate(), 172);
  EXPECT_DOUBLE_EQ(sun->getLatitude(), 47.4);
  EXPECT_DOUBLE_EQ(sun->getLongitude(), 8.5);
  EXPECT_EQ(sun->getName(), AString("Noon"));
  EXPECT_TRUE(suns()->getAllTDPElements().contains(sun->id()));
  bool visible = true;
  // A sun position has no graphics: the result is null and the flag, set to true beforehand, is
  // cleared.
  EXPECT_EQ(sun->generateGRep(nullptr, &visible, nullptr), nullptr);
  EXPECT_FALSE(visible);
  EXPECT_FALSE(sun->getCategoryId().isValid());
}

TEST_F(SunAndLights, TheNthSunPositionCountsInAscendingIdOrder) {
  begin();
  // Added out of order on purpose: 12, 30, 25 must be counted as 12, 25, 30. The record takes
  // plain ids, so no elements need to exist for them.
  for (int id : {12, 30, 25}) suns()->addTDPElement(ElementId(id));
  end();
  struct Case {
    int n;
    int id;
  };
  // Valid positions are 0 to 2 here. One past the end (3) and a negative position (-1) both give
  // the id -1 instead of failing.
  for (Case c : {Case{0, 12}, Case{1, 25}, Case{2, 30}, Case{3, -1}, Case{-1, -1}})
    EXPECT_EQ(suns()->getTDPElementId(c.n), ElementId(c.id)) << c.n;
  EXPECT_EQ(suns()->getTDPElementSize(), 3);
}

TEST_F(SunAndLights, AbortingOrUndoingPutsEverySunValueBack) {
  TimeDatePlaceElement* sun = addSun();
  // Both lambdas capture sun by reference, so once the pointer has been fetched again they work on
  // the new object.
  auto change = [&] {
    sun->setTime(1000);
    sun->setDate(1);
    sun->setLatitude(-33.9);
    sun->setLongitude(151.2);
    sun->setName(AString("Sydney"));
  };
  auto unchanged = [&] {
    EXPECT_EQ(sun->getTime(), 720);
    EXPECT_EQ(sun->getDate(), 172);
    EXPECT_DOUBLE_EQ(sun->getLatitude(), 47.4);
    EXPECT_DOUBLE_EQ(sun->getLongitude(), 8.5);
    EXPECT_EQ(sun->getName(), AString("Noon"));
  };
  // Kept by value, since the element has to be found again by id after the abort and after the
  // undo. The old pointer is not relied on to survive either.
  ElementId id = sun->id();
  beginUserChange(sun);
  change();
  abort();
  sun = dynamic_cast<TimeDatePlaceElement*>(m_doc->getElement(id));
  ASSERT_NE(sun, nullptr);
  unchanged();

  beginUserChange(sun);
  change();
  end();
  // Shows that the change was really in place before the undo. Without this, the final check would
  // also pass if nothing had been changed.
  EXPECT_DOUBLE_EQ(sun->getLatitude(), -33.9);
  undo();
  sun = dynamic_cast<TimeDatePlaceElement*>(m_doc->getElement(id));
  ASSERT_NE(sun, nullptr);
  unchanged();
}

TEST_F(SunAndLights, MovingASunPositionChangesNothing) {
  TimeDatePlaceElement* sun = addSun();
  const double delta[3] = {5, 5, 5};
  Arr<Atom> atoms;
  // No transaction is open here, so both forms of the call, with and without an atom array, must
  // leave the document alone.
  sun->move(delta, &atoms);
  EXPECT_TRUE(atoms.isEmpty());
  sun->move(delta, nullptr);
  EXPECT_DOUBLE_EQ(sun->getLatitude(), 47.4);
}

TEST_F(SunAndLights, DeletingASunPositionTakesItOutOfTheRecord) {
  TimeDatePlaceElement* sun = addSun();
  // Copied before the deletion, after which sun must not be used.
  ElementId id = sun->id();
  begin();
  m_doc->deleteElementAndChildren(id);
  end();
  EXPECT_FALSE(suns()->getAllTDPElements().contains(id));
}

TEST_F(SunAndLights, MergingTakesOnlyTheMappedIdsThatAreNotLeftOut) {
  // Puts the sun record and the light record through the same merge, since both are expected to
  // follow the same rules for ids.
  for (AppInfoType type : {AIT_TimeDatePlaceMgr, AIT_LightMgr}) {
    TimeDatePlaceMgr theirSuns;
    LightMgr theirLights;
    for (int id : {5, 6, 7}) {
      theirSuns.addTDPElement(ElementId(id));
      theirLights.addLight(ElementId(id));
    }
    theirLights.setAmbientLight(0.9);
    // Maps ids of the other document to ids of this one. The expected outcome is traced from {40}
    // here and {5, 6, 7} there: 40 is removed, 5 arrives as 105, 6 is left out and 7 has no
    // mapping, which leaves {105}.
    qel::Map<Identifier, Identifier> idMap;
    idMap.insert(ElementId(5), ElementId(105)); // mapped
    idMap.insert(ElementId(6), ElementId(106)); // mapped but left out
    // 7 is not mapped: an id of the other document
    qel::Set<ElementId> notTaken;
    // Named by its id in the other document, 6, and not by the mapped 106.
    notTaken.insert(ElementId(6));
    qel::Set<ElementId> removedHere;
    // Named by its id in this document, since it refers to the record's own entries.
    removedHere.insert(ElementId(40));
    begin();
    const qel::Set<ElementId>* mine = nullptr;
    if (type == AIT_TimeDatePlaceMgr) {
      suns()->addTDPElement(ElementId(40));
      suns()->mergeIntoSelf(removedHere, &theirSuns, notTaken, idMap);
      mine = &suns()->getAllTDPElements();
    } else {
      lights()->addLight(ElementId(40));
      lights()->mergeIntoSelf(removedHere, &theirLights, notTaken, idMap);
      mine = &lights()->getAllLights();
      // The ambient light is not merged: this document keeps its default of 0.2 although the other
      // record holds 0.9.
      EXPECT_DOUBLE_EQ(lights()->getAmbientLight(), 0.2);
    }
    std::vector<ElementId> ids(mine->begin(), mine->end());
    EXPECT_EQ(ids, std::vector<ElementId>{ElementId(105)}) << type;
    // Discards the merge, so the made-up ids don't stay behind in the records.
    abort();
  }
}

// --- lights ----------------------------------------------------------------------------------

TEST_F(SunAndLights, ANewLightIsNamedByItsIdIsOnAndDrawsThreeCrossingLines) {
  LightElement* light = addLight({0, 0, 0});
  AString name;
  EXPECT_EQ(light->getName(&name), AString::format(L"Light : %d", light->id().asInt()));
  EXPECT_TRUE(light->getOn());
  EXPECT_TRUE(lights()->getAllLights().contains(light->id()));
  EXPECT_EQ(light->getCategoryId(), ElementId(-2000520));

  GRep* rep = light->getGRep();
  ASSERT_NE(rep, nullptr);
  EXPECT_EQ(rep->getObjectType(), GElement::kModelObjectType);
  ASSERT_EQ(rep->getNodeCount(), 3);
  // The ends lie one unit from the light along z, x and y, in that order. With the light at the
  // origin, they are also the absolute coordinates. The y line runs from negative to positive,
  // unlike the other two, and the comparison depends on that direction.
  const Vec3 ends[3][2] = {
      {{0, 0, 1}, {0, 0, -1}}, {{1, 0, 0}, {-1, 0, 0}}, {{0, -1, 0}, {0, 1, 0}}};
  for (int i = 0; i < 3; ++i) {
    auto* line = dynamic_cast<GLine*>(rep->getNode(i));
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(almostEqual(line->getStart(), ends[i][0])) << i;
    EXPECT_TRUE(almostEqual(line->getEnd(), ends[i][1])) << i;
  }
}

TEST_F(SunAndLights, LightOnTogglesTheSwitchAndTheMenuShowsIt) {
  LightElement* light = addLight({1, 2, 3});
  ActionUI ui;
  EXPECT_TRUE(
      light->onUpdateCommand(someCanvas(), false, nullptr, lightParams::kToggleCommand, &ui));
  EXPECT_TRUE(ui.isEnabled());
  EXPECT_TRUE(ui.isChecked());
  // A new light is on, so the first toggle gives off and the second gives on again.
  for (bool expected : {false, true}) {
    begin();
    Err err = ErrFailure;
    EXPECT_TRUE(
        light->onCommand(someCanvas(), nullptr, lightParams::kToggleCommand, nullptr, &err));
    EXPECT_EQ(err, ErrSuccess);
    end();
    EXPECT_EQ(light->getOn(), expected);
    // Reuses the same ActionUI, so the handler must also clear a check mark left from before.
    light->onUpdateCommand(someCanvas(), false, nullptr, lightParams::kToggleCommand, &ui);
    EXPECT_EQ(ui.isChecked(), expected);
  }
  // A command that isn't the light's own gives false.
  EXPECT_FALSE(light->onUpdateCommand(someCanvas(), false, nullptr, 33195, &ui));
}

TEST_F(SunAndLights, CountedLightsIncludeThoseThatAreOffAndOnLightsDoNot) {
  LightElement* a = addLight({0, 0, 0});
  LightElement* b = addLight({5, 0, 0});
  beginUserChange(b);
  // Switches b off through its parameter, which must not take it out of the record: the count
  // stays 2 while the set of lit lights leaves b out.
  EXPECT_EQ(b->setParamInt(ElementId(builtInParam::kLightOn), 0), ErrSuccess);
  end();
  EXPECT_EQ(lights()->getNumLights(), 2);
  qel::Set<ElementId> on;
  lights()->getOnLights(m_doc, on);
  EXPECT_TRUE(on.contains(a->id()));
  EXPECT_FALSE(on.contains(b->id()));
}

TEST_F(SunAndLights, TheSwitchParameterReadsAndWritesTheLightsOnFlagUndoably) {
  LightElement* light = addLight({0, 0, 0});
  ElementId id = light->id();
  // Neither 0 nor 1, so the reads below show that the parameter was really written out.
  int value = -1;
  beginUserChange(light);
  EXPECT_EQ(light->setParamInt(ElementId(builtInParam::kLightOn), 0), ErrSuccess);
  end();
  EXPECT_FALSE(light->getOn());
  EXPECT_EQ(light->getParamInt(ElementId(builtInParam::kLightOn), &value), ErrSuccess);
  EXPECT_EQ(value, 0);
  undo();
  // Found again by id, because the undo may have replaced the object behind the old pointer.
  light = dynamic_cast<LightElement*>(m_doc->getElement(id));
  ASSERT_NE(light, nullptr);
  EXPECT_TRUE(light->getOn());
  EXPECT_EQ(light->getParamInt(ElementId(builtInParam::kLightOn), &value), ErrSuccess);
  EXPECT_EQ(value, 1);
}

TEST_F(SunAndLights, ACoordinateParameterMovesOnlyItsCoordinateAndMayBeNegative) {
  LightElement* light = addLight({1, 2, 3});
  struct Case {
    int param;
    double value;
    Vec3 expected;
  };
  // The rows build on each other, starting from (1, 2, 3): y becomes 2.5, then x becomes -4, then
  // z becomes -0.5. A setter that disturbed another coordinate would show up in the row where it
  // happened.
  for (Case c : {Case{builtInParam::kLightY, 2.5, {1, 2.5, 3}},
                 Case{builtInParam::kLightX, -4, {-4, 2.5, 3}},
                 Case{builtInParam::kLightZ, -0.5, {-4, 2.5, -0.5}}}) {
    beginUserChange(light);
    EXPECT_EQ(light->setParamDouble(ElementId(c.param), c.value), ErrSuccess);
    end();
    EXPECT_TRUE(almostEqual(position(light), c.expected)) << c.param;
    double read = 0;
    EXPECT_EQ(light->getParamDouble(ElementId(c.param), &read), ErrSuccess);
    EXPECT_DOUBLE_EQ(read, c.value);
  }
  Arr<ElementId> ids;
  EXPECT_EQ(light->listParams(&ids), ErrSuccess);
  for (int p : {builtInParam::kLightOn, builtInParam::kLightX, builtInParam::kLightY,
                builtInParam::kLightZ})
    EXPECT_GE(ids.find(ElementId(p)), 0) << p;
  for (int p : {builtInParam::kLightX, builtInParam::kLightY, builtInParam::kLightZ}) {
    // The cast checks two things at once: that a definition exists for the parameter and that it
    // is a length. Without permission for negatives, positions such as x = -4 could not be
    // described by it.
    auto* def = dynamic_cast<const ParamDefLength*>(
        getMasterParamTable()->findParamDef(ElementId(p), nullptr));
    ASSERT_NE(def, nullptr) << p;
    EXPECT_TRUE(def->getAllowNegatives());
  }
}

TEST_F(SunAndLights, MovingALightReportsItsAtomOrMovesIt) {
  LightElement* light = addLight({1, 1, 1});
  const double delta[3] = {1, -2, 0};
  Arr<Atom> atoms;
  // Given an atom array, the move reports the light's atom and leaves its position at (1, 1, 1),
  // so no transaction is needed yet.
  light->move(delta, &atoms);
  ASSERT_EQ(atoms.size(), 1);
  EXPECT_EQ(atoms[0], LightElement::atom(light->id()));
  EXPECT_TRUE(almostEqual(position(light), {1, 1, 1}));
  beginUserChange(light);
  // Given null, the same delta is applied: (1, 1, 1) + (1, -2, 0) = (2, -1, 1).
  light->move(delta, nullptr);
  end();
  EXPECT_TRUE(almostEqual(position(light), {2, -1, 1}));
  // The graphics follow.
  auto* line = dynamic_cast<GLine*>(light->getGRep()->getNode(0));
  ASSERT_NE(line, nullptr);
  // The first line is the one along z, which starts one unit above the light: z = 1 + 1 = 2.
  EXPECT_TRUE(almostEqual(line->getStart(), {2, -1, 2}));
}

TEST_F(SunAndLights, DeletingALightTakesItOutOfTheRecord) {
  LightElement* light = addLight({0, 0, 0});
  ElementId id = light->id();
  begin();
  m_doc->deleteElementAndChildren(id);
  end();
  EXPECT_FALSE(lights()->getAllLights().contains(id));
}

TEST_F(SunAndLights, AFixtureIsListedAndSwitchedOnWhenItHasAnOrigin) {
  Fixture* fixture = addFixture();
  EXPECT_TRUE(lights()->getAllLights().contains(fixture->id()));
  // The fixture was built with its switch at 0, so the 1 comes from the record turning it on when
  // it was added.
  EXPECT_EQ(fixture->m_on, 1);
  qel::Set<ElementId> on;
  lights()->getOnLights(m_doc, on);
  EXPECT_TRUE(on.contains(fixture->id()));

  // From here on the spy reports that there is no origin, and a fixture without a place must not
  // be listed.
  s_originResult = 1;
  Fixture* placeless = addFixture();
  EXPECT_FALSE(lights()->getAllLights().contains(placeless->id()));
}

TEST_F(SunAndLights, AFixtureWhoseSwitchCannotBeReadIsOffAndOneThatRefusesWarns) {
  m_allowedWarnings.push_back("Can't turn light on");
  // Readable is off and writable is on: turning the fixture on succeeds, but its state can't be
  // read back, so it counts as off.
  Fixture* unreadable = addFixture(false, true);
  qel::Set<ElementId> on;
  lights()->getOnLights(m_doc, on);
  EXPECT_FALSE(on.contains(unreadable->id()));
  // The reverse case: the write is refused, which gives the warning. The first fixture accepted
  // its write, so the total is one.
  addFixture(true, false);
  EXPECT_EQ(warningsWith("Can't turn light on"), 1);
}

TEST_F(SunAndLights, AFixturesLightDataIsKeptAndFollowsTheFixture) {
  Fixture* fixture = addFixture();
  // The record combines two sources: the position comes from the spy's origin, and the lumens from
  // the fixture's type, found through its symbol id.
  LightData* first = lights()->getLightDataForLightingFixture(m_doc, fixture->id());
  double p[3];
  first->getPosition(p);
  EXPECT_TRUE(almostEqual(Vec3{p[0], p[1], p[2]}, {1, 2, 3}));
  EXPECT_FLOAT_EQ(first->getLumens(), 900.0f);

  s_fixtureOrigin[0] = 7.0;
  dynamic_cast<FixtureType*>(m_doc->getElement(fixture->getSymbolId()))->m_lumens =
      -1; // unreadable
  LightData* second = lights()->getLightDataForLightingFixture(m_doc, fixture->id());
  // The same object is returned again with its values refreshed, so first now shows the new
  // position and lumens too. The unreadable lumens parameter gives 0 and doesn't keep the earlier
  // 900.
  EXPECT_EQ(first, second);
  second->getPosition(p);
  EXPECT_DOUBLE_EQ(p[0], 7.0);
  EXPECT_FLOAT_EQ(second->getLumens(), 0.0f);
  // Restores the shared origin, which the constructor doesn't reset, for the tests that run after
  // this one.
  s_fixtureOrigin[0] = 1.0;
}

} // namespace

namespace {

// Stores and reloads both elements and both records without a document or a transaction, so the
// setters must also work on objects that belong to no document.
TEST(SunAndLightStoredForms, RoundTripAndATruncatedStreamIsRefused) {
  // Unbound objects, as a document stores them.
  TimeDatePlaceElement sun;
  sun.setTime(800);
  sun.setDate(10);
  sun.setLatitude(47.4);
  sun.setLongitude(8.5);
  sun.setName(AString("Noon"));
  auto sunBack = AArchive::loadAs<TimeDatePlaceElement>(AArchive::store(sun));
  ASSERT_NE(sunBack.get(), nullptr);
  EXPECT_EQ(sunBack->getTime(), 800);
  EXPECT_EQ(sunBack->getDate(), 10);
  EXPECT_DOUBLE_EQ(sunBack->getLatitude(), 47.4);
  EXPECT_DOUBLE_EQ(sunBack->getLongitude(), 8.5);
  EXPECT_EQ(sunBack->getName(), AString("Noon"));

  LightElement light;
  // The direction has unit length (0.36 + 0.64 = 1), so it would survive a normalization
  // unchanged. The negative coordinates check that signs are kept.
  const double at[3] = {-1.5, 2, 3}, down[3] = {0, 0.6, -0.8};
  light.setPosition(at);
  light.setDirection(down);
  light.getLightDataForWrite().setLumens(1200.0f);
  light.setName(AString("Desk"));
  light.setOn(true);
  std::string lightBytes = AArchive::store(light);
  auto lightBack = AArchive::loadAs<LightElement>(lightBytes);
  ASSERT_NE(lightBack.get(), nullptr);
  // Compares the light data as a whole, which takes in the position, direction and lumens set
  // above.
  EXPECT_EQ(lightBack->getLightData(), light.getLightData());
  EXPECT_TRUE(lightBack->getOn());
  AString name;
  EXPECT_EQ(lightBack->getName(&name), AString("Desk"));

  LightMgr lights;
  lights.addLight(ElementId(4));
  lights.addLight(ElementId(9));
  // Differs from the default of 0.2, so a value that was not stored would be noticed.
  lights.setAmbientLight(0.4);
  auto lightsBack = AArchive::loadAs<LightMgr>(AArchive::store(lights));
  ASSERT_NE(lightsBack.get(), nullptr);
  EXPECT_EQ(lightsBack->getAllLights(), lights.getAllLights());
  EXPECT_DOUBLE_EQ(lightsBack->getAmbientLight(), 0.4);
  TimeDatePlaceMgr suns;
  suns.addTDPElement(ElementId(12));
  auto sunsBack = AArchive::loadAs<TimeDatePlaceMgr>(AArchive::store(suns));
  ASSERT_NE(sunsBack.get(), nullptr);
  EXPECT_EQ(sunsBack->getAllTDPElements(), suns.getAllTDPElements());

  // Cuts the last three bytes off the stored light. Loading must throw instead of returning a
  // partly filled object.
  EXPECT_THROW(AArchive::load(std::string_view(lightBytes).substr(0, lightBytes.size() - 3)),
               Archive::Exception);
}

} // namespace
