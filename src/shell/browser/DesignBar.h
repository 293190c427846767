/// \file DesignBar.h
/// The design bar: the tool palette beside the model windows, one set of titled panes of
/// tool buttons shown at a time (the project's, a family's, a sketch's, a merge's), one
/// pane open; a click on a button is the command of the menu item.
#pragma once

#include "frame/Resources.h"
#include "tarnel/AString.h"
#include "tarnel/Arr.h"
#include "tarnel/Owner.h"

#include <vector>

/// One pane: its toolbar (made from the toolbar resource while its set is shown) and the
/// string id of its title.
class DesignBarPane {
public:
  CToolBar m_toolBar;
  int m_imageWidth = 16;
  int m_imageHeight = 15;
  unsigned m_toolbarId = 0;
  unsigned m_titleId = 0;
  /// The width of a button as the toolbar lays it out now (its first button's).
  int m_buttonWidth = 0;
  /// The title as the bar shows it (empty when its string does not exist).
  AString m_title;
};

/// The panes of one set and the pane open in it (while the set is filled: the pane being
/// defined).
class DesignBarPaneSet {
public:
  std::vector<Owner<DesignBarPane>> m_panes;
  int m_activePane = 0;
};

class DesignBar {
public:
  /// The default command that follows a tool: Modify.
  static constexpr unsigned kDefaultCommand = 32776;
  static unsigned getDefaultCommand() { return kDefaultCommand; }

  /// Starts with set 0 holding one empty pane.
  DesignBar();

  /// The bar's image size (16 x 15 from the main frame); 1.
  int create(int imageWidth, int imageHeight);
  /// The sets the main frame builds: the project's four panes ("Basics" open), the family,
  /// annotation family, sketch and merge sets of one pane each.
  void buildStandardSets();

  // --- building --------------------------------------------------------------------------------
  /// A new set with one empty pane, which becomes the current set; its index.
  int addPaneSet();
  void setPaneToolbar(unsigned toolbarId);
  void setPaneTitle(unsigned titleId);
  /// A new empty pane of the current set, which becomes the pane being defined.
  void addPane();
  /// The first pane of the current set with that toolbar is the open one.
  void setActivePane(unsigned toolbarId);

  // --- showing ---------------------------------------------------------------------------------
  /// The first set whose first pane has that toolbar; 0 (the project's) when none.
  int findPaneSet(unsigned toolbarId) const;
  /// Shows the set (its panes' toolbars made afresh, its open pane opened); the index shown
  /// before.
  int selectPaneSet(int index);
  /// Button labels on (the text after the newline of each command's string) or off; the
  /// button size follows the layout. Returns `on`.
  bool showTextLabels(bool on);
  /// The user opens a pane of the shown set: recorded as "SelectPane" with its title.
  void onBarActivate(int index);
  /// The replay of "SelectPane": the pane of the shown set with that title in any case.
  /// False, with the playback stopped by the out-of-sequence report, when none has it.
  bool selectPaneByTitle(const AString& title);

  /// Whether the bar is shown in its frame (it is at creation).
  bool isVisible() const { return m_visible; }
  void setVisible(bool visible) { m_visible = visible; }

  int getPaneSetCount() const { return static_cast<int>(m_paneSets.size()); }
  int getCurrentSetIndex() const { return m_currentSetIndex; }
  const DesignBarPaneSet& getCurrentSet() const { return *m_pCurrentSet; }
  /// The open pane of the shown set.
  const DesignBarPane* getOpenPane() const;

  /// The buttons of a toolbar resource (command ids, 0 a separator) in place of the
  /// program's own; a toolbar with none gives an empty pane. Restoring goes back to the
  /// program's buttons.
  static void setToolBarResource(unsigned toolbarId, std::vector<unsigned> commands);
  static void restoreToolBarResource(unsigned toolbarId);
  /// The program's buttons of a toolbar resource, or null for a toolbar it does not have.
  static const std::vector<unsigned>* getBuiltInToolBar(unsigned toolbarId);

private:
  DesignBarPane& definedPane();
  void recordPaneSelection(int index);

  std::vector<Owner<DesignBarPaneSet>> m_paneSets;
  DesignBarPaneSet* m_pCurrentSet = nullptr;
  int m_currentSetIndex = 0;
  int m_imageWidth = 16;
  int m_imageHeight = 15;
  bool m_visible = true;
};
