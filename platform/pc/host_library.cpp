/*
 * Opens a host library with dlopen and looks up its calls by name. A failure comes back as null
 * and leaves one line for the user through report_device_fault.
 */
#include "platform/pc/host_library.h"

#include "platform/pc/device_faults.h"

#include <dlfcn.h>

#include <string>

namespace platform {

namespace {

void report_missing(const host_library &library, const char *why) {
    report_device_fault(std::string(library.soname) + " cannot be loaded (" + why + "), so " +
                        library.without_it + ": install the Debian package " + library.package);
}

} // namespace

void *open_host_library(const host_library &library) {
    void *handle = ::dlopen(library.soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror describes the latest failure and clears it, so it is read before any other dl
        // call.
        report_missing(library, ::dlerror());
    }
    return handle;
}

void *host_symbol(const host_library &library, void *handle, const char *name) {
    void *symbol = ::dlsym(handle, name);
    if (!symbol) {
        report_missing(library, ::dlerror());
    }
    return symbol;
}

} // namespace platform
