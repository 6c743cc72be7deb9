// A printer that is a CUPS queue, reached through libcups on the server that libcups names
// (CUPS_SERVER, client.conf, else the local server). libcups is loaded the first time a
// queue is used; without it every CUPS printer is a printer that is gone.
//
// A job is opened at its first character and sent as one raw document, character by
// character as the program prints them, and finished by `end_job`, which tells whether the
// server took it. While a job is open the queue is taking its data, so the printer is
// selected and not busy; between jobs every status read asks the server for the queue's
// state. Every request, and every character of the document, waits for the server at most
// the printer's time-out as a whole, however slowly the server answers; a server that lets
// it pass leaves the printer stuck for as long again (an open job until it ends), and then
// it is asked afresh. A document the server refuses while it is being sent (too large)
// fails as soon as libcups sees the refusal, at its next buffer's worth, and its job is
// cancelled. Nothing here ever asks for a password (the terminal is the program's): a queue
// that wants one refuses the job.
#include "platform/pc/device_faults.h"
#include "platform/pc/host_library.h"
#include "platform/pc/printer_device.h"

#include <cups/cups.h>

#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <iterator>
#include <mutex>
#include <string_view>
#include <thread>
#include <utility>

namespace platform {

namespace {

#define CUPS_CALLS(CALL)                                                                           \
    CALL(cupsCancelJob2)                                                                           \
    CALL(cupsCreateJob)                                                                            \
    CALL(cupsDoRequest)                                                                            \
    CALL(cupsEncryption)                                                                           \
    CALL(cupsFinishDocument)                                                                       \
    CALL(cupsLastErrorString)                                                                      \
    CALL(cupsServer)                                                                               \
    CALL(cupsSetPasswordCB2)                                                                       \
    CALL(cupsStartDocument)                                                                        \
    CALL(cupsWriteRequestData)                                                                     \
    CALL(httpAssembleURIf)                                                                         \
    CALL(httpClose)                                                                                \
    CALL(httpConnect2)                                                                             \
    CALL(httpGetFd)                                                                                \
    CALL(httpSetTimeout)                                                                           \
    CALL(ippAddString)                                                                             \
    CALL(ippAddStrings)                                                                            \
    CALL(ippDelete)                                                                                \
    CALL(ippFindAttribute)                                                                         \
    CALL(ippGetBoolean)                                                                            \
    CALL(ippGetCount)                                                                              \
    CALL(ippGetInteger)                                                                            \
    CALL(ippGetStatusCode)                                                                         \
    CALL(ippGetString)                                                                             \
    CALL(ippNewRequest)                                                                            \
    CALL(ippPort)

struct cups_calls {
    CUPS_CALLS(HOST_LIBRARY_POINTER)
};

const cups_calls *cups() {
    return load_host_library<cups_calls>(
        {"libcups.so.2", "libcups2", "the CUPS printers are gone"},
        [](cups_calls &calls, auto resolve) { CUPS_CALLS(HOST_LIBRARY_RESOLVE) });
}

constexpr int connect_timeout_ms = 5000;

struct http_closer {
    void operator()(http_t *http) const { cups()->httpClose(http); }
};
using connection = std::unique_ptr<http_t, http_closer>;

const char *no_password(const char * /*prompt*/, http_t * /*http*/, const char * /*method*/,
                        const char * /*resource*/, void * /*data*/) {
    return nullptr;
}

// The time a connection's call to the server may take, started afresh for each call.
struct server_clock {
    std::chrono::steady_clock::time_point deadline;
    bool timed_out = false; // a call found the server silent, or too slow, to its deadline

    void start() { deadline = std::chrono::steady_clock::now() + printer_time_out; }
};

// libcups waits for the server in steps of this length, asking after each whether to go on.
constexpr double wait_step_seconds = 0.5;

// Goes on waiting until the deadline of the call under way.
int wait_until_deadline(http_t * /*http*/, void *data) {
    server_clock &clock = *static_cast<server_clock *>(data);
    if (std::chrono::steady_clock::now() < clock.deadline) {
        return 1;
    }
    clock.timed_out = true;
    return 0;
}

// A server that answers a byte now and then is never silent for a whole step: while one
// request is under way, a watch ends the connection at the deadline (a shutdown, which
// libcups sees as a closed connection). Nothing else of the program runs meanwhile, so the
// descriptor is the connection's for as long as the request runs.
class deadline_watch {
  public:
    deadline_watch(http_t *http, server_clock &clock)
        : clock_(clock), thread_([this, fd = cups()->httpGetFd(http)] { watch(fd); }) {}
    ~deadline_watch() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        ended_.notify_one();
        thread_.join();
        clock_.timed_out = clock_.timed_out || cut_off_;
    }
    deadline_watch(const deadline_watch &) = delete;
    deadline_watch &operator=(const deadline_watch &) = delete;

  private:
    void watch(int fd) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!ended_.wait_until(lock, deadline_, [this] { return done_; })) {
            cut_off_ = true;
            ::shutdown(fd, SHUT_RDWR);
        }
    }

    server_clock &clock_;
    const std::chrono::steady_clock::time_point deadline_ = clock_.deadline;
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    bool cut_off_ = false;
    std::thread thread_;
};

// A connection whose every wait for the server ends at the deadline of `clock`.
connection connect_to_server(server_clock &clock) {
    const cups_calls &c = *cups();
    [[maybe_unused]] static const bool never_ask = [&c] {
        c.cupsSetPasswordCB2(no_password, nullptr);
        return true;
    }();
    connection http(c.httpConnect2(c.cupsServer(), c.ippPort(), nullptr, AF_UNSPEC,
                                   c.cupsEncryption(), 1, connect_timeout_ms, nullptr));
    if (http) {
        c.httpSetTimeout(http.get(), wait_step_seconds, wait_until_deadline, &clock);
    }
    return http;
}

// The queue's attributes as the server tells them: of the queue `queue`, or of the server's
// default destination when it has no name (asked of the server itself, so that every request
// waits at most the connection's time-out). Null when the server does not answer.
struct ipp_deleter {
    void operator()(ipp_t *ipp) const { cups()->ippDelete(ipp); }
};
using ipp_message = std::unique_ptr<ipp_t, ipp_deleter>;

ipp_message queue_attributes(http_t *http, server_clock &clock, const std::string &queue) {
    const cups_calls &c = *cups();
    static const char *const wanted[] = {"printer-name", "printer-is-accepting-jobs",
                                         "printer-state", "printer-state-reasons"};
    ipp_t *request =
        c.ippNewRequest(queue.empty() ? IPP_OP_CUPS_GET_DEFAULT : IPP_OP_GET_PRINTER_ATTRIBUTES);
    if (!queue.empty()) {
        char uri[HTTP_MAX_URI];
        c.httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0,
                           "/printers/%s", queue.c_str());
        c.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    }
    c.ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                    std::size(wanted), nullptr, wanted);
    clock.start();
    const deadline_watch watch(http, clock);
    return ipp_message(c.cupsDoRequest(http, request, "/"));
}

bool reports_no_paper(ipp_t *queue) {
    const cups_calls &c = *cups();
    constexpr int stopped = 5;
    ipp_attribute_t *state = c.ippFindAttribute(queue, "printer-state", IPP_TAG_ENUM);
    if (state && c.ippGetInteger(state, 0) == stopped) {
        return true;
    }
    ipp_attribute_t *reasons = c.ippFindAttribute(queue, "printer-state-reasons", IPP_TAG_KEYWORD);
    for (int i = 0; reasons && i < c.ippGetCount(reasons); ++i) {
        const std::string_view reason = c.ippGetString(reasons, i, nullptr);
        if (reason.starts_with("media-empty") || reason.starts_with("media-needed")) {
            return true;
        }
    }
    return false;
}

class cups_printer final : public printer_device {
  public:
    explicit cups_printer(std::string queue) : queue_(std::move(queue)) {}
    ~cups_printer() override { end_job(); }

    uint8_t status() override {
        if (stuck()) {
            return printer_stuck;
        }
        if (job_) {
            return printer_ready;
        }
        if (!cups()) {
            return gone();
        }
        const connection http = connect_to_server(clock_);
        std::string name;
        return http ? queue_status(http.get(), name) : unreachable();
    }

    uint8_t print(uint8_t ch) override {
        if (stuck()) {
            return printer_stuck;
        }
        if (!job_) {
            if (const uint8_t opened = start_job(); opened != printer_ready) {
                return opened;
            }
        }
        const cups_calls &c = *cups();
        clock_.start();
        if (const http_status_t sent =
                c.cupsWriteRequestData(job_.get(), reinterpret_cast<const char *>(&ch), 1);
            sent != HTTP_STATUS_CONTINUE) {
            return failed_job("the server refused the document", c.cupsLastErrorString());
        }
        return printer_ready;
    }

    uint8_t end_job() override {
        if (!job_) {
            return std::exchange(clock_.timed_out, false) ? printer_stuck : printer_ready;
        }
        const cups_calls &c = *cups();
        clock_.start();
        ipp_status_t finished = IPP_STATUS_OK;
        {
            const deadline_watch watch(job_.get(), clock_);
            finished = c.cupsFinishDocument(job_.get(), destination_.c_str());
        }
        job_.reset();
        const uint8_t after =
            clock_.timed_out || finished > IPP_STATUS_OK_CONFLICTING
                ? refused("the server refused the document", c.cupsLastErrorString())
                : printer_ready;
        clock_.timed_out = false;
        return after;
    }

  private:
    std::string name() const { return "The printer cups:" + queue_; }

    // Without libcups there is no printer; a named queue is one that has gone.
    uint8_t gone() const { return queue_.empty() ? printer_absent : printer_failed; }

    uint8_t unreachable() {
        report_device_fault(name() + ": the CUPS server " + cups()->cupsServer() +
                            " cannot be reached (" + std::strerror(errno) + ")");
        return gone();
    }

    // After the server let a call time out the printer is stuck: it answers busy at once,
    // asking nothing, so that the caller's polls run out. Without an open job it asks the
    // server afresh once the printer's time-out has passed again; an open job, whose
    // connection is lost, stays stuck until it ends.
    bool stuck() {
        if (clock_.timed_out && !job_ && std::chrono::steady_clock::now() >= rest_end_) {
            clock_.timed_out = false;
        }
        return clock_.timed_out;
    }

    // The printer's answer after a request the server failed: stuck when it did not answer
    // in time, else an I/O error with the server's reason.
    uint8_t refused(const std::string &what, const std::string &reason) {
        if (clock_.timed_out) {
            rest_end_ = std::chrono::steady_clock::now() + printer_time_out;
            report_device_fault(name() + ": the CUPS server " + cups()->cupsServer() +
                                " gave no answer for " + std::to_string(printer_time_out.count()) +
                                " seconds");
            return printer_stuck;
        }
        report_device_fault(name() + ": " + what + " (" + reason + ")");
        return printer_failed;
    }

    // The status of the queue (the default destination when it has no name) as the server
    // tells it; `found` receives the queue's name.
    uint8_t queue_status(http_t *http, std::string &found) {
        const cups_calls &c = *cups();
        const ipp_message queue = queue_attributes(http, clock_, queue_);
        if (!queue) {
            return refused("the server gave no answer", c.cupsLastErrorString());
        }
        ipp_attribute_t *name_attribute =
            c.ippFindAttribute(queue.get(), "printer-name", IPP_TAG_NAME);
        if (c.ippGetStatusCode(queue.get()) > IPP_STATUS_OK_CONFLICTING || !name_attribute) {
            report_device_fault(name() + ": " +
                                (queue_.empty() ? "the server has no default destination"
                                                : "the server has no such queue") +
                                " (" + c.cupsLastErrorString() + ")");
            return gone();
        }
        found = c.ippGetString(name_attribute, 0, nullptr);
        ipp_attribute_t *accepting =
            c.ippFindAttribute(queue.get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
        if (accepting && !c.ippGetBoolean(accepting, 0)) {
            report_device_fault(name() + ": the queue " + found + " refuses jobs");
            return printer_failed;
        }
        return reports_no_paper(queue.get()) ? printer_paper_out : printer_ready;
    }

    uint8_t start_job() {
        if (!cups()) {
            return gone();
        }
        connection http = connect_to_server(clock_);
        if (!http) {
            return unreachable();
        }
        if (const uint8_t state = queue_status(http.get(), destination_); state != printer_ready) {
            return state;
        }
        const cups_calls &c = *cups();
        clock_.start();
        {
            const deadline_watch watch(http.get(), clock_);
            job_id_ = c.cupsCreateJob(http.get(), destination_.c_str(),
                                      program_invocation_short_name, 0, nullptr);
        }
        if (job_id_ == 0) {
            return refused("the server refused the job", c.cupsLastErrorString());
        }
        job_ = std::move(http);
        clock_.start();
        http_status_t started = HTTP_STATUS_ERROR;
        {
            const deadline_watch watch(job_.get(), clock_);
            started = c.cupsStartDocument(job_.get(), destination_.c_str(), job_id_, "page",
                                          CUPS_FORMAT_RAW, 1);
        }
        if (started != HTTP_STATUS_CONTINUE) {
            return failed_job("the server refused the document", c.cupsLastErrorString());
        }
        return printer_ready;
    }

    // The connection that carried the document is in no state for another request; the
    // job is cancelled on a new one, unless the server gives no answer at all.
    uint8_t failed_job(const std::string &what, const std::string &reason) {
        job_.reset();
        const uint8_t answer = refused(what, reason);
        if (!clock_.timed_out) {
            server_clock cancel_clock;
            if (const connection http = connect_to_server(cancel_clock)) {
                cancel_clock.start();
                const deadline_watch watch(http.get(), cancel_clock);
                cups()->cupsCancelJob2(http.get(), destination_.c_str(), job_id_, 0);
            }
        }
        return answer;
    }

    std::string queue_;
    std::string destination_; // the queue of the open job
    int job_id_ = 0;
    connection job_;     // the connection of the open job, carrying its document
    server_clock clock_; // timed out: stuck until `rest_end_`, or until the job ends
    std::chrono::steady_clock::time_point rest_end_{};
};

} // namespace

std::unique_ptr<printer_device> make_cups_printer(std::string queue) {
    return std::make_unique<cups_printer>(std::move(queue));
}

} // namespace platform
