/// \file CSmallGridControlFactory.h
/// The control factory the program hands the grid kit once at start-up: six of the kit's
/// cell controls, and in every grid the components the program's grids use (covered cells,
/// range selection with the mouse, column resizing, fitting a column to its contents).
#pragma once

#include "grid-kit/GridControl.h"

class CSmallGridControlFactory : public GridControlFactory {
public:
  std::unique_ptr<GridControl> CreateControl(unsigned id, GridCore* grid) override;
  void RegisterAllControls(std::vector<unsigned>* ids) override;
  void RegisterAllUserAttributes(std::vector<unsigned>* ids) override;
  void InitializeGridComponents(GridCore* grid) override;
  void InitializeApplicationComponents() override {}
  void RegisterWndClasses() {}
  void UnregisterWndClasses() {}
};
