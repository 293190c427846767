/// \file ACommonDialogs.h
/// The system's file, colour and folder choosers with journaled answers: while a journal
/// records, each answer is written; while one plays, the recorded answer is taken instead
/// of asking. And the two "Add Scale" dialogs that ask for a drawing scale.
#pragma once

#include "dialogs/ADialog.h"
#include "journal/JournalData.h"
#include "tarnel/AString.h"
#include "tarnel/Arr.h"
#include "tarnel/Owner.h"

#include <cstdint>

class AUnits;
using COLORREF = uint32_t;

/// A file dialog's answer: the result and the chosen path (relative to the journal's start
/// folder), extension, file name and title.
class JournalDataFileDialog : public JournalDataNamed<JournalDataAnswerBox> {
public:
  JournalDataFileDialog() : JournalDataNamed(L"FileDialog", L"0.0") {}
  void serialize(JournalArchive& ar) override;
  AString m_pathName, m_ext, m_fileName, m_fileTitle;
};

/// The description of the chosen file type.
class JournalDataFileType : public JournalDataNamed<JournalDataAttribute> {
public:
  JournalDataFileType() : JournalDataNamed(L"FileType", L"1.008") {}
};

/// A colour dialog's answer: the result and the colour as "%d, %d, %d" of red, green, blue.
class JournalDataColorDialog : public JournalDataNamed<JournalDataAnswerBox> {
public:
  JournalDataColorDialog() : JournalDataNamed(L"ColorDialog", L"1.019") {}
  void serialize(JournalArchive& ar) override;
  COLORREF m_color = 0;
  /// Reads "r, g, b"; false for a text that is not three integers from 0 to 255.
  static bool parseColor(const AString& text, COLORREF* color);
  static AString formatColor(COLORREF color);
};

/// A folder dialog's answer: the result and the folder (relative to the journal's folder).
class JournalDataDirSelect : public JournalDataNamed<JournalDataAnswerBox> {
public:
  JournalDataDirSelect() : JournalDataNamed(L"DirSelectDialog", L"1.070") {}
  void serialize(JournalArchive& ar) override;
  AString m_path;
};

/// The framework's file dialog: what the user is shown, and the choice, which comes from
/// the answer source (a path). A Save As choice in a folder that is no file-system location
/// (here: that does not exist) is refused with message 38581 and the dialog stays open.
class QelFileDialog {
public:
  QelFileDialog(int open, const AString& defaultExt, const AString& fileName, uint32_t flags,
                const AString& filter, CWnd* parent, int* unused = nullptr);
  virtual ~QelFileDialog() = default;
  bool isOpenDialog() const { return m_open != 0; }
  void setTitle(const AString& title) { m_title = title; }
  const AString& getTitle() const { return m_title; }

protected:
  /// Shows the chooser: IDOK with the path, or IDCANCEL.
  int runChooser();
  /// The system dialog's confirmation of a file: true accepts it.
  virtual bool onFileOk(const AString& path);
  AString m_chosenPath;
  int m_chosenFilter = 0;
  AString m_filterText;

private:
  int m_open;
  AString m_defaultExt;
  AString m_initialName;
  uint32_t m_flags;
  CWnd* m_pParent;
  int* m_pUnused;
  AString m_title;
};

class AFileDialog : public QelFileDialog {
public:
  AFileDialog(int open, const AString& defaultExt, const AString& fileName, uint32_t flags,
              const AString& filter, CWnd* parent, bool journaled = true, unsigned titleId = 0);
  virtual int doModal();
  AString getPathName() const;
  AString getFileExt() const;
  AString getFileName() const;
  AString getFileTitle() const;
  /// The 1-based place of the chosen file type among the filter's descriptions; 1 when none
  /// matches.
  int getFileListboxIndex() const;
  const Arr<AString>& getFilterList() const { return m_filterList; }

private:
  Owner<JournalDataFileDialog> m_pAnswer;
  Owner<JournalDataFileType> m_pFileType;
  bool m_journaled;
  Arr<AString> m_filterList;
};

class AColorDialog {
public:
  AColorDialog(COLORREF initial, uint32_t flags, CWnd* parent, bool journaled = true);
  virtual ~AColorDialog() = default;
  virtual int doModal();
  COLORREF getColor() const;

protected:
  AString m_caption;

private:
  Owner<JournalDataColorDialog> m_pAnswer;
  COLORREF m_initial;
  bool m_journaled;
};

/// The colour dialog opened fully on the program's own template; always journaled.
class QelColorDlg : public AColorDialog {
public:
  QelColorDlg(COLORREF initial, uint32_t flags, CWnd* parent);
  void setCaption(const AString& caption) { m_caption = caption; }
  static constexpr uint32_t CC_FULLOPEN = 0x2, CC_ENABLETEMPLATE = 0x20;
  uint32_t getFlags() const { return m_flags; }

private:
  uint32_t m_flags;
};

class ADirSelectDlg {
public:
  ADirSelectDlg(bool first, const AString& firstText, const AString& initialFolder, CWnd* parent,
                uint32_t flags, bool journaled = true);
  virtual ~ADirSelectDlg() = default;
  virtual int doModal();
  AString getPath() const;

private:
  Owner<JournalDataDirSelect> m_pAnswer;
  int m_kind;
  AString m_initialFolder;
  bool m_journaled;
};

/// "Add Scale" in feet and fractional inches: the paper length that shows one foot.
class AddScaleImperialDlg : public ADialog {
public:
  static constexpr unsigned kTemplateId = 362;
  static constexpr int kScaleEdit = 1379;
  AddScaleImperialDlg(const AUnits* units, CWnd* parent);
  int m_denominator = 48;

protected:
  void DoDataExchange(CDataExchange* dx) override;

private:
  const AUnits* m_pUnits;
};

/// "Add Scale" as "1 : n".
class AddScaleMetricDlg : public ADialog {
public:
  static constexpr unsigned kTemplateId = 363;
  static constexpr int kScaleEdit = 1378;
  explicit AddScaleMetricDlg(CWnd* parent);
  int m_denominator = 100;

protected:
  void DoDataExchange(CDataExchange* dx) override;
};

/// Registers the choosers' journal values (once).
void registerCommonDialogs();
