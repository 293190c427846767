// The canvases' value names in the journal and the recorder of their mouse events.

#include "canvas/CanvasJournalLink.h"

#include "journal/JournalData.h"

namespace {

CanvasMouseRecorder& mouseRecorder() {
  // Made on first use, so a recorder can be set even while other files' statics are still being
  // initialised.
  static CanvasMouseRecorder recorder;
  return recorder;
}

} // namespace

// Replaces the previous recorder; an empty function turns recording off again.
void setCanvasMouseRecorder(CanvasMouseRecorder recorder) { mouseRecorder() = std::move(recorder); }

void recordCanvasMouse(int kind, unsigned flags, int x, int y) {
  // Calling an empty std::function throws std::bad_function_call, so this test lets events that
  // arrive before a recorder is set go unrecorded.
  if (mouseRecorder()) mouseRecorder()(kind, flags, x, y);
}

void registerCanvasJournal() {
  struct Row {
    const wchar_t* name;
    bool skip;
    const wchar_t* version;
  };
  // The rows go to the journal in this order; only PageScale and PageOrigin have the skip flag
  // set.
  const Row rows[] = {{L"PageScale", true, L"0.0"},
                      {L"PageOrigin", true, L"0.0"},
                      {L"Position", false, L"0.0"},
                      {L"Orientation", false, L"0.0"},
                      {L"Control", false, L"1.006"},
                      {L"Selection", false, L"1.006"},
                      {L"EditText", false, L"1.063"},
                      {L"ViewManipPanFlag", false, L"1.005"},
                      {L"ViewManipZoomFlag", false, L"1.005"},
                      {L"ViewManipRotateFlag", false, L"1.005"},
                      {L"ViewManipRotate", false, L"1.005"}};
  for (const Row& row : rows)
    JournalDataClass::add(AString(row.name), row.skip, AString(row.version));
}
