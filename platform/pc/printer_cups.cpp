// A printer that is a CUPS queue, reached through libcups on the server that libcups names
// (CUPS_SERVER, client.conf, else the local server).
//
// A job is opened at its first character and sent as one raw document, character by
// character as the program prints them, and finished by `end_job`. While a job is open the
// queue is taking its data, so the printer is selected and not busy; between jobs every
// status read asks the server for the queue's state. Nothing here ever asks for a password
// (the terminal is the program's): a queue that wants one refuses the job.
#include "platform/pc/printer_device.h"

#include <cups/cups.h>

#include <cerrno>
#include <string_view>

namespace platform {

namespace {

constexpr int connect_timeout_ms = 5000;

struct http_closer {
    void operator()(http_t *http) const { httpClose(http); }
};
using connection = std::unique_ptr<http_t, http_closer>;

const char *no_password(const char * /*prompt*/, http_t * /*http*/, const char * /*method*/,
                        const char * /*resource*/, void * /*data*/) {
    return nullptr;
}

connection connect_to_server() {
    [[maybe_unused]] static const bool never_ask = [] {
        cupsSetPasswordCB2(no_password, nullptr);
        return true;
    }();
    return connection(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                   connect_timeout_ms, nullptr));
}

bool reports_no_paper(std::string_view state, std::string_view reasons) {
    constexpr std::string_view stopped = "5";
    return state == stopped || reasons.find("media-empty") != std::string_view::npos ||
           reasons.find("media-needed") != std::string_view::npos;
}

// The status of the queue `queue` (the default destination when empty) as the server tells
// it; `found` receives the queue's name.
uint8_t queue_status(http_t *http, const std::string &queue, std::string &found) {
    cups_dest_t *dest = cupsGetNamedDest(http, queue.empty() ? nullptr : queue.c_str(), nullptr);
    if (!dest) {
        return queue.empty() ? printer_absent : printer_failed;
    }
    const auto option = [dest](const char *name) {
        const char *value = cupsGetOption(name, dest->num_options, dest->options);
        return std::string_view(value ? value : "");
    };
    uint8_t status = printer_ready;
    if (option("printer-is-accepting-jobs") == "false") {
        status = printer_failed;
    } else if (reports_no_paper(option("printer-state"), option("printer-state-reasons"))) {
        status = printer_paper_out;
    }
    found = dest->name;
    cupsFreeDests(1, dest);
    return status;
}

class cups_printer final : public printer_device {
  public:
    explicit cups_printer(std::string queue) : queue_(std::move(queue)) {}
    ~cups_printer() override { end_job(); }

    uint8_t status() override {
        if (job_) {
            return printer_ready;
        }
        const connection http = connect_to_server();
        std::string name;
        return http ? queue_status(http.get(), queue_, name) : unreachable();
    }

    uint8_t print(uint8_t ch) override {
        if (!job_) {
            if (const uint8_t opened = start_job(); opened != printer_ready) {
                return opened;
            }
        }
        if (cupsWriteRequestData(job_.get(), reinterpret_cast<const char *>(&ch), 1) !=
            HTTP_STATUS_CONTINUE) {
            cancel_job();
            return printer_failed;
        }
        return printer_ready;
    }

    void end_job() override {
        if (job_) {
            cupsFinishDocument(job_.get(), destination_.c_str());
            job_.reset();
        }
    }

  private:
    uint8_t unreachable() const { return queue_.empty() ? printer_absent : printer_failed; }

    uint8_t start_job() {
        connection http = connect_to_server();
        if (!http) {
            return unreachable();
        }
        if (const uint8_t state = queue_status(http.get(), queue_, destination_);
            state != printer_ready) {
            return state;
        }
        job_id_ = cupsCreateJob(http.get(), destination_.c_str(), program_invocation_short_name, 0,
                                nullptr);
        if (job_id_ == 0) {
            return printer_failed;
        }
        job_ = std::move(http);
        if (cupsStartDocument(job_.get(), destination_.c_str(), job_id_, "page", CUPS_FORMAT_RAW,
                              1) != HTTP_STATUS_CONTINUE) {
            cancel_job();
            return printer_failed;
        }
        return printer_ready;
    }

    // The connection that carried the document is in no state for another request.
    void cancel_job() {
        job_.reset();
        if (const connection http = connect_to_server()) {
            cupsCancelJob2(http.get(), destination_.c_str(), job_id_, 0);
        }
    }

    std::string queue_;
    std::string destination_; // the queue of the open job
    int job_id_ = 0;
    connection job_; // the connection of the open job, carrying its document
};

} // namespace

std::unique_ptr<printer_device> make_cups_printer(std::string queue) {
    return std::make_unique<cups_printer>(std::move(queue));
}

} // namespace platform
