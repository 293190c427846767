/// \file MaterialPropDlg.h
/// "Render Style Properties": one render style's name, colour, texture and surface values,
/// and Select..., which loads a material of the rendering library's material library,
/// journaled as one "AccuRenderMaterial" value.
#pragma once

#include "dialogs/ADialog.h"
#include "journal/JournalData.h"
#include "vospin/MaterialData.h"

class ADocument;
class CAr3Material;

/// The material library's pick: its location and its entry.
class JournalDataAccuRenderMaterial : public JournalDataNamed<JournalDataAttribute2> {
public:
  JournalDataAccuRenderMaterial() : JournalDataNamed(L"AccuRenderMaterial", L"1.038") {}
};

class MaterialPropDlg : public ADialog {
public:
  static constexpr unsigned kTemplateId = 298;
  enum : int {
    kName = 1011,
    kColor = 1077,
    kTransparency = 1188,
    kSmoothness = 1189,
    kShininess = 1190,
    kTexture = 1193,
    kGlow = 1238,
    kSelect = 1335,
  };

  MaterialPropDlg(ADocument* doc, const MaterialData& style, CWnd* parent);
  ~MaterialPropDlg() override;

  /// The render style as OK left it.
  const MaterialData& getMaterialData() const { return m_data; }

  void OnSelect();
  /// Select... needs the application's rendering toolkit.
  void OnUpdateSelect(CCmdUI& ui);

protected:
  void DoDataExchange(CDataExchange* dx) override;

private:
  ADocument* m_pDoc;
  MaterialData m_data;
  int m_transparency = 0;
  int m_smoothness = 0;
  int m_shininess = 0;
  int m_glow = 0;
  AString m_name;
  AString m_texture;
  /// Loaded by Select... during this run, or null.
  const CAr3Material* m_pLoaded = nullptr;
};

/// Registers the "AccuRenderMaterial" value with the journal.
void registerMaterialPropDlg();
