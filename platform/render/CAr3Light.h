/// \file CAr3Light.h
/// The lights of a rendering document; a point light shines equally in every direction.
#pragma once

#include "render/CAr3Base.h"

#include <string>

class CAr3Doc;

class CAr3Light : public CAr3Base {
public:
  explicit CAr3Light(CAr3Doc* doc) : m_pDoc(doc) {}
  CAr3Doc* GetDoc() const { return m_pDoc; }

private:
  CAr3Doc* m_pDoc;
};

class CAr3PointLight : public CAr3Light {
public:
  /// `kind` 1 is the plain point light, the only kind there is.
  CAr3PointLight(CAr3Doc* doc, int kind);

  void SetPosition(double x, double y, double z);
  void SetLumens(float lumens) { m_lumens = lumens; }
  void SetName(const wchar_t* name) { m_name = name ? name : L""; }
  const double* GetPosition() const { return m_position; }
  float GetLumens() const { return m_lumens; }
  const std::wstring& GetName() const { return m_name; }
  int GetKind() const { return m_kind; }

private:
  int m_kind;
  double m_position[3] = {0, 0, 0};
  float m_lumens = 0.0f;
  std::wstring m_name;
};
