// The canvases' values and mouse events in the journal.

#include "canvas/CanvasJournalLink.h"

#include "canvas/CanvasJournal.h"
#include "journal/JournalArchive.h"
#include "journal/JournalData.h"
#include "journal/JournalFile.h"
#include "journal/JournalMgr.h"

#include <vector>

namespace {

CanvasMouseRecorder& mouseRecorder() {
  static CanvasMouseRecorder recorder;
  return recorder;
}

// A value of `count` doubles under a name the canvas gives.
class CanvasDoubles : public JournalData {
public:
  CanvasDoubles(const char* name, const char* version, double* values, int count)
      : m_name(name), m_version(version), m_pValues(values), m_count(count) {}
  AString name() const override { return m_name; }
  AString version() const override { return m_version; }
  void serialize(JournalArchive& ar) override {
    for (int i = 0; i < m_count; ++i) {
      if (ar.isWriting())
        ar.writeDouble(m_pValues[i]);
      else
        ar.readDouble(m_pValues[i]);
    }
  }

private:
  AString m_name, m_version;
  double* m_pValues;
  int m_count;
};

class CanvasText : public JournalDataAttribute {
public:
  CanvasText(const char* name, const char* version) : m_name(name), m_version(version) {}
  AString name() const override { return m_name; }
  AString version() const override { return m_version; }

private:
  AString m_name, m_version;
};

// CanvasJournal answered by the journal itself.
class JournalOfCanvases : public CanvasJournal {
public:
  bool isPlaying() const override { return JournalMgr::isNowPlaying(); }
  bool isRecording() const override { return JournalMgr::isNowRecording(); }
  bool playingOlderThan(const char* version) const override {
    return JournalMgr::filePlayingIsOlderThan(AString(version));
  }
  bool lookAhead(const char* name, const char* version, double* values, int count,
                 bool) override {
    CanvasDoubles value(name, version, values, count);
    return value.lookAhead(JournalData::MC_Replace);
  }
  bool lookAheadText(const char* name, const char* version, AString* text) override {
    CanvasText value(name, version);
    value.m_value = *text;
    bool taken = value.lookAhead(JournalData::MC_Replace);
    *text = value.m_value;
    return taken;
  }
  void recordMouse(int kind, unsigned flags, int x, int y) override {
    if (mouseRecorder()) mouseRecorder()(kind, flags, x, y);
  }
  void recordComment(const std::string& line) override { JournalFile::recordComment(AString(line)); }
  // Recorded while a journal is written; at playback the recorded one must agree.
  void recordSelection(int changeType, const std::string& className, double pickDepth) override {
    if (CanvasJournal::isMuted()) return;
    JournalDataNamed<JournalDataSelection> value(L"Selection", L"1.006");
    value.changeType(changeType);
    value.className(AString(className));
    value.pickDepth(pickDepth);
    value.lookAhead(JournalData::MC_Compare);
  }
  void recordControl(const std::string& className, double pickDepth) override {
    if (CanvasJournal::isMuted()) return;
    JournalDataNamed<JournalDataControl> value(L"Control", L"1.006");
    value.className(AString(className));
    value.pickDepth(pickDepth);
    value.lookAhead(JournalData::MC_Compare);
  }
};

} // namespace

void setCanvasMouseRecorder(CanvasMouseRecorder recorder) { mouseRecorder() = std::move(recorder); }

void registerCanvasJournal() {
  static JournalOfCanvases journal;
  CanvasJournal::set(&journal);
  struct Row {
    const wchar_t* name;
    bool skip;
  };
  const Row rows[] = {{L"PageScale", true},         {L"PageOrigin", true},
                      {L"Position", false},         {L"Orientation", false},
                      {L"Control", false},          {L"Selection", false},
                      {L"EditText", false},         {L"ViewManipPanFlag", false},
                      {L"ViewManipZoomFlag", false}, {L"ViewManipRotateFlag", false},
                      {L"ViewManipRotate", false}};
  for (const Row& row : rows) JournalDataClass::add(AString(row.name), row.skip);
}
