// The Render Style Properties dialog. Percentages are rounded, not truncated, when shown,
// so a value this dialog stored (a whole percentage times 0.01 in single precision) shows
// the same whole number again.

#include "dialogs/MaterialPropDlg.h"

#include "dialogs/DialogTemplate.h"
#include "frame/Controls.h"
#include "journal/JournalMgr.h"
#include "model/ADocument.h"
#include "render/CAr3Material.h"
#include "shell/application/MFCApp.h"
#include "tarnel/Debug.h"
#include "views/AccuRenderDoc.h"
#include "vospin/ColorTable.h"
#include "vospin/StyleSettings.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {
// Edits a private copy of one render style. DoDataExchange carries the copy's values to the
// controls and back, and Select... names a library material, loads it and remembers it in
// m_pLoaded. That pointer enters the copy only when the controls are saved, while the library
// location and entry are written to it at once. The caller collects the result with
// getMaterialData(). Loaded materials outlive the dialog in a static store, because styles refer
// to them by plain pointer.
const bool s_template = [] {
  using K = DialogControlTemplate;
  using D = MaterialPropDlg;
  registerDialogTemplate(DialogTemplate{D::kTemplateId,
                                        {{0, K::Static, L"&Name"},
                                         {D::kName, K::Edit, L""},
                                         {0, K::Static, L"&Color"},
                                         {D::kColor, K::ComboBox, L"", LBS_SORT},
                                         {0, K::Static, L"Te&xture"},
                                         {D::kTexture, K::Edit, L""},
                                         {D::kSelect, K::Button, L"&Select..."},
                                         {0, K::Static, L"T&ransparency"},
                                         {D::kTransparency, K::Edit, L""},
                                         {0, K::Static, L"&Glow"},
                                         {D::kGlow, K::Edit, L""},
                                         {0, K::Static, L"&Smoothness"},
                                         {D::kSmoothness, K::Edit, L""},
                                         {0, K::Static, L"S&hininess"},
                                         {D::kShininess, K::Edit, L""},
                                         {IDOK, K::Button, L"OK", WS_GROUP},
                                         {IDCANCEL, K::Button, L"Cancel"}},
                                        L"Render Style Properties"});
  return true;
}();

// Buffer sizes in characters, passed to the library chooser along with the buffers; OnSelect
// allocates by the same constants, so the two must stay in step.
constexpr int kEntryChars = 512;
constexpr int kLocationChars = 260;

// Materials loaded by Select... are kept for the rest of the run: render styles, and their
// copies in lists and undo records, point at them without owning them.
std::vector<std::unique_ptr<CAr3Material>>& loadedMaterials() {
  // Holding unique_ptrs keeps each material at a fixed address when the vector grows, so the plain
  // pointers in styles stay valid.
  static std::vector<std::unique_ptr<CAr3Material>> s_loaded;
  return s_loaded;
}

// 29 is stored as 29 * 0.01f, which lies slightly below 0.29; times 100 that is just under 29, so
// truncation would show 28 where rounding gives 29.
int percent(float value) {
  return static_cast<int>(std::lround(static_cast<double>(value) * 100.0));
}
} // namespace

void registerMaterialPropDlg() {
  // The same pair of strings is passed by the JournalDataAccuRenderMaterial constructor; change
  // both places together.
  JournalDataClass::add(AString(L"AccuRenderMaterial"), false, AString(L"1.038"));
}

MaterialPropDlg::MaterialPropDlg(ADocument* doc, const MaterialData& style, CWnd* parent)
    : ADialog(kTemplateId, parent), m_pDoc(doc), m_data(style) {
  onCommand(
      kSelect, [this](unsigned) { OnSelect(); }, [this](CCmdUI& ui) { OnUpdateSelect(ui); });
}

MaterialPropDlg::~MaterialPropDlg() = default;

void MaterialPropDlg::DoDataExchange(CDataExchange* dx) {
  auto* colors = dynamic_cast<CComboBox*>(getControl(kColor));
  DBG_ASSERT_MSG(colors, "the dialog has its colour list");
  const ColorTable& table = m_pDoc->getStyleSettings().getColorTable();
  if (!dx->m_bSaveAndValidate) {
    colors->ResetContent();
    for (const AString& name : table.getAllColors()) {
      const int row = colors->AddString(name);
      // The list sorts itself, so a row says nothing about the colour and the index travels as
      // item data. Going through uint32_t keeps a negative index within 32 bits: -1 is stored as
      // 0xFFFFFFFF, and the casts back to int32_t on reading give -1 again.
      colors->SetItemData(
          row, static_cast<uintptr_t>(static_cast<uint32_t>(table.getColorIdx(name).asInt())));
    }
    // The first matching row wins; when the style's colour is not in the table, -1 leaves the list
    // without a selection.
    int selected = -1;
    for (int row = 0; row < colors->GetCount() && selected < 0; ++row)
      if (static_cast<int32_t>(static_cast<uint32_t>(colors->GetItemData(row))) ==
          m_data.getColor().asInt())
        selected = row;
    colors->SetCurSel(selected);
    m_transparency = percent(m_data.getTransparency());
    m_smoothness = percent(m_data.getSmoothness());
    m_glow = m_data.getGlow() ? 1 : 0;
    m_shininess = m_data.getShininess();
    m_texture = m_data.getTextureName();
    m_name = m_data.getName();
  }
  // These lines run in both directions. Each range check directly follows the exchange of its own
  // field, as MFC expects, and all of them come before the first write to m_data.
  DDX_Text(dx, kTransparency, m_transparency);
  DDV_MinMaxInt(dx, m_transparency, 0, 100);
  DDX_Text(dx, kTexture, m_texture);
  DDX_Text(dx, kSmoothness, m_smoothness);
  DDV_MinMaxInt(dx, m_smoothness, 0, 100);
  DDX_Text(dx, kShininess, m_shininess);
  DDV_MinMaxInt(dx, m_shininess, 0, 128);
  DDX_Text(dx, kName, m_name);
  // Glow is a typed number rather than a check box: 0 is off and 1 is on.
  DDX_Text(dx, kGlow, m_glow);
  DDV_MinMaxInt(dx, m_glow, 0, 1);
  if (!dx->m_bSaveAndValidate) return;
  // A typed colour that names no item leaves none selected: the invalid colour.
  const int row = colors->GetCurSel();
  m_data.setColor(
      row >= 0 ? ColorId(static_cast<int32_t>(static_cast<uint32_t>(colors->GetItemData(row))))
               : ColorId());
  // The inverse of percent(): 45 becomes about 0.45.
  m_data.setTransparency(static_cast<float>(m_transparency) * 0.01f);
  m_data.setSmoothness(static_cast<float>(m_smoothness) * 0.01f);
  m_data.setGlow(m_glow != 0);
  m_data.setShininess(m_shininess);
  m_data.setTextureName(m_texture);
  m_data.setName(m_name);
  // Null unless Select... loaded something, in which case the copy's existing render material is
  // left alone.
  if (m_pLoaded) m_data.setRenderMaterial(m_pLoaded);
  m_pDoc->onStylesChanged();
}

void MaterialPropDlg::OnUpdateSelect(CCmdUI& ui) {
  MFCApp* app = MFCApp::get();
  ui.Enable(app && app->getAccuRenderTk() != nullptr);
}

void MaterialPropDlg::OnSelect() {
  auto renderDoc = std::make_unique<AccuRenderDoc>();
  renderDoc->SetScale(0.3048);
  JournalDataAccuRenderMaterial value;
  // Without an interactive user the chooser is skipped and the pair stays empty, so lookAhead
  // below is the only step that can still fill it.
  if (JournalMgr::isNowRunningInteractively()) {
    std::vector<wchar_t> entry(kEntryChars, L'\0'), location(kLocationChars, L'\0');
    if (renderDoc->UIMaterialLibrary(0, entry.data(), kEntryChars, location.data(),
                                     kLocationChars)) {
      // Building the string from the pointer stops at the first zero and drops the buffer's
      // padding.
      value.m_first = AString(std::wstring(location.data()));
      value.m_second = AString(std::wstring(entry.data()));
    }
  }
  value.lookAhead(JournalData::MC_Replace);
  // A cancelled chooser leaves both texts empty; returning here keeps the style, the texture field
  // and any earlier pick as they were.
  if (value.m_first.isEmpty() || value.m_second.isEmpty()) return;
  auto material = std::make_unique<CAr3Material>(renderDoc.get());
  material->LoadFromLibrary(value.m_first.c_str(), value.m_second.c_str());
  m_data.setLibraryMaterial(value.m_first, value.m_second);
  // Location "Wood" and entry "Oak" show as "Wood\Oak". The next save reads this field back and
  // stores it as the texture name.
  setControlText(kTexture, value.m_first + AString(L"\\") + value.m_second);
  // The pointer is taken before the move, which leaves `material` empty. A second pick replaces
  // m_pLoaded, but the earlier material stays in the store.
  m_pLoaded = material.get();
  loadedMaterials().push_back(std::move(material));
}
