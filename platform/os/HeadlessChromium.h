/// \file HeadlessChromium.h
/// Debian's chromium run headless on one page: the page's DOM after it loaded, and the
/// page drawn as a PNG picture. Each run starts the browser on a fresh profile of its own
/// and waits for it, at most a minute and a half.
#pragma once

#include <optional>
#include <string>

namespace headlessChromium {

/// Whether a `chromium` program is on the PATH.
bool available();
/// The DOM of the page at `address` (a "file://" address or any URL the browser opens),
/// written out as HTML; nothing, with `error` saying why, when the browser is missing or
/// fails.
std::optional<std::string> dumpDom(const std::string& address, std::string* error);
/// Draws the page at `address` in a window of `width` by `height` CSS pixels, `scale`
/// device pixels each, into the PNG file `pngPath`; false, with `error`, when the browser
/// is missing or wrote no picture.
bool screenshot(const std::string& address, const std::string& pngPath, int width, int height,
                double scale, std::string* error);

} // namespace headlessChromium
