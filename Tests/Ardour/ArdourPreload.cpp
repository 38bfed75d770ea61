// Preloaded into headless Ardour (luasession), which never fills its plug-in list: once Ardour
// has initialised, the list is refreshed as the full program does at its start, so sessions can
// list and create the plug-in under test. Ardour ships no headers; these two declarations match
// the functions its library exports.

#include <cstdlib>
#include <dlfcn.h>

namespace ARDOUR
{
class PluginManager
{
public:
    static PluginManager& instance();
    void refresh (bool cacheOnly);
};

bool init (bool tryOptimization, const char* localeDir, bool withGui)
{
    using Init = bool (*) (bool, const char*, bool);
    static const auto ardourInit = reinterpret_cast<Init> (dlsym (RTLD_NEXT, "_ZN6ARDOUR4initEbPKcb"));

    if (ardourInit == nullptr || !ardourInit (tryOptimization, localeDir, withGui))
        return false;

    // The scanners the refresh starts must run without this library: a scan that fails puts the
    // plug-in on Ardour's blacklist for good.
    unsetenv ("LD_PRELOAD");
    PluginManager::instance().refresh (false);
    return true;
}
} // namespace ARDOUR
