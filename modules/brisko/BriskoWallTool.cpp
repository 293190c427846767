// The Wall tool of the Brisko stand-in: each two left clicks in the view place one straight
// wall between them, in a transaction of the Wall command, and the tool goes on with the
// next two. The module reaches the program only through the host it publishes
// ("zolmoToolHost"), so that it loads into programs without the shell, where it makes no
// editor.

#include "../StandInCalls.h"
#include "shell/document/ModuleToolHost.h"

#include <dlfcn.h>

class DBView;

namespace {

// The Wall command: the tool's transaction and its prompt ("Create a wall").
constexpr int kWallCommand = 32771;

ModuleToolHost* host() {
  using HostFn = ModuleToolHost* (*)();
  static auto fn = reinterpret_cast<HostFn>(dlsym(RTLD_DEFAULT, "zolmoToolHost"));
  return fn ? fn() : nullptr;
}

class WallTool : public ModuleTool {
public:
  explicit WallTool(ModuleToolHost* host) : m_host(host) {}
  int statusPrompt() override { return kWallCommand; }
  int onClick(ADocument* doc, const double* point) override {
    if (!m_started) {
      for (int i = 0; i < 3; ++i) m_start[i] = point[i];
      m_started = true;
      return 0;
    }
    // A second click on the first point places nothing and keeps the start.
    if (m_host->placeWall(doc, m_start, point, kWallCommand) < 0) return 0;
    m_started = false;
    return 0;
  }

private:
  ModuleToolHost* m_host;
  bool m_started = false;
  double m_start[3] = {0, 0, 0};
};

} // namespace

// The Wall command's editor in the active view; none where the program has no tool host.
ZOLMO_MODULE_EXPORT Editor* newManyWallEditor(ADocument* document, DBView* view) {
  ModuleToolHost* tools = host();
  if (!tools || !document) return nullptr;
  return tools->newClickEditor(new WallTool(tools));
}
