// A CUPS server of the test's own, and a printer for it to print to.
//
// `private_cupsd` runs the system's cupsd with its own configuration, spool and socket in a
// temporary directory, as user lp (cupsd runs no job as root), and stops it when it goes.
// Its queues are raw queues whose device is a `byte_sink` (a listener on 127.0.0.1 that keeps
// what each connection brings, one job a connection, as CUPS's socket backend sends them),
// or any device URI CUPS knows (file:///dev/null). The tests in Python run it as the program
// private_cupsd (private_cupsd_main.cpp).
//
//     byte_sink sink;
//     private_cupsd cupsd;
//     std::string why;
//     ASSERT_TRUE(cupsd.start({{"office", sink.uri(), "State Idle"}}, "office", why)) << why;
//     cupsSetServer(cupsd.socket().c_str());
//     ...
//     EXPECT_EQ(sink.wait_for_jobs(1).at(0), "...");
#ifndef TESTS_SUPPORT_PRIVATE_CUPSD_H
#define TESTS_SUPPORT_PRIVATE_CUPSD_H

#include "tests/support/scratch_drive.h"

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class byte_sink {
  public:
    byte_sink();
    ~byte_sink();
    byte_sink(const byte_sink &) = delete;
    byte_sink &operator=(const byte_sink &) = delete;

    // The device URI of a queue that prints to the sink.
    std::string uri() const { return "socket://127.0.0.1:" + std::to_string(port_); }
    // The jobs received so far, once there are `count` of them or 30 seconds have passed.
    std::vector<std::string> wait_for_jobs(size_t count);

  private:
    void serve();

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<std::string> jobs_;
    std::thread thread_;
};

class private_cupsd {
  public:
    // A raw queue: its name, its device URI, and further printers.conf lines
    // ("State Stopped", "Accepting No", "Reason media-empty-error").
    struct queue {
        std::string name;
        std::string device;
        std::string settings;
    };

    private_cupsd() = default;
    ~private_cupsd();
    private_cupsd(const private_cupsd &) = delete;
    private_cupsd &operator=(const private_cupsd &) = delete;

    // Starts cupsd with these queues (`default_queue` the server's default destination, or
    // none when empty) and further cupsd.conf lines ("MaxRequestSize 2k"), and waits until
    // it answers. False, with the reason, when it cannot.
    bool start(const std::vector<queue> &queues, const std::string &default_queue, std::string &why,
               const std::string &server_settings = "");
    // The directory of its configuration, spool (with the documents of the jobs when
    // "PreserveJobFiles Yes" is set) and logs.
    const std::string &directory() const { return directory_.path(); }
    // The server's socket, for cupsSetServer or CUPS_SERVER.
    std::string socket() const { return directory_.host("cups.sock"); }
    // What cupsd logged, to explain a failure.
    std::string log() const { return directory_.read("log/error_log"); }

  private:
    scratch_directory directory_;
    pid_t pid_ = -1;
};

#endif
