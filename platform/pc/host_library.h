// The host libraries a device needs only when it is used (libcups for a CUPS queue, libasound
// for an ALSA device), loaded at run time the first time it is, so that a program that
// never prints or sounds maps neither them nor what they bring with them (GnuTLS, Kerberos,
// Avahi, D-Bus).
//
// A library's calls are a table of function pointers, filled all at once by name:
//
//     #define CUPS_CALLS(CALL) CALL(httpClose) CALL(cupsServer)
//     struct cups_calls { CUPS_CALLS(HOST_LIBRARY_POINTER) };
//     const cups_calls *cups = load_host_library<cups_calls>(
//         {"libcups.so.2", "libcups2", "the CUPS printers are gone"},
//         [](auto &calls, auto resolve) { CUPS_CALLS(HOST_LIBRARY_RESOLVE) });
#ifndef PLATFORM_PC_HOST_LIBRARY_H
#define PLATFORM_PC_HOST_LIBRARY_H

#include <memory>
#include <type_traits>

namespace platform {

struct host_library {
    const char *soname;     // "libcups.so.2"
    const char *package;    // the Debian package that provides it, "libcups2"
    const char *without_it; // what the program does without it, "the CUPS printers are gone"
};

// Opens `library`, or finds the call `name` in the open library `handle`; null when it is
// missing, which is reported on standard error at the end (device_faults.h).
void *open_host_library(const host_library &library);
void *host_symbol(const host_library &library, void *handle, const char *name);

// A table of the library's calls, made once; null when the library or one of its calls is
// missing.
template <class Calls, class Fill>
const Calls *load_host_library(const host_library &library, Fill fill) {
    // Never freed: printers close their jobs when the program ends, after other statics.
    static const Calls *const loaded = [&]() -> const Calls * {
        auto calls = std::make_unique<Calls>();
        void *handle = open_host_library(library);
        bool complete = handle != nullptr;
        fill(*calls, [&](auto &pointer, const char *name) {
            pointer = reinterpret_cast<std::remove_reference_t<decltype(pointer)>>(
                complete ? host_symbol(library, handle, name) : nullptr);
            complete = pointer != nullptr;
        });
        return complete ? calls.release() : nullptr;
    }();
    return loaded;
}

} // namespace platform

// A member of the table for the call `name` of the library's header.
#define HOST_LIBRARY_POINTER(name) decltype(&::name) name = nullptr;
// Looks the call `name` up, in a `fill` function of load_host_library.
#define HOST_LIBRARY_RESOLVE(name) resolve(calls.name, #name);

#endif
