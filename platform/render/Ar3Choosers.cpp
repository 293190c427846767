// The rendering library's two choosers. They are windows of the library, not dialogs of
// the program: what the user picks comes from the answer source as a text, and anything
// that does not read as a valid pick cancels the chooser.

#include "render/Ar3Choosers.h"

#include "frame/AnswerSource.h"
#include "render/CAr3Doc.h"
#include "render/CAr3Sun.h"

#include <cmath>
#include <cwchar>
#include <optional>

// Seventeen significant digits are enough for wcstod to give back the same double, so an answer
// that repeats the shown text does not shift the angles.
AString formatAr3Sun(const CAr3Sun& sun) {
  return AString::format(L"%d, %d, %.17g, %.17g", sun.GetTime(), sun.GetDate(), sun.GetLatitude(),
                         sun.GetLongitude());
}

namespace {
// One number of a comma-separated list, with blanks around it; the position moves past it
// and its comma.
bool readNumber(const std::wstring& text, size_t* pos, bool last, double* value) {
  // The last number takes the rest of the text, so a fifth value is refused: for "1, 2, 3, 4, 5"
  // the last piece is " 4, 5" and the parse stops at its comma. An earlier number must have its
  // comma.
  const size_t end = last ? text.size() : text.find(L',', *pos);
  if (end == std::wstring::npos) return false;
  // After a comma that ends the text, *pos equals text.size(). substr accepts that and gives an
  // empty piece, which the test for no digits then refuses.
  const std::wstring piece = text.substr(*pos, end - *pos);
  const wchar_t* start = piece.c_str();
  wchar_t* stop = nullptr;
  const double v = std::wcstod(start, &stop);
  if (stop == start) return false;
  while (*stop == L' ') ++stop;
  // wcstod also reads "inf" and "nan". NaN has to stop here, since a range test such as fabs(v) >
  // 90 is false for it and would let it through.
  if (*stop != 0 || !std::isfinite(v)) return false;
  *value = v;
  *pos = end + 1;
  return true;
}

std::optional<AString> askSource(DialogQuestion::Kind kind, const AString& shown) {
  AnswerSource* source = getAnswerSource();
  // Without a source the result is empty, which the choosers treat as a cancel.
  if (!source) return std::nullopt;
  DialogQuestion q;
  q.kind = kind;
  q.text = shown;
  return source->answerValue(q);
}

bool copyInto(const AString& text, wchar_t* buffer, int size) {
  // The terminator needs a place too: a buffer of 5 takes at most 4 characters. A longer text is
  // refused, not cut.
  if (!buffer || size <= 0 || static_cast<int>(text.wstr().size()) >= size) return false;
  std::wmemcpy(buffer, text.c_str(), text.wstr().size() + 1);
  return true;
}
} // namespace

bool parseAr3Sun(const AString& text, CAr3Sun* sun) {
  const std::wstring& t = text.wstr();
  double v[4];
  size_t pos = 0;
  for (int i = 0; i < 4; ++i)
    if (!readNumber(t, &pos, i == 3, &v[i])) return false;
  // Whole numbers are judged by value, so "720.0" is accepted and "720.5" is not. Every check
  // comes before the first setter, so a bad longitude cannot leave the sun half changed.
  if (v[0] != std::floor(v[0]) || v[1] != std::floor(v[1])) return false;
  if (v[0] < 0 || v[0] > 1439 || v[1] < 1 || v[1] > 366) return false;
  if (std::fabs(v[2]) > 90 || std::fabs(v[3]) > 180) return false;
  sun->SetTime(static_cast<int>(v[0]));
  sun->SetDate(static_cast<int>(v[1]));
  sun->SetLatitude(v[2]);
  sun->SetLongitude(v[3]);
  return true;
}

AString formatAr3Environment(const CAr3Environment& environment) {
  int rgb[3];
  // Rounds to the nearest step: 0.72 * 255 is 183.6 and shows as 184. Accepting the shown text
  // then stores 184 / 255, so a colour between two steps moves to the nearer one.
  for (int i = 0; i < 3; ++i)
    rgb[i] = static_cast<int>(std::lround(environment.background[i] * 255.0));
  return AString::format(L"%d, %d, %d, %.17g", rgb[0], rgb[1], rgb[2], environment.ambient);
}

bool parseAr3Environment(const AString& text, CAr3Environment* environment) {
  const std::wstring& t = text.wstr();
  double v[4];
  size_t pos = 0;
  for (int i = 0; i < 4; ++i)
    if (!readNumber(t, &pos, i == 3, &v[i])) return false;
  for (int i = 0; i < 3; ++i)
    if (v[i] != std::floor(v[i]) || v[i] < 0 || v[i] > 255) return false;
  if (v[3] < 0 || v[3] > 1) return false;
  for (int i = 0; i < 3; ++i) environment->background[i] = v[i] / 255.0;
  environment->ambient = v[3];
  return true;
}

bool parseAr3Material(const AString& text, AString* location, AString* entry) {
  const std::wstring& t = text.wstr();
  // Only the first line break divides: "a\nb\nc" gives the location "a" and the entry "b\nc".
  // Empty halves pass here and are refused by UIMaterialLibrary.
  const size_t cut = t.find(L'\n');
  if (cut == std::wstring::npos) return false;
  *location = AString(t.substr(0, cut));
  *entry = AString(t.substr(cut + 1));
  return true;
}

CAr3Sun* CAr3Doc::Sun() {
  if (!m_pSun) m_pSun = new CAr3Sun(this);
  return m_pSun;
}

int CAr3Doc::UISunSettings(HWND) {
  // Sun() makes the default sun when there is none, so even a cancelled chooser leaves the
  // document with a sun.
  CAr3Sun* sun = Sun();
  const std::optional<AString> answer = askSource(kAr3SunChooser, formatAr3Sun(*sun));
  return answer && parseAr3Sun(*answer, sun) ? 1 : 0;
}

int CAr3Doc::UIEnvironment(HWND) {
  const std::optional<AString> answer =
      askSource(kAr3EnvironmentSettings, formatAr3Environment(m_environment));
  // Parsed into a copy, so the document's environment changes in one assignment and only after a
  // valid answer.
  CAr3Environment chosen = m_environment;
  if (!answer || !parseAr3Environment(*answer, &chosen)) return 0;
  m_environment = chosen;
  return 1;
}

int CAr3Doc::UIMaterialLibrary(HWND, wchar_t* entry, int entrySize, wchar_t* location,
                               int locationSize) {
  const std::optional<AString> answer = askSource(kAr3MaterialChooser, AString());
  AString where, what;
  if (!answer || !parseAr3Material(*answer, &where, &what)) return 0;
  if (where.isEmpty() || what.isEmpty()) return 0;
  // The buffers count only when 1 is returned: the entry is copied first and may already be
  // written when the location does not fit.
  if (!copyInto(what, entry, entrySize) || !copyInto(where, location, locationSize)) return 0;
  return 1;
}
