/// \file ScheduleHtml.h
/// A schedule table as a web page: one table row per schedule row, merged blocks as
/// rowspan and colspan, each cell's border pens, interior, alignments and text (escaped),
/// and fixed pixel widths (a width unit is 100 pixels, an indent column 8), 20 pixels a row.
#pragma once

#include "tarnel/AString.h"

#include <ostream>
#include <string>
#include <vector>

class ScheduleData;

/// The pixel widths of the schedule columns, as the page lays them out.
std::vector<int> scheduleHtmlColumnWidths(const ScheduleData& table);
/// The pixel height of every row of the page.
constexpr int kScheduleHtmlRowHeight = 20;
/// Writes the page; the title is escaped like the cells' texts.
void writeScheduleHtml(const ScheduleData& table, const AString& title, std::ostream& out);
/// The text with &, <, >, " and ' written as entities, in UTF-8.
std::string escapeHtml(const AString& text);
