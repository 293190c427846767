/// \file LightElement.h
/// A point light placed in the model: its light source (position, direction, lumens), its
/// name and its on switch. It draws as three short crossing lines at its position.
#pragma once

#include "model/StandaloneElement.h"
#include "tarnel/AString.h"
#include "vospin/LightData.h"

class LightElement : public StandaloneElement {
  DECLARE_SERIAL(LightElement)
public:
  /// A light at `position`, on, added to `doc` and named "Light : " with its id.
  LightElement(ADocument* doc, const double* position);
  ~LightElement() override;

  /// The light's atom: AtomicElement of `id`, index -1.
  static Atom atom(ElementId id);

  // None of the setters marks an atom; the callers do.
  void getPosition(double* out) const { m_lightData.getPosition(out); }
  void getDirection(double* out) const { m_lightData.getDirection(out); }
  /// Pre-touch, store.
  void setPosition(const double* position);
  void setDirection(const double* direction);
  const LightData& getLightData() const { return m_lightData; }
  /// Pre-touches.
  LightData& getLightDataForWrite();
  bool getOn() const { return m_on; }
  void setOn(bool on);
  void setName(const AString& name);

  /// Three lines through the position, 2 model units long, along z, x and y.
  GRep* generateLightGRep() const;

  // --- Element --------------------------------------------------------------------------------
  GRep* generateGRep(const DBView* view, bool* visible, qel::Set<ElementId>* ids) override;
  /// "Lights".
  ElementId getCategoryId() const override { return ElementId(-2000520); }
  void move(const double* const vector, Arr<Atom>* atoms) override;
  Err finishOrGetParents(Arr<Atom>* parents) override;
  int onContextMenu() override { return 304; }
  bool onCommand(CanvasInterface* canvas, const Pick* pick, int command, Editor** editor,
                 Err* result) override;
  bool onUpdateCommand(CanvasInterface* canvas, bool flag, const Pick* pick, int command,
                       ActionUI* ui) override;
  const AString& getName(AString* out) const override;
  Err listParams(Arr<ElementId>* ids) override;
  Err getParamDouble(ElementId id, double* value) override;
  Err getParamInt(ElementId id, int* value) override;
  Err setParamDouble(ElementId id, double value) override;
  Err setParamInt(ElementId id, int value) override;

  /// For reading.
  LightElement() = default;

private:
  LightData m_lightData;
  AString m_name;
  bool m_on = false;
};

/// The place-light command's light.
LightElement* createLightElement(ADocument* doc, const double* position);

/// The light's command; its parameters are builtInParam::kLightOn and its coordinates.
namespace lightParams {
inline constexpr int kToggleCommand = 33194;
} // namespace lightParams
