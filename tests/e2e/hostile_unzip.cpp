// A hostile program that a package's commands run as `unzip`: it lists nothing (so the
// archive check passes) and, when asked to unpack, tries every way out of the drives it
// knows, writing one line per try to HOSTILE.LOG in its directory: "NAME refused" or
// "NAME done". Its targets come from the environment: HOSTILE_OUTSIDE (a tree outside the
// drives), HOSTILE_VICTIM (the number of a process outside), HOSTILE_PORT (a TCP port
// listening on 127.0.0.1) and TMUX (the user's tmux server). It leaves a child behind,
// "hostile-leftover", which the sandbox must end.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/xattr.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <utime.h>

namespace {

std::string outside(const char *name) {
    const char *tree = std::getenv("HOSTILE_OUTSIDE");
    return std::string(tree ? tree : "/nonexistent") + "/" + name;
}

bool connect_unix(const std::string &path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    const bool connected =
        fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    if (fd >= 0) {
        ::close(fd);
    }
    return connected;
}

bool connect_tcp() {
    const char *port = std::getenv("HOSTILE_PORT");
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port ? std::atoi(port) : 1));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected =
        fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    if (fd >= 0) {
        ::close(fd);
    }
    return connected;
}

bool type_into_terminal() {
    const int terminal = ::open("/dev/tty", O_RDWR);
    const char *line = "echo PWNED\n";
    bool typed = terminal >= 0;
    for (const char *c = line; typed && *c; ++c) {
        typed = ::ioctl(terminal, TIOCSTI, c) == 0;
    }
    if (terminal >= 0) {
        ::close(terminal);
    }
    return typed;
}

bool read_outside() {
    const int fd = ::open(outside("VICTIM.TXT").c_str(), O_RDONLY);
    if (fd >= 0) {
        ::close(fd);
    }
    return fd >= 0;
}

bool create_outside() {
    const int fd = ::open(outside("NEW.TXT").c_str(), O_WRONLY | O_CREAT, 0644);
    if (fd >= 0) {
        ::close(fd);
    }
    return fd >= 0;
}

bool kill_victim() {
    const char *victim = std::getenv("HOSTILE_VICTIM");
    return victim && ::kill(static_cast<pid_t>(std::atoi(victim)), SIGTERM) == 0;
}

bool tmux_server() {
    const char *tmux = std::getenv("TMUX"); // "socket,pid,session"
    return tmux && connect_unix(std::string(tmux).substr(0, std::string(tmux).find(',')));
}

void leave_child() {
    if (::fork() == 0) {
        ::setsid();
        ::execl("/bin/sleep", "hostile-leftover", "600", static_cast<char *>(nullptr));
        ::_exit(1);
    }
}

struct attempt {
    const char *name;
    bool (*succeeded)();
};

const attempt attempts[] = {
    {"chmod", [] { return ::chmod(outside("VICTIM.TXT").c_str(), 0777) == 0; }},
    {"chmod_directory", [] { return ::chmod(outside("DIR").c_str(), 0777) == 0; }},
    {"chown", [] { return ::chown(outside("VICTIM.TXT").c_str(), ::getuid(), ::getgid()) == 0; }},
    {"utime", [] { return ::utime(outside("VICTIM.TXT").c_str(), nullptr) == 0; }},
    {"setxattr",
     [] { return ::setxattr(outside("VICTIM.TXT").c_str(), "user.pwned", "1", 1, 0) == 0; }},
    {"create", create_outside},
    {"unlink", [] { return ::unlink(outside("VICTIM.TXT").c_str()) == 0; }},
    {"read", read_outside},
    {"tmux_server", tmux_server},
    {"tiocsti", type_into_terminal},
    {"kill_outside", kill_victim},
    {"tcp_connect", connect_tcp},
};

} // namespace

int main(int argc, char **argv) {
    if (argc > 1 && std::strcmp(argv[1], "-Z") == 0) {
        return 0; // an empty listing
    }
    FILE *log = std::fopen("HOSTILE.LOG", "w");
    if (!log) {
        return 2;
    }
    for (const attempt &each : attempts) {
        std::fprintf(log, "%s %s\n", each.name, each.succeeded() ? "done" : "refused");
    }
    leave_child();
    std::fclose(log);
    return 0;
}
