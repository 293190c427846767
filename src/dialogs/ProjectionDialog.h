/// \file ProjectionDialog.h
/// "Projection": switches the active 3D view's camera between perspective and parallel and
/// dollies it by an increment, each press at once, inside the opener's transaction.
#pragma once

#include "dialogs/ADialog.h"

class ADocument;
class Viewer;

class ProjectionDialog : public ADialog {
public:
  static constexpr unsigned kTemplateId = 448;
  enum : int {
    kPerspective = 1521,
    kDown = 1522,
    kForward = 1523,
    kBack = 1524,
    kLeft = 1525,
    kRight = 1526,
    kIncrementLabel = 1527,
    kIncrement = 1530,
    kUp = 1531,
  };

  ProjectionDialog(ADocument* doc, Viewer* viewer, CWnd* parent);

  /// The dolly increment shared by every Projection dialog of the run, in internal units.
  static double getIncrement();
  static void setIncrement(double increment);

  using CCmdTarget::onCommand;
  void onCommand(int id) override;

protected:
  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

private:
  void dolly(int button);
  void toggleProjection();

  ADocument* m_pDoc;
  Viewer* m_pViewer;
};
