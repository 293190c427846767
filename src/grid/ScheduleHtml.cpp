// The page of a schedule table.

#include "grid/ScheduleHtml.h"

#include "grid-kit/GridCore.h"
#include "grid/ScheduleData.h"

#include <cmath>
#include <cstdio>

namespace {

// An indent column takes this width whatever width the table holds for it.
constexpr int kIndentPixels = 8;
// Schedule cell (0, 0) is grid cell (3, 4). Style lookups need the shift; the table's own getters
// take schedule coordinates.
constexpr unsigned long kRowOffset = 3, kColOffset = 4;

std::string colour(GridColor c) {
  // Seven characters and the closing null fill this exactly: 255, 128, 0 gives "#ff8000".
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", gridRed(c), gridGreen(c), gridBlue(c));
  return text;
}

std::string pen(const GridPen& p) {
  // A null pen or one without width draws no line. Every other style except Dot comes out solid,
  // so a dotted black pen of width 1 gives "1px dotted #000000".
  if (p.style == GridPen::Null || p.width <= 0) return "none";
  return std::to_string(p.width) + "px " + (p.style == GridPen::Dot ? "dotted " : "solid ") +
         colour(p.color);
}

const char* horizontal(unsigned long a) {
  // Only the two lowest bits are looked at, so vertical flags in the same value do not disturb the
  // choice; anything unmatched is left.
  switch (a & 3) {
  case GridAlignCenter: return "center";
  case GridAlignRight: return "right";
  default: return "left";
  }
}

const char* vertical(unsigned long a) {
  // Bottom is tested first and wins when both flags are set; with neither, the text sits at the
  // top.
  if (a & GridAlignBottom) return "bottom";
  if (a & GridAlignVCenter) return "middle";
  return "top";
}

GridStyle styleOf(const ScheduleData& t, int r, int c) {
  GridStyle style;
  GridCore::composeFrom(*t.getCGXData(), t.getCGXGridParam()->getStandardStyle(),
                        static_cast<unsigned long>(r) + kRowOffset,
                        static_cast<unsigned long>(c) + kColOffset, style);
  return style;
}

} // namespace

std::string escapeHtml(const AString& text) {
  std::string out;
  // Works byte by byte, which suits UTF-8: bytes of longer characters are 128 or more and never
  // match these ASCII cases. One pass also keeps the entities' own ampersands from being escaped
  // again.
  for (char ch : text.astr()) {
    switch (ch) {
    case '&': out += "&amp;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    case '"': out += "&quot;"; break;
    case '\'': out += "&#39;"; break;
    default: out += ch;
    }
  }
  return out;
}

std::vector<int> scheduleHtmlColumnWidths(const ScheduleData& t) {
  std::vector<int> widths;
  // A width of 1.25 becomes 125 pixels, rounded to the nearest whole one, and a negative width
  // becomes 0.
  for (int c = 0; c < t.getColCount(); ++c)
    widths.push_back(c < t.getNumIndentCols()
                         ? kIndentPixels
                         : static_cast<int>(std::lround(std::max(t.getColWidth(c), 0.0) * 100.0)));
  return widths;
}

void writeScheduleHtml(const ScheduleData& t, const AString& title, std::ostream& out) {
  const std::vector<int> widths = scheduleHtmlColumnWidths(t);
  // The fixed table layout gets the sum of its columns as its width: 8, 125 and 200 give 333px. A
  // different total would make the browser stretch the columns.
  long total = 0;
  for (int w : widths) total += w;
  out << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" << escapeHtml(title)
      << "</title>\n"
      << "<style>body{margin:0;background:#ffffff}"
         "table{border-collapse:separate;border-spacing:0;table-layout:fixed}"
         "td{box-sizing:border-box;height:"
      << kScheduleHtmlRowHeight
      << "px;padding:0 2px;overflow:hidden;white-space:nowrap;font:12px "
         "sans-serif;line-height:16px}</style>\n"
      << "</head><body>\n<table style=\"width:" << total << "px\">\n<colgroup>";
  for (int w : widths) out << "<col style=\"width:" << w << "px\">";
  out << "</colgroup>\n";
  const int rows = t.getRowCount(), cols = t.getColCount();
  for (int r = 0; r < rows; ++r) {
    out << "<tr style=\"height:" << kScheduleHtmlRowHeight << "px\">";
    for (int c = 0; c < cols; ++c) {
      // Preset to the cell itself, a block of one row and one column.
      int top = r, left = c, bottom = r, right = c;
      t.getCoveredCellRowCol(r, c, &top, &left, &bottom, &right);
      // A block is written once, at its first cell.
      if (top != r || left != c) continue;
      // A merged block shows the style of its first cell, but its right and bottom edges are those
      // of its last cell, so both are composed. For a single cell the two are the same.
      const GridStyle first = styleOf(t, r, c);
      const GridStyle last = styleOf(t, bottom, right);
      out << "<td";
      // The bounds are inclusive, hence the + 1: rows 0 to 1 and columns 2 to 4 give rowspan 2 and
      // colspan 3.
      if (bottom > top) out << " rowspan=\"" << (bottom - top + 1) << "\"";
      if (right > left) out << " colspan=\"" << (right - left + 1) << "\"";
      out << " style=\"background:" << colour(first.getInterior().color)
          << ";color:" << colour(first.getTextColor())
          << ";text-align:" << horizontal(t.getHorizontalAlignment(r, c))
          << ";vertical-align:" << vertical(t.getVerticalAlignment(r, c))
          << ";border-left:" << pen(first.getBorder(GridBorderLeft))
          << ";border-top:" << pen(first.getBorder(GridBorderTop))
          << ";border-right:" << pen(last.getBorder(GridBorderRight))
          << ";border-bottom:" << pen(last.getBorder(GridBorderBottom)) << "\">"
          << escapeHtml(t.getCellValue(r, c)) << "</td>";
    }
    out << "</tr>\n";
  }
  out << "</table>\n</body></html>\n";
}
