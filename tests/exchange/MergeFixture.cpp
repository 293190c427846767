/*
 * Builds two diverging copies of one project and drives the active one through its commands. Tests
 * name elements by tag, and each edit looks the tag up again in the document it is given, so the
 * same script can run on either copy. Edits belong between begin() and end(); makeOtherCopy does
 * that itself for each session. It saves the active document first, so whatever is edited there
 * before the call is common to both copies and whatever comes later is not.
 */
#include "MergeFixture.h"

#include "frame/CmdTarget.h"
#include "frame/FrameMessages.h"
#include "tarnel/ADDTable.h"

#include <atomic>
#include <unistd.h>

IMPLEMENT_SERIAL(MergeElem, Element)
ADDTable MergeElem::describe() {
  return ADDTable(1)
      .field<&MergeElem::m_parentIds>("m_parentIds")
      .field<&MergeElem::m_tag>("m_tag")
      .field<&MergeElem::m_value>("m_value");
}

namespace {
constexpr int kEdit = 33041;
// Together with the process id this gives each fixture its own directory, also when several test
// processes run at once.
std::atomic<int> s_fixtures{0};
} // namespace

MergeFixture::MergeFixture() {
  m_dir = std::filesystem::temp_directory_path() /
          ("zolmo_mergetest_" + std::to_string(::getpid()) + "_" + std::to_string(s_fixtures++));
  std::filesystem::create_directories(m_dir);
  m_active.setDocTemplate(&m_template);
  m_active.OnNewDocument(UT_Metric);
}

MergeFixture::~MergeFixture() {
  // A test may stop in the middle of a merge, so the merge is left before the template's documents
  // are closed.
  if (m_active.isInMerge()) m_active.leaveMergeMode(nullptr, nullptr);
  for (MFCDoc* doc : m_template.documents()) m_template.closeDocument(doc);
  std::filesystem::remove_all(m_dir);
}

void MergeFixture::begin(ADocument* doc) { doc->beginUndoTransaction(kEdit, ElementId(), false); }

void MergeFixture::end(ADocument* doc) { doc->endOrAbortUndoTransaction(EoaType::kEnd, kEdit); }

ElementId MergeFixture::add(ADocument* doc, int tag, int value,
                            const std::vector<int>& parentTags) {
  UserChangeSetter user(doc, true);
  auto* e = new MergeElem(ControlledDocAccess(doc));
  e->m_tag = tag;
  e->m_value = value;
  // Parents must have been added earlier: an unknown tag puts a default id in the list.
  for (int p : parentTags) e->m_parentIds.append(idOf(doc, p));
  doc->addElement(e);
  return e->id();
}

void MergeFixture::change(ADocument* doc, int tag, int value) {
  UserChangeSetter user(doc, true);
  const ElementId id = idOf(doc, tag);
  doc->registerElementForUserChange(id);
  // Comes before the value is written, so the undo manager meets the element in its old state. The
  // tag must exist, since the result of byTag is used unchecked.
  doc->getUndoMgrForWrite()->preTouchElement(id);
  byTag(doc, tag)->m_value = value;
}

void MergeFixture::remove(ADocument* doc, int tag) {
  UserChangeSetter user(doc, true);
  doc->deleteElementsAndChildren(Arr<ElementId>{idOf(doc, tag)});
}

// Walks the whole element table and returns the first match; elements of other kinds fail the cast
// and are passed over.
MergeElem* MergeFixture::byTag(ADocument* doc, int tag) const {
  ElemRecIterTestTrue all;
  ElemRecIterAll it(all);
  for (doc->getElemTable().initIter(&it); !it.isDone(); it.increment())
    if (auto* e = dynamic_cast<MergeElem*>(it.getElement()); e && e->m_tag == tag) return e;
  return nullptr;
}

ElementId MergeFixture::idOf(ADocument* doc, int tag) const {
  MergeElem* e = byTag(doc, tag);
  return e ? e->id() : ElementId();
}

AString MergeFixture::makeOtherCopy(const std::function<void(ADocument*)>& edit) {
  return makeOtherCopy(std::vector<std::function<void(ADocument*)>>{edit});
}

AString MergeFixture::makeOtherCopy(const std::vector<std::function<void(ADocument*)>>& sessions) {
  const AString shared((m_dir / "shared.zmo").string());
  const AString theirs((m_dir / "theirs.zmo").string());
  EXPECT_TRUE(m_active.OnSaveDocument(shared)) << m_active.getLastError();
  MFCDoc* copy = m_template.OpenDocumentFile(shared, true);
  EXPECT_NE(copy, nullptr) << m_template.getLastError();
  // EXPECT_NE records a failure but does not stop, so the null copy is caught here.
  if (!copy) return theirs;
  for (const auto& session : sessions) {
    ADocument* doc = copy->getADocument();
    begin(doc);
    session(doc);
    end(doc);
    // Saved after each session to the same file, so the last save holds all the edits. With no
    // sessions the file is never written.
    EXPECT_TRUE(copy->OnSaveDocument(theirs)) << copy->getLastError();
  }
  m_template.closeDocument(copy);
  return theirs;
}

bool MergeFixture::enabled(unsigned id, MFCDoc* doc) {
  CCmdUI ui(id);
  (doc ? doc : &m_active)->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui);
  return ui.m_bEnabled;
}

bool MergeFixture::command(unsigned id, MFCDoc* doc) {
  if (!enabled(id, doc)) return false;
  (doc ? doc : &m_active)->OnCmdMsg(id, CN_COMMAND, nullptr);
  return true;
}

Snapshot MergeFixture::snapshot(ADocument* doc) {
  Snapshot out;
  // Filled in a pass of its own, because a child may come before its parent in the table.
  std::map<ElementId, int> tags;
  ElemRecIterTestTrue all;
  {
    ElemRecIterAll it(all);
    for (doc->getElemTable().initIter(&it); !it.isDone(); it.increment())
      if (auto* e = dynamic_cast<MergeElem*>(it.getElement())) tags[e->id()] = e->m_tag;
  }
  ElemRecIterAll it(all);
  for (doc->getElemTable().initIter(&it); !it.isDone(); it.increment()) {
    auto* e = dynamic_cast<MergeElem*>(it.getElement());
    if (!e) continue;
    ElemState s;
    s.value = e->m_value;
    // A parent id that belongs to no tagged element shows as -1, so a dangling link makes two
    // snapshots differ.
    for (ElementId p : e->m_parentIds) s.parents.push_back(tags.count(p) ? tags[p] : -1);
    out[e->m_tag] = s;
  }
  return out;
}
