// The canvases' value names in the journal and the recorder of their mouse events.

#include "canvas/CanvasJournalLink.h"

#include "journal/JournalData.h"

namespace {

CanvasMouseRecorder& mouseRecorder() {
  static CanvasMouseRecorder recorder;
  return recorder;
}

} // namespace

void setCanvasMouseRecorder(CanvasMouseRecorder recorder) { mouseRecorder() = std::move(recorder); }

void recordCanvasMouse(int kind, unsigned flags, int x, int y) {
  if (mouseRecorder()) mouseRecorder()(kind, flags, x, y);
}

void registerCanvasJournal() {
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
