#include "script/CodePage.h"

#include <cerrno>
#include <iconv.h>
#include <stdexcept>

namespace script {

namespace {

// One conversion descriptor per direction and thread, opened on first use.
class Converter {
public:
  Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {
    if (m_cd == reinterpret_cast<iconv_t>(-1))
      throw std::runtime_error(std::string("iconv cannot convert from ") + from + " to " + to);
  }
  ~Converter() { iconv_close(m_cd); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  iconv_t get() {
    iconv(m_cd, nullptr, nullptr, nullptr, nullptr); // back to the initial state
    return m_cd;
  }

private:
  iconv_t m_cd;
};

bool undefinedIn1252(unsigned char b) {
  return b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
}

} // namespace

std::wstring decodeWindows1252(std::string_view bytes) {
  thread_local Converter converter("WCHAR_T", "WINDOWS-1252");
  std::wstring out;
  out.resize(bytes.size());
  wchar_t* outStart = out.data();
  wchar_t* at = outStart;
  size_t i = 0;
  while (i < bytes.size()) {
    // The code page's first half is ASCII: such bytes are their own characters, and a
    // journal is mostly made of them.
    while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80)
      *at++ = static_cast<wchar_t>(bytes[i++]);
    size_t high = i;
    while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) >= 0x80) ++i;
    if (high == i) break;
    // The other half through the code page's table.
    char* in = const_cast<char*>(bytes.data() + high);
    size_t inLeft = i - high;
    char* outPtr = reinterpret_cast<char*>(at);
    size_t outLeft = inLeft * sizeof(wchar_t);
    iconv_t cd = converter.get();
    while (inLeft > 0) {
      if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1)) break;
      if (errno == EILSEQ || errno == EINVAL) {
        // A byte the code page leaves undefined: keep it as the character of that value.
        unsigned char b = static_cast<unsigned char>(*in);
        wchar_t c = undefinedIn1252(b) ? static_cast<wchar_t>(b) : L'?';
        *reinterpret_cast<wchar_t*>(outPtr) = c;
        outPtr += sizeof(wchar_t);
        outLeft -= sizeof(wchar_t);
        ++in;
        --inLeft;
        continue;
      }
      throw std::runtime_error("iconv failed to read Windows-1252 text");
    }
    at = reinterpret_cast<wchar_t*>(outPtr);
  }
  out.resize(static_cast<size_t>(at - outStart));
  return out;
}

std::string encodeWindows1252(std::wstring_view text) {
  thread_local Converter converter("WINDOWS-1252", "WCHAR_T");
  std::string out;
  out.resize(text.size());
  char* in = reinterpret_cast<char*>(const_cast<wchar_t*>(text.data()));
  size_t inLeft = text.size() * sizeof(wchar_t);
  char* outPtr = out.data();
  size_t outLeft = out.size();
  iconv_t cd = converter.get();
  while (inLeft > 0) {
    if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1)) break;
    if (errno == EILSEQ || errno == EINVAL) {
      wchar_t c = *reinterpret_cast<const wchar_t*>(in);
      unsigned long u = static_cast<unsigned long>(c);
      *outPtr++ = (u < 0x100 && undefinedIn1252(static_cast<unsigned char>(u)))
                      ? static_cast<char>(u)
                      : '?';
      --outLeft;
      in += sizeof(wchar_t);
      inLeft -= sizeof(wchar_t);
      continue;
    }
    throw std::runtime_error("iconv failed to write Windows-1252 text");
  }
  out.resize(out.size() - outLeft);
  return out;
}

} // namespace script
