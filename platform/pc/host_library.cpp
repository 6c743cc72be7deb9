#include "platform/pc/host_library.h"

#include "platform/pc/device_faults.h"

#include <dlfcn.h>

#include <string>

namespace platform {

void *host_symbol(const host_library &library, const char *name) {
    void *handle = ::dlopen(library.soname, RTLD_NOW | RTLD_LOCAL);
    const char *why = handle ? nullptr : ::dlerror();
    void *symbol = handle ? ::dlsym(handle, name) : nullptr;
    if (handle && !symbol) {
        why = ::dlerror();
    }
    if (why) {
        report_device_fault(std::string(library.soname) + " cannot be loaded (" + why + "), so " +
                            library.without_it + ": install the Debian package " + library.package);
    }
    return symbol;
}

} // namespace platform
