// The browser control's page in a real browser: the DOM of the page shown is read through
// headless chromium when first asked after each load, and a printed page is the browser's
// picture of the page at the printer's size.

#include "frame/HtmlBrowser.h"

#include "os/HeadlessChromium.h"

namespace {
// CSS pixels are 1/96 inch.
constexpr int kCssPixelsPerInch = 96;
} // namespace

std::optional<std::string> CHtmlBrowser::getDocumentHtml(std::string* error) {
  if (m_location.isEmpty()) {
    if (error) *error = "no page is shown";
    return std::nullopt;
  }
  const int loads = m_navigations + m_reloads;
  if (m_domLoads != loads) {
    std::optional<std::string> dom = headlessChromium::dumpDom(m_location.astr(), error);
    if (!dom) return std::nullopt;
    m_dom = std::move(*dom);
    m_domLoads = loads;
  }
  return m_dom;
}

bool CHtmlBrowser::printPage(const std::string& pngPath, int width, int height, int dotsPerInch,
                             std::string* error) {
  if (m_location.isEmpty()) {
    if (error) *error = "no page is shown";
    return false;
  }
  if (dotsPerInch <= 0 || width <= 0 || height <= 0) {
    if (error) *error = "the page has no size";
    return false;
  }
  const double scale = double(dotsPerInch) / kCssPixelsPerInch;
  return headlessChromium::screenshot(m_location.astr(), pngPath,
                                      width * kCssPixelsPerInch / dotsPerInch,
                                      height * kCssPixelsPerInch / dotsPerInch, scale, error);
}
