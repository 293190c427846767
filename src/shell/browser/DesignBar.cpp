// The design bar's sets of panes. Each set is named by its first pane's toolbar; showing a
// set makes its panes' toolbars afresh from their resources, and the set keeps which of its
// panes is open, so that leaving a sketch set reopens the project's pane that was open.

#include "shell/browser/DesignBar.h"

#include "journal/JournalMgr.h"
#include "shell/application/ShellJournal.h"
#include "shell/journaling/WindowJournal.h"

#include <cwctype>
#include <map>

namespace {

std::map<unsigned, std::vector<unsigned>>& toolBarResources() {
  static std::map<unsigned, std::vector<unsigned>> resources;
  return resources;
}

// A button's width as the toolbar lays it out: the image and its borders, and the label's
// width beside it when labels are shown.
constexpr int kButtonBorder = 7;
constexpr int kCharWidth = 6;

struct SetRow {
  unsigned toolbarId;
  unsigned titleId;
};
// The sets after the project's, in order: the families', the sketches' and the merge's.
const SetRow kSingleSets[] = {{191, 10012}, {286, 10012}, {732, 10598}, {734, 10598}, {736, 10598},
                              {749, 10598}, {373, 10664}, {738, 10598}, {739, 10598}, {742, 10598},
                              {743, 10598}, {746, 10598}, {433, 10598}};

bool equalsNoCase(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::towlower(a[i]) != std::towlower(b[i])) return false;
  return true;
}

} // namespace

void DesignBar::setToolBarResource(unsigned toolbarId, std::vector<unsigned> commands) {
  toolBarResources()[toolbarId] = std::move(commands);
}

void DesignBar::restoreToolBarResource(unsigned toolbarId) { toolBarResources().erase(toolbarId); }

DesignBar::DesignBar() { addPaneSet(); }

int DesignBar::create(int imageWidth, int imageHeight) {
  m_imageWidth = imageWidth;
  m_imageHeight = imageHeight;
  return 1;
}

void DesignBar::buildStandardSets() {
  m_pCurrentSet = m_paneSets.front().get();
  const unsigned project[] = {415, 409, 411, 417};
  for (size_t i = 0; i < 4; ++i) {
    setPaneToolbar(project[i]);
    setPaneTitle(project[i]);
    if (i < 3) addPane();
  }
  setActivePane(415);
  for (const SetRow& row : kSingleSets) {
    addPaneSet();
    setPaneToolbar(row.toolbarId);
    setPaneTitle(row.titleId);
  }
}

int DesignBar::addPaneSet() {
  auto set = Owner<DesignBarPaneSet>(new DesignBarPaneSet);
  set->m_panes.emplace_back(new DesignBarPane);
  m_paneSets.push_back(std::move(set));
  m_pCurrentSet = m_paneSets.back().get();
  return static_cast<int>(m_paneSets.size()) - 1;
}

DesignBarPane& DesignBar::definedPane() {
  return *m_pCurrentSet->m_panes[static_cast<size_t>(m_pCurrentSet->m_activePane)];
}

void DesignBar::setPaneToolbar(unsigned toolbarId) { definedPane().m_toolbarId = toolbarId; }
void DesignBar::setPaneTitle(unsigned titleId) { definedPane().m_titleId = titleId; }

void DesignBar::addPane() {
  m_pCurrentSet->m_panes.emplace_back(new DesignBarPane);
  m_pCurrentSet->m_activePane = static_cast<int>(m_pCurrentSet->m_panes.size()) - 1;
}

void DesignBar::setActivePane(unsigned toolbarId) {
  for (size_t i = 0; i < m_pCurrentSet->m_panes.size(); ++i)
    if (m_pCurrentSet->m_panes[i]->m_toolbarId == toolbarId) {
      m_pCurrentSet->m_activePane = static_cast<int>(i);
      return;
    }
}

int DesignBar::findPaneSet(unsigned toolbarId) const {
  for (size_t i = 0; i < m_paneSets.size(); ++i)
    if (!m_paneSets[i]->m_panes.empty() && m_paneSets[i]->m_panes.front()->m_toolbarId == toolbarId)
      return static_cast<int>(i);
  return 0;
}

int DesignBar::selectPaneSet(int index) {
  const int previous = m_currentSetIndex;
  if (index < 0 || index >= static_cast<int>(m_paneSets.size())) index = 0;
  // The panes leave the bar with empty toolbars; the new set's are made from their resources.
  for (Owner<DesignBarPane>& pane : m_pCurrentSet->m_panes) pane->m_toolBar = CToolBar();
  m_currentSetIndex = index;
  m_pCurrentSet = m_paneSets[static_cast<size_t>(index)].get();
  for (Owner<DesignBarPane>& pane : m_pCurrentSet->m_panes) {
    pane->m_imageWidth = m_imageWidth;
    pane->m_imageHeight = m_imageHeight;
    pane->m_toolBar = CToolBar();
    const AString title = AString::loadString(static_cast<int>(pane->m_titleId));
    pane->m_title = title;
    // A pane whose title string does not exist stays empty.
    if (title.isEmpty()) continue;
    auto it = toolBarResources().find(pane->m_toolbarId);
    const std::vector<unsigned>* commands =
        it != toolBarResources().end() ? &it->second : getBuiltInToolBar(pane->m_toolbarId);
    if (commands)
      for (unsigned id : *commands)
        pane->m_toolBar.buttons().push_back(ToolBarButton{id, AString(), false});
  }
  return previous;
}

bool DesignBar::showTextLabels(bool on) {
  for (Owner<DesignBarPane>& pane : m_pCurrentSet->m_panes) {
    std::vector<ToolBarButton>& buttons = pane->m_toolBar.buttons();
    for (ToolBarButton& b : buttons) {
      if (!on) {
        b.label = AString();
        continue;
      }
      if (b.id == 0) continue;
      const std::wstring text = AString::loadString(static_cast<int>(b.id)).wstr();
      const size_t lf = text.find(L'\n');
      if (lf != std::wstring::npos) b.label = AString(text.substr(lf + 1));
    }
    pane->m_toolBar.m_showText = on;
    // The size comes from the first button as laid out now; a pane without buttons has none.
    if (buttons.empty()) continue;
    const ToolBarButton& first = buttons.front();
    pane->m_buttonWidth = pane->m_imageWidth + kButtonBorder +
                          (on ? kCharWidth * static_cast<int>(first.label.wstr().size()) : 0);
  }
  return on;
}

const DesignBarPane* DesignBar::getOpenPane() const {
  const auto& panes = m_pCurrentSet->m_panes;
  const int i = m_pCurrentSet->m_activePane;
  return i >= 0 && i < static_cast<int>(panes.size()) ? panes[static_cast<size_t>(i)].get()
                                                      : nullptr;
}

void DesignBar::recordPaneSelection(int index) {
  m_pCurrentSet->m_activePane = index;
  const DesignBarPane* pane = getOpenPane();
  WindowEventScope event(
      JournalDesignBar::record(AString(L"SelectPane"), pane ? pane->m_title : AString()));
}

void DesignBar::onBarActivate(int index) {
  if (index < 0 || index >= static_cast<int>(m_pCurrentSet->m_panes.size())) return;
  recordPaneSelection(index);
}

bool DesignBar::selectPaneByTitle(const AString& title) {
  for (size_t i = 0; i < m_pCurrentSet->m_panes.size(); ++i)
    if (equalsNoCase(m_pCurrentSet->m_panes[i]->m_title.wstr(), title.wstr())) {
      recordPaneSelection(static_cast<int>(i));
      return true;
    }
  // A journal may name any title: the playback stops instead of the program.
  JournalMgr::reportOutOfSequenceAndStopPlayback(
      AString(L"on DesignBar \"SelectPane\" , no pane has the title \"") + title + AString(L"\""));
  return false;
}
