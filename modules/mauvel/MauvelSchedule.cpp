// The schedules of the Mauvel stand-in: one table per schedule view element, holding the
// elements of one category, one column per listed parameter under an indent column, and
// two header rows (the title, then the captions; a group of captions adds a row between).
// The module reaches the program only through the host it publishes ("zolmoScheduleHost"),
// so that it loads into programs without the grid layer, where its schedules are empty.
//
// What a schedule lists is stored in the document (the host keeps it), so that it is saved,
// read, undone and redone with the model; changing it (grouping, widths) runs in a
// transaction of its own. Only the tables live here: one is built on first use and again
// after a change the module did not make itself (undo, redo, another editor); a commit
// refreshes only the row it changed.

#include "../StandInCalls.h"
#include "grid/ScheduleHost.h"
#include "tarnel/Err.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// The transaction of an edit in a schedule and of a change of its definition ("Schedule").
constexpr int kScheduleTransaction = 10755;

// What the Schedule command lists: the walls, by their mark and comments.
constexpr int kWallsCategory = -2000011;
constexpr int kMarkParam = -1001203;
constexpr int kCommentsParam = -1010106;
constexpr const wchar_t* kWallScheduleName = L"Wall Schedule";

using Group = ScheduleDefinitionValues::Group;

struct Schedule {
  // The definition the table was built from; none while the document holds none.
  ScheduleDefinitionValues def;
  bool defined = false;
  ScheduleData* table = nullptr;
  std::vector<ElementId> rows; // the element of each data row
  int headerRows = 0;
  unsigned long long stamp = 0;
  bool built = false;
  // The page's content: a new stamp with every rebuild and every refreshed row (the first
  // page is stamp 0), and the stamp of the page last written.
  int content = 0;
  int nextContent = 0;
  int written = -1;
  std::wstring page;
};

StandInCalls<8> s_calls({"getScheduleData", "scheduleEditOk", "scheduleCommit",
                         "scheduleGroupHeaders", "scheduleUngroupHeaders", "scheduleStoreWidth",
                         "onExportSchedule", "getScheduleHTML"});
std::map<std::pair<ADocument*, int>, Schedule> s_schedules;
int s_exports = 0;

void forgetDocument(ADocument* doc);

ScheduleHost* host() {
  using HostFn = ScheduleHost* (*)();
  static auto fn = reinterpret_cast<HostFn>(dlsym(RTLD_DEFAULT, "zolmoScheduleHost"));
  static ScheduleHost* h = [] {
    ScheduleHost* made = fn ? fn() : nullptr;
    // The tables of a document go with its model.
    if (made) made->setForgetDocument(&forgetDocument);
    return made;
  }();
  return h;
}

/// The view's schedule; one is made for a view whose document defines it.
Schedule* scheduleOf(DBView* view, ScheduleHost* h) {
  if (!h || !view) return nullptr;
  ADocument* doc = h->documentOf(view);
  const std::pair<ADocument*, int> key{doc, h->viewIdOf(view).asInt()};
  auto it = s_schedules.find(key);
  if (it != s_schedules.end()) return &it->second;
  ScheduleDefinitionValues def;
  if (!h->getDefinition(doc, h->viewIdOf(view), &def)) return nullptr;
  return &s_schedules[key];
}

int groupOf(const ScheduleDefinitionValues& d, int field) {
  for (size_t g = 0; g < d.groups.size(); ++g)
    if (field >= d.groups[g].first && field <= d.groups[g].last) return static_cast<int>(g);
  return -1;
}

void forgetTable(ScheduleHost* h, Schedule& s) {
  if (h && s.table) h->deleteTable(s.table);
  if (!s.page.empty()) {
    std::error_code ignored;
    std::filesystem::remove(s.page, ignored);
  }
  s = Schedule();
}

// Schedule column of a field: column 0 is the indent column.
int colOf(int field) { return field + 1; }

void fillRow(ScheduleHost* h, ADocument* doc, Schedule& s, int r) {
  ElementId element = s.rows[static_cast<size_t>(r - s.headerRows)];
  const std::vector<ElementId>& params = s.def.params;
  for (size_t f = 0; f < params.size(); ++f) {
    int c = colOf(static_cast<int>(f));
    AString text;
    if (h->getParamText(doc, element, params[f], &text)) {
      h->setCell(s.table, r, c, text);
      h->setControl(s.table, r, c, h->getParamDef(doc, params[f]), doc, element);
      h->setLook(s.table, r, c, 0);
    } else {
      h->setCell(s.table, r, c, AString());
      h->setControl(s.table, r, c, nullptr, doc, element);
      h->setLook(s.table, r, c, 2);
    }
  }
  // The row's name in journals: its element's id, which no other row shares (the first
  // field's text, a mark say, may repeat).
  h->setRowIds(s.table, r, element, ElementId(), AString(std::to_wstring(element.asInt())));
}

/// Builds the table from the document's definition; false (and no table shown) while the
/// document holds none.
bool build(ScheduleHost* h, ADocument* doc, DBView* view, Schedule& s) {
  s.stamp = h->changeStamp(doc);
  s.built = true;
  s.defined = h->getDefinition(doc, h->viewIdOf(view), &s.def);
  if (!s.defined) return false;
  if (!s.table) s.table = h->newTable();
  const ScheduleDefinitionValues& d = s.def;
  Arr<ElementId> elements;
  if (d.category.isValid() || d.category.asInt() < -1) h->listElements(doc, d.category, &elements);
  s.rows.assign(elements.begin(), elements.end());
  const int fields = static_cast<int>(d.params.size());
  s.headerRows = d.groups.empty() ? 2 : 3;
  h->setShape(s.table, s.headerRows + static_cast<int>(s.rows.size()), fields + 1, s.headerRows, 1);
  h->setColumn(s.table, 0, -1, 0.08);
  for (int f = 0; f < fields; ++f)
    h->setColumn(s.table, colOf(f), f, d.widths[static_cast<size_t>(f)]);
  // The title over every field.
  h->setCell(s.table, 0, 1, AString(L"Schedule"));
  h->setAlignment(s.table, 0, 1, 1, 4);
  if (fields > 1) h->mergeCells(s.table, 0, 1, 0, fields);
  const int captionRow = s.headerRows - 1;
  for (int f = 0; f < fields; ++f) {
    int c = colOf(f), g = groupOf(d, f);
    h->setLook(s.table, captionRow, c, 1);
    h->setCell(s.table, captionRow, c, h->getParamCaption(doc, d.params[static_cast<size_t>(f)]));
    h->setAlignment(s.table, captionRow, c, 1, 4);
    if (s.headerRows == 3 && g < 0) {
      // Ungrouped captions reach up through the group row.
      h->setCell(s.table, 1, c, h->getParamCaption(doc, d.params[static_cast<size_t>(f)]));
      h->mergeCells(s.table, 1, c, 2, c);
    }
  }
  for (const Group& g : d.groups) {
    h->setCell(s.table, 1, colOf(g.first), AString(g.caption));
    h->setAlignment(s.table, 1, colOf(g.first), 1, 4);
    h->mergeCells(s.table, 1, colOf(g.first), 1, colOf(g.last));
  }
  for (int r = s.headerRows; r < h->getRowCount(s.table); ++r) fillRow(h, doc, s, r);
  h->drawBorders(s.table);
  h->setCurrent(s.table, true);
  s.content = s.nextContent++;
  return true;
}

/// The view's table, built again when the model changed since.
const ScheduleData* currentTable(ScheduleHost* h, DBView* view, Schedule& s) {
  ADocument* doc = h->documentOf(view);
  if (!s.built || h->changeStamp(doc) != s.stamp) build(h, doc, view, s);
  return s.defined ? s.table : nullptr;
}

int fieldOfCol(const Schedule& s, int col) {
  int f = col - 1;
  return s.defined && f >= 0 && f < static_cast<int>(s.def.params.size()) ? f : -1;
}

bool isDataRow(const Schedule& s, int row) {
  return s.defined && row >= s.headerRows && row < s.headerRows + static_cast<int>(s.rows.size());
}

/// Changes the view's stored definition in a transaction of its own; the table follows
/// with the next access.
template <class Change>
void changeDefinition(ScheduleHost* h, DBView* view, Schedule& s, Change change) {
  ADocument* doc = h->documentOf(view);
  ScheduleDefinitionValues d;
  if (!h->getDefinition(doc, h->viewIdOf(view), &d) || !change(d)) return;
  s.built = false;
  h->setDefinition(doc, h->viewIdOf(view), &d, kScheduleTransaction);
}

void forgetDocument(ADocument* doc) {
  ScheduleHost* h = host();
  for (auto it = s_schedules.begin(); it != s_schedules.end();) {
    if (it->first.first == doc) {
      forgetTable(h, it->second);
      it = s_schedules.erase(it);
    } else {
      ++it;
    }
  }
}

} // namespace

// The view element's table, brought up to date first; null for a view that is no schedule
// of this module (or in a program without the grid layer).
ZOLMO_MODULE_EXPORT const ScheduleData* getScheduleData(DBView* view) {
  s_calls.note(__func__);
  ScheduleHost* h = host();
  Schedule* s = scheduleOf(view, h);
  return s ? currentTable(h, view, *s) : nullptr;
}

// A data cell of a field the element has may take a new value.
ZOLMO_MODULE_EXPORT bool scheduleEditOk(DBView* view, int row, int col) {
  s_calls.note(__func__);
  ScheduleHost* h = host();
  Schedule* s = scheduleOf(view, h);
  if (!s || !isDataRow(*s, row) || fieldOfCol(*s, col) < 0) return false;
  AString text;
  return h->getParamText(h->documentOf(view), s->rows[static_cast<size_t>(row - s->headerRows)],
                         s->def.params[static_cast<size_t>(fieldOfCol(*s, col))], &text);
}

// Sets the element's parameter from the cell's stored text, in a transaction of its own.
ZOLMO_MODULE_EXPORT Err scheduleCommit(DBView* view, int row, int col) {
  s_calls.note(__func__);
  ScheduleHost* h = host();
  Schedule* s = scheduleOf(view, h);
  if (!s || !isDataRow(*s, row) || fieldOfCol(*s, col) < 0) return ErrFailure;
  ADocument* doc = h->documentOf(view);
  const ElementId element = s->rows[static_cast<size_t>(row - s->headerRows)];
  const bool wasCurrent = h->changeStamp(doc) == s->stamp;
  const ElementId param = s->def.params[static_cast<size_t>(fieldOfCol(*s, col))];
  int err =
      h->setParamText(doc, element, param, h->getCell(s->table, row, col), kScheduleTransaction);
  // The cell shows the value as the model now holds it; the rest of the table is current
  // unless something else changed meanwhile.
  fillRow(h, doc, *s, row);
  s->content = s->nextContent++;
  if (wasCurrent) s->stamp = h->changeStamp(doc);
  // Then the windows show the change, the table being current for them.
  if (err == ErrSuccess) h->updateWindows(doc);
  return static_cast<Err>(err);
}

// Groups the captions of fields first to last under one header, when none of them is
// grouped yet.
ZOLMO_MODULE_EXPORT void scheduleGroupHeaders(DBView* view, int row, int first, int last) {
  s_calls.note(__func__);
  ScheduleHost* h = host();
  Schedule* s = scheduleOf(view, h);
  if (!s) return;
  int f0 = fieldOfCol(*s, first), f1 = fieldOfCol(*s, last);
  if (f0 < 0 || f1 < f0 || row != s->headerRows - 1) return;
  changeDefinition(h, view, *s, [&](ScheduleDefinitionValues& d) {
    if (!d.groups.empty()) return false;
    d.groups.push_back(Group{f0, f1, L"Group"});
    return true;
  });
}

// Takes the group of the header cell at (row, first) apart again.
ZOLMO_MODULE_EXPORT void scheduleUngroupHeaders(DBView* view, int row, int first, int last) {
  s_calls.note(__func__);
  ScheduleHost* h = host();
  Schedule* s = scheduleOf(view, h);
  if (!s || s->headerRows != 3 || row != 1) return;
  const int field = fieldOfCol(*s, first);
  changeDefinition(h, view, *s, [&](ScheduleDefinitionValues& d) {
    int g = groupOf(d, field);
    if (g < 0 || colOf(d.groups[static_cast<size_t>(g)].last) != last) return false;
    d.groups.erase(d.groups.begin() + g);
    return true;
  });
}

// Keeps the field's width; the table shows it from the next update.
ZOLMO_MODULE_EXPORT void scheduleStoreWidth(DBView* view, int col, double width) {
  s_calls.note(__func__);
  ScheduleHost* h = host();
  Schedule* s = scheduleOf(view, h);
  const int field = s ? fieldOfCol(*s, col) : -1;
  if (field < 0 || !(width > 0.0)) return;
  changeDefinition(h, view, *s, [&](ScheduleDefinitionValues& d) {
    if (static_cast<size_t>(field) >= d.widths.size() ||
        d.widths[static_cast<size_t>(field)] == width)
      return false;
    d.widths[static_cast<size_t>(field)] = width;
    return true;
  });
}

// The schedule's page, written to a file of its own whenever its content changed: its
// address, and the stamp of the content.
ZOLMO_MODULE_EXPORT int getScheduleHTML(DBView* view, AString* address) {
  s_calls.note(__func__);
  ScheduleHost* h = host();
  Schedule* s = scheduleOf(view, h);
  if (!s || !address || !currentTable(h, view, *s)) return 0;
  if (s->page.empty()) {
    static int s_pages = 0;
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() /
        ("zolmo-schedule-" + std::to_string(getpid()) + "-" + std::to_string(++s_pages) + ".html");
    s->page = file.wstring();
  }
  // Only texts the program's inline code makes: the module links nothing of it.
  if (s->written != s->content && h->writePage(s->table, AString(L"Schedule"), AString(s->page)))
    s->written = s->content;
  *address = AString(L"file://" + s->page);
  return s->content;
}

// The Schedule command: a schedule of the walls, listing their mark and comments, made in
// the command's transaction and shown in its window once the command has ended.
ZOLMO_MODULE_EXPORT bool newSchedule(ADocument* doc) {
  ScheduleHost* h = host();
  if (!h || !doc) return false;
  const ElementId view = h->newScheduleView(doc, AString(kWallScheduleName));
  if (!view.isValid()) return false;
  ScheduleDefinitionValues d;
  d.category = ElementId(kWallsCategory);
  d.params = {ElementId(kMarkParam), ElementId(kCommentsParam)};
  d.widths.assign(d.params.size(), 1.0);
  if (h->setDefinition(doc, view, &d, kScheduleTransaction) != ErrSuccess) return false;
  h->showView(doc, view);
  return true;
}

// A schedule exports as its page, written where the user chooses; the requests are
// counted.
ZOLMO_MODULE_EXPORT void onExportSchedule(DBView* view) {
  s_calls.note(__func__);
  ++s_exports;
  ScheduleHost* h = host();
  Schedule* s = scheduleOf(view, h);
  const ScheduleData* table = s ? currentTable(h, view, *s) : nullptr;
  if (table) h->exportPage(table, AString(L"Schedule"));
}

/// For tests: makes the view element a schedule of the category's elements with one column
/// per parameter, each 1.0 wide, stored in its document (in a transaction of its own, or
/// in the one open).
ZOLMO_MODULE_EXPORT void zolmoDefineSchedule(DBView* view, ElementId category,
                                             const ElementId* params, int count) {
  ScheduleHost* h = host();
  if (!h || !view) return;
  ADocument* doc = h->documentOf(view);
  auto it = s_schedules.find({doc, h->viewIdOf(view).asInt()});
  if (it != s_schedules.end()) forgetTable(h, it->second);
  ScheduleDefinitionValues d;
  d.category = category;
  d.params.assign(params, params + count);
  d.widths.assign(static_cast<size_t>(count), 1.0);
  h->setDefinition(doc, h->viewIdOf(view), &d, kScheduleTransaction);
}

/// Forgets the tables of a document (as its model goes); its definitions stay with it.
ZOLMO_MODULE_EXPORT void zolmoForgetSchedules(ADocument* doc) { forgetDocument(doc); }

/// For tests: the calls of the schedule functions, and the exports asked for.
ZOLMO_MODULE_EXPORT int zolmoScheduleCallCount(const char* name) { return s_calls.count(name); }
ZOLMO_MODULE_EXPORT int zolmoScheduleExports() { return s_exports; }
