// DOS error numbers for host errors, the last error, the critical-error hook, and the faults
// tests inject in place of a failing device.
#include "platform/dos/dos.h"
#include "platform/dos/dos_host.h"

#include <cerrno>
#include <vector>

namespace platform::dos {

namespace {

struct error_state {
    int last_error = 0;
    dos_critical_handler critical_handler = nullptr;
};

error_state &errors() {
    static error_state state;
    return state;
}

struct injected {
    dos_call kind;
    int calls_left;
    int host_errno;
};

std::vector<injected> &faults() {
    static std::vector<injected> pending;
    return pending;
}

struct errno_mapping {
    int host_errno;
    int dos_error;
};

// A full disk is no device fault on DOS: the write comes back short, and DOS_DISK_FULL
// says why, so that a caller never takes a short write for success.
constexpr errno_mapping error_table[] = {
    {ENOENT, DOS_FILE_NOT_FOUND},
    {ENOTDIR, DOS_PATH_NOT_FOUND},
    {ENAMETOOLONG, DOS_PATH_NOT_FOUND},
    {ELOOP, DOS_PATH_NOT_FOUND},
    {EXDEV, DOS_PATH_NOT_FOUND}, // a path that would lead out of its drive
    {EMFILE, DOS_TOO_MANY_FILES},
    {ENFILE, DOS_TOO_MANY_FILES},
    {EACCES, DOS_ACCESS_DENIED},
    {EPERM, DOS_ACCESS_DENIED},
    {EISDIR, DOS_ACCESS_DENIED},
    {ETXTBSY, DOS_ACCESS_DENIED},
    {EBUSY, DOS_ACCESS_DENIED},
    {EBADF, DOS_INVALID_HANDLE},
    {ENOMEM, DOS_NOT_ENOUGH_MEMORY},
    {EEXIST, DOS_FILE_EXISTS},
    {ENOTEMPTY, DOS_ACCESS_DENIED},
    {EINVAL, DOS_INVALID_FUNCTION},
    {ENOSPC, DOS_DISK_FULL},
    {EDQUOT, DOS_DISK_FULL},
    {EFBIG, DOS_DISK_FULL},
};

// The critical-error code of a device fault, or -1 when the error is an ordinary one.
int critical_code_for(dos_call kind, int host_errno) {
    switch (host_errno) {
    case EROFS:
        return DOS_CRIT_WRITE_PROTECTED;
    case ENOMEDIUM:
    case ENXIO:
    case ENODEV:
        return DOS_CRIT_DRIVE_NOT_READY;
    case EIO:
        if (kind == dos_call::read) {
            return DOS_CRIT_READ_FAULT;
        }
        if (kind == dos_call::write) {
            return DOS_CRIT_WRITE_FAULT;
        }
        return DOS_CRIT_GENERAL_FAILURE;
    default:
        return -1;
    }
}

} // namespace

int fail(int dos_error) {
    errors().last_error = dos_error;
    return dos_error;
}

int dos_error_for(int host_errno) {
    for (const errno_mapping &mapping : error_table) {
        if (mapping.host_errno == host_errno) {
            return mapping.dos_error;
        }
    }
    return DOS_GENERAL_FAILURE;
}

int fail_host(dos_call kind, int host_errno) {
    const int code = critical_code_for(kind, host_errno);
    if (code < 0) {
        return fail(dos_error_for(host_errno));
    }
    // The handler answers the fault as "fail": the call returns to the program.
    if (dos_critical_handler handler = errors().critical_handler) {
        handler(code);
    }
    return fail(DOS_FAIL_ON_CRITICAL);
}

int injected_fault(dos_call kind) {
    int host_errno = 0;
    for (injected &fault : faults()) {
        if (fault.kind == kind && --fault.calls_left == 0 && host_errno == 0) {
            host_errno = fault.host_errno;
        }
    }
    std::erase_if(faults(), [](const injected &fault) { return fault.calls_left <= 0; });
    return host_errno;
}

} // namespace platform::dos

namespace platform::testing {

void inject_fault(dos_call kind, int nth, int host_errno) {
    if (nth > 0) {
        dos::faults().push_back({kind, nth, host_errno});
    }
}

void clear_faults() {
    dos::faults().clear();
}

} // namespace platform::testing

extern "C" {

int16_t dos_last_error(void) {
    return static_cast<int16_t>(platform::dos::errors().last_error);
}

void dos_set_critical_handler(dos_critical_handler handler) {
    platform::dos::errors().critical_handler = handler;
}

} // extern "C"
