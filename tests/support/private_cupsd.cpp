/*
 * Runs a throwaway cupsd in a scratch directory, with a loopback listener that takes the printer's
 * place. A sink has to be listening before its URI goes into a queue; start() then writes the
 * configuration, spawns the server and polls its Unix socket until it connects, the child ends or
 * the time is up. The sink's own thread reads each connection to its end and adds the bytes to
 * jobs_ under the mutex, and wait_for_jobs sleeps on the condition variable until enough have
 * come. Both destructors wait for what they started, the thread or the child process, before the
 * members it uses go.
 */
#include "tests/support/private_cupsd.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <unistd.h>

namespace {

constexpr const char *cupsd_program = "/usr/sbin/cupsd";
// An upper limit and no fixed delay: the wait for jobs and the wait for the server both end as
// soon as their condition holds.
constexpr auto patience = std::chrono::seconds(30);

// A time-out (0) and an error (-1) both count as not readable. A hang-up counts as readable, since
// poll reports it unasked, so the read that follows sees the end of the stream.
bool readable_within(int fd, int milliseconds) {
    pollfd watched{fd, POLLIN, 0};
    return ::poll(&watched, 1, milliseconds) > 0;
}

// A connection that succeeds is answer enough, no request is sent. While the socket does not exist
// or nobody listens on it, connect fails at once and the caller tries again.
bool answers(const std::string &socket_path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket_path.c_str(), sizeof address.sun_path - 1);
    const bool connected =
        ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

} // namespace

byte_sink::byte_sink() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port in `address` is still 0, so the kernel picks a free one and getsockname reads it
    // back. On a failure no thread starts, and the destructor's joinable() test allows for that.
    if (::bind(listener_, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(listener_, 4) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        ADD_FAILURE() << "cannot listen on 127.0.0.1: " << std::strerror(errno);
        return;
    }
    port_ = ntohs(address.sin_port);
    // Started last, because serve() uses the listener from its first step.
    thread_ = std::thread([this] { serve(); });
}

byte_sink::~byte_sink() {
    // The thread looks at the flag at least every 100 ms, between its polls. It is joined before
    // the listener is closed, so it never polls a descriptor that has gone.
    stopping_ = true;
    if (thread_.joinable()) {
        thread_.join();
    }
    ::close(listener_);
}

// One connection at a time, each read to its end: a job as the socket backend sends it.
void byte_sink::serve() {
    while (!stopping_) {
        if (!readable_within(listener_, 100)) {
            continue;
        }
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) {
            continue;
        }
        std::string job;
        char buffer[4096];
        while (!stopping_) {
            if (!readable_within(connection, 100)) {
                continue;
            }
            const ssize_t got = ::read(connection, buffer, sizeof buffer);
            // 0 means that the sender closed the connection, which is the end of the job. An error
            // ends it too, and what came before is still kept as a job.
            if (got <= 0) {
                break;
            }
            job.append(buffer, static_cast<size_t>(got));
        }
        ::close(connection);
        // The lock is taken only once the job is complete, so a slow sender does not hold up
        // wait_for_jobs.
        const std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(std::move(job));
        arrived_.notify_all();
    }
}

std::vector<std::string> byte_sink::wait_for_jobs(size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The condition is tested before the first sleep, so a count of 0 returns at once. After a
    // time-out the result holds fewer than `count` jobs, so callers check its size before they
    // index it.
    arrived_.wait_for(lock, patience, [&] { return jobs_.size() >= count; });
    return jobs_;
}

bool private_cupsd::start(const std::vector<queue> &queues, const std::string &default_queue,
                          std::string &why, const std::string &server_settings) {
    if (::access(cupsd_program, X_OK) != 0) {
        why = std::string(cupsd_program) + " is missing: scripts/setup.sh installs package cups";
        return false;
    }
    const std::string root = directory_.path();
    // User lp reaches the spool through this directory.
    ::chmod(root.c_str(), 0755);
    for (const char *sub : {"conf", "spool", "spool/tmp", "cache", "state", "log"}) {
        directory_.make_directory(sub);
    }
    // The caller's settings come before the sections, so they stand at the top level of the file.
    directory_.write("conf/cupsd.conf", "Listen " + socket() +
                                            "\n"
                                            "LogLevel debug\n"
                                            "Browsing No\n"
                                            "WebInterface No\n"
                                            "DefaultAuthType None\n" +
                                            server_settings +
                                            "\n"
                                            "<Location />\n  Order allow,deny\n  Allow all\n"
                                            "</Location>\n"
                                            "<Policy default>\n  <Limit All>\n"
                                            "    Order deny,allow\n  </Limit>\n</Policy>\n");
    directory_.write("conf/cups-files.conf",
                     "User lp\nGroup lp\nSystemGroup root\nFileDevice Yes\n"
                     "ServerRoot " +
                         root + "/conf\nRequestRoot " + root + "/spool\nTempDir " + root +
                         "/spool/tmp\nCacheDir " + root + "/cache\nStateDir " + root +
                         "/state\nErrorLog " + root + "/log/error_log\nAccessLog " + root +
                         "/log/access_log\nPageLog " + root + "/log/page_log\nPrintcap " + root +
                         "/state/printcap\n"
                         "ServerBin /usr/lib/cups\n"
                         "DataDir /usr/share/cups\n");
    std::string printers;
    for (const queue &q : queues) {
        // An empty default_queue matches no queue name, so every entry is then a plain Printer and
        // the server has no default destination.
        const std::string tag = q.name == default_queue ? "DefaultPrinter" : "Printer";
        // The queue's own settings come after State Idle and Accepting Yes, so that a line such as
        // "State Stopped" overrides them.
        printers += "<" + tag + " " + q.name + ">\nDeviceURI " + q.device +
                    "\nState Idle\nAccepting Yes\nShared No\n" + q.settings + "\n</" + tag + ">\n";
    }
    directory_.write("conf/printers.conf", printers);

    const std::string conf = root + "/conf/cupsd.conf";
    const std::string files = root + "/conf/cups-files.conf";
    const std::string output = root + "/log/output";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    // -f keeps cupsd in the foreground, so pid_ stays the server's own process, which can be
    // waited for and signalled.
    const char *argv[] = {cupsd_program, "-f", "-c", conf.c_str(), "-s", files.c_str(), nullptr};
    const int spawned = ::posix_spawn(&pid_, cupsd_program, &actions, nullptr,
                                      const_cast<char *const *>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself, so strerror gets `spawned` and not errno.
    if (spawned != 0) {
        pid_ = -1;
        why = std::string("cannot start cupsd: ") + std::strerror(spawned);
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < deadline) {
        if (answers(socket())) {
            return true;
        }
        int status = 0;
        // The child has been reaped here, so pid_ is cleared: its number may go to another
        // process, which the destructor must not signal.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            why = "cupsd ended at once: " + directory_.read("log/output") + log();
            return false;
        }
        ::usleep(20'000);
    }
    // The child still runs, so pid_ is kept and the destructor stops it.
    why = "cupsd does not answer on " + socket();
    return false;
}

private_cupsd::~private_cupsd() {
    if (pid_ <= 0) {
        return;
    }
    ::kill(pid_, SIGTERM);
    // 250 tries 20 ms apart give the server about 5 seconds to end by itself before it is killed.
    for (int tries = 0; tries < 250; ++tries) {
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
            return;
        }
        ::usleep(20'000);
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
}
