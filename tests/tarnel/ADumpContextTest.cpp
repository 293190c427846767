/*
 * Writes through the stream operators, printf and the indent calls, then compares the exact text
 * that results. A context made without a stream collects its text for text(); one made over a wide
 * or narrow stream sends it there, as UTF-8 in the narrow case, which is flushed before it is
 * compared.
 */
#include "tarnel/ADumpContext.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

namespace {

TEST(ADumpContext, IndentsEveryLineAndNeverBelowZero) {
  ADumpContext ctx;
  ctx << "Size = " << 2 << "\n";
  ctx.indent();
  ctx << "id = " << ElementId(7) << " " << L"Wall" << "\n"
      << "two\nlines\n";
  ctx << "\n"; // an empty line stays empty
  // The one open indent is two columns wide, so taking five away stops at 0 instead of reaching
  // -3.
  ctx.outdent(5);
  EXPECT_EQ(ctx.getIndent(), 0);
  ctx << "end";
  EXPECT_EQ(ctx.text(), L"Size = 2\n  id = 7 Wall\n  two\n  lines\n\nend");
}

TEST(ADumpContext, AnIndentChangeTakesEffectAtTheNextLine) {
  ADumpContext ctx;
  ctx << "a";
  ctx.indent(4);
  ctx << "b\n"
      << "c\n";
  EXPECT_EQ(ctx.text(), L"ab\n    c\n");
}

TEST(ADumpContext, AScopedIndentIsUndoneEvenByAnException) {
  ADumpContext ctx;
  ctx.setIndent(1);
  try {
    // Unwinding destroys this guard before the handler runs, so 1 + 3 = 4 falls back to 1.
    ADumpContext::ScopedIndent deeper(ctx, 3);
    EXPECT_EQ(ctx.getIndent(), 4);
    throw std::runtime_error("stop");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(ctx.getIndent(), 1);
}

TEST(ADumpContext, WritesToWideAndNarrowStreams) {
  std::wostringstream wide;
  ADumpContext w(wide);
  w.printf(L"   name=%s\n", L"Gr\u00FC\u00DFe");
  w << 1.5;
  EXPECT_EQ(wide.str(), L"   name=Gr\u00FC\u00DFe\n1.5");

  std::ostringstream narrow;
  ADumpContext n(narrow);
  n.indent();
  n << L"\u20AC" << 3u << "\n";
  n.flush();
  EXPECT_EQ(narrow.str(), "  \xE2\x82\xAC"
                          "3\n");
}

TEST(ADumpContext, DepthIsNeverNegative) {
  ADumpContext ctx;
  ctx.setDepth(-3);
  EXPECT_EQ(ctx.getDepth(), 0);
  ctx.setDepth(2);
  EXPECT_EQ(ctx.getDepth(), 2);
}

} // namespace
