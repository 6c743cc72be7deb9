// What holds a process of the commands' sandbox besides its root: Landlock (see
// dos_landlock.cpp), no new privileges, no capabilities, a system-call filter and the
// parent-death signal.
#include "platform/dos/dos_host.h"
#include "platform/dos/dos_sandbox.h"

#include <linux/audit.h>
#include <linux/capability.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <poll.h>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

// The system-call filter: the terminal takes no typed-in input and no console requests;
// where Landlock stands alone, a change of metadata by path does nothing and no Unix socket
// is made.
class call_filter {
  public:
    explicit call_filter(bool without_namespaces) {
        refuse_foreign_calls();
        refuse_when_argument(__NR_ioctl, 1, TIOCSTI);
        refuse_when_argument(__NR_ioctl, 1, TIOCLINUX);
        if (without_namespaces) {
            ignore_metadata_by_path();
            refuse_when_argument(__NR_socket, 0, AF_UNIX);
        }
        program_.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    }

    bool install() const {
        sock_fprog filter{};
        filter.len = static_cast<unsigned short>(program_.size());
        filter.filter = const_cast<sock_filter *>(program_.data());
        return ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter, 0, 0) == 0;
    }

  private:
    static constexpr uint32_t refusal = SECCOMP_RET_ERRNO | EPERM;
    // A change of metadata by path does nothing and reports success, so that unzip, which
    // fails an archive whose times it cannot set, goes on.
    static constexpr uint32_t nothing_done = SECCOMP_RET_ERRNO | 0;

    static uint32_t argument_low(int index) {
        return static_cast<uint32_t>(offsetof(seccomp_data, args) + index * sizeof(uint64_t));
    }

    void load_number() {
        program_.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
    }

    // Calls of another architecture's numbering (32-bit calls, x32) would slip past the
    // numbers below.
    void refuse_foreign_calls() {
        program_.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)));
        program_.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, native_architecture, 1, 0));
        program_.push_back(BPF_STMT(BPF_RET | BPF_K, refusal));
#ifdef __x86_64__
        load_number();
        program_.push_back(BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, __X32_SYSCALL_BIT, 0, 1));
        program_.push_back(BPF_STMT(BPF_RET | BPF_K, refusal));
#endif
    }

    void answer(long number, uint32_t with) {
        load_number();
        program_.push_back(
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<uint32_t>(number), 0, 1));
        program_.push_back(BPF_STMT(BPF_RET | BPF_K, with));
    }

    // The call with the low 32 bits of argument `index` equal to `value` (an ioctl's request
    // and a socket's family are 32 bits wide).
    void refuse_when_argument(long number, int index, uint32_t value) {
        load_number();
        program_.push_back(
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<uint32_t>(number), 0, 3));
        program_.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, argument_low(index)));
        program_.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, value, 0, 1));
        program_.push_back(BPF_STMT(BPF_RET | BPF_K, refusal));
    }

    // utimensat with a path; without one (futimens) it changes only a file opened already.
    void ignore_when_path_given(long number, int index) {
        load_number();
        program_.push_back(
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<uint32_t>(number), 0, 5));
        program_.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, argument_low(index)));
        program_.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 0, 0, 2));
        program_.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, argument_low(index) + 4));
        program_.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 0, 1, 0));
        program_.push_back(BPF_STMT(BPF_RET | BPF_K, nothing_done));
    }

    void ignore_metadata_by_path() {
        for (const long number : metadata_by_path) {
            answer(number, nothing_done);
        }
        ignore_when_path_given(__NR_utimensat, 1);
    }

#if defined(__x86_64__)
    static constexpr uint32_t native_architecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
    static constexpr uint32_t native_architecture = AUDIT_ARCH_AARCH64;
#else
#error "the system-call filter knows no numbering for this architecture"
#endif
    // Numbers newer than Debian's headers: fchmodat2, setxattrat, removexattrat.
    static constexpr long metadata_by_path[] = {
#ifdef __NR_chmod
        __NR_chmod,
        __NR_chown,
        __NR_lchown,
        __NR_utime,
        __NR_utimes,
#endif
        __NR_fchmodat,
        __NR_fchownat,
        __NR_futimesat,
        __NR_setxattr,
        __NR_lsetxattr,
        __NR_removexattr,
        __NR_lremovexattr,
        452,
        463,
        466,
    };

    std::vector<sock_filter> program_;
};

} // namespace

namespace platform::dos {

void drop_capabilities() {
    for (int capability = 0; ::prctl(PR_CAPBSET_READ, capability) >= 0; ++capability) {
        ::prctl(PR_CAPBSET_DROP, capability);
    }
    ::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3] = {};
    ::syscall(SYS_capset, &header, none);
}

bool confine(const std::vector<std::string> &readable, bool without_namespaces) {
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
        return false;
    }
    std::vector<std::string> shown = readable;
    if (sandbox_shows_processes) {
        shown.emplace_back("/proc");
    }
    confine_to_drives(shown); // without Landlock, what the rest keeps
    return call_filter(without_namespaces).install();
}

bool end_with_parent(pid_t parent) {
    return ::prctl(PR_SET_PDEATHSIG, SIGKILL) == 0 && ::getppid() == parent;
}

bool end_with_channel(int channel) {
    pollfd hung_up{channel, POLLRDHUP, 0};
    return ::prctl(PR_SET_PDEATHSIG, SIGKILL) == 0 && ::poll(&hung_up, 1, 0) == 0;
}

} // namespace platform::dos
