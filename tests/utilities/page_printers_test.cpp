// The print page on real printers behind the printer numbers: a CUPS queue of a private
// cupsd, a character device, host files (one on a full disk), and the setting that maps them.
#include "utilities/print_page.h"

#include "platform/pc/device_faults.h"
#include "platform/pc/printer.h"
#include "platform/pc/printer_device.h"
#include "tests/support/private_cupsd.h"
#include "tests/support/private_mount.h"
#include "tests/support/started_library.h"
#include "windows/window_core.h"

#include <arpa/inet.h>
#include <cups/cups.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using platform::map_printers;

// A server on 127.0.0.1 that lets clients connect and never answers them: the kernel
// completes the connections, nobody accepts them.
class silent_server {
  public:
    silent_server() {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Port 0 lets the kernel choose a free port. The backlog of 16 has to hold every
        // connection of a test, since none is ever taken off the queue.
        if (::bind(listener_, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
            ::listen(listener_, 16) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
            ADD_FAILURE() << "cannot listen on 127.0.0.1";
        }
        port_ = ntohs(address.sin_port);
    }
    ~silent_server() { ::close(listener_); }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

  private:
    int listener_ = -1;
    int port_ = 0;
};

// A server on 127.0.0.1 that answers every request with a byte at a time, `every` apart,
// `length` bytes in all: so it is never silent for long, and done only long after a
// client's time-out.
class trickling_server {
  public:
    trickling_server(std::chrono::milliseconds every, size_t length)
        : every_(every), length_(length), listener_(listen_on_loopback(port_)),
          thread_([this] { serve(); }) {}
    // serve() notices the flag within about 100 ms, the longest of its waits, so the join is short
    // even in the middle of an answer. The listener is closed only when the thread no longer uses
    // it.
    ~trickling_server() {
        stopping_ = true;
        thread_.join();
        ::close(listener_);
    }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

  private:
    // Static, because it runs while the object is still being built: it hands the listener back as
    // its result and the port through the reference.
    static int listen_on_loopback(int &port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (::bind(listener, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
            ::listen(listener, 16) != 0 ||
            ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
            ADD_FAILURE() << "cannot listen on 127.0.0.1";
        }
        port = ntohs(address.sin_port);
        return listener;
    }

    // Sleeps `time` unless the server stops meanwhile.
    bool pause(std::chrono::milliseconds time) const {
        // Sleeps in slices of 20 ms, so that the destructor need not sit out a pause of 3 seconds.
        // With a time of 0 it only tells whether the server is to go on.
        const auto until = std::chrono::steady_clock::now() + time;
        while (!stopping_ && std::chrono::steady_clock::now() < until) {
            ::usleep(20'000);
        }
        return !stopping_;
    }

    // One connection at a time, until the client closes it.
    void serve() {
        // Cut to exactly length_ bytes: 20 gives the status line and "Con", 100 gives the 48 bytes
        // of the two header lines and 52 times 'x'. The blank line that ends an HTTP header never
        // comes, so the client cannot finish reading the header.
        const std::string answer =
            ("HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\n" + std::string(length_, 'x'))
                .substr(0, length_);
        while (pause(std::chrono::milliseconds(0))) {
            pollfd watched{listener_, POLLIN, 0};
            if (::poll(&watched, 1, 100) != 1) {
                continue;
            }
            // The request is not read; the answer starts as soon as the connection is accepted.
            const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            for (const char byte : answer) {
                // A client that has given up makes send fail, which ends the answer. MSG_NOSIGNAL
                // turns the SIGPIPE, which would end the whole test program, into that error.
                if (!pause(every_) || ::send(connection, &byte, 1, MSG_NOSIGNAL) != 1) {
                    break;
                }
            }
            ::close(connection);
        }
    }

    const std::chrono::milliseconds every_;
    const size_t length_;
    // Members are initialised in the order of their declaration, and that order counts here: port_
    // gets its 0 before listen_on_loopback writes the real port into it, and thread_ comes last
    // because serve() uses all the others.
    int port_ = 0;
    const int listener_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

// Whether one of the lines told at the end holds `text`.
testing::AssertionResult told(const std::vector<std::string> &faults, const std::string &text) {
    for (const std::string &line : faults) {
        if (line.find(text) != std::string::npos) {
            return testing::AssertionSuccess();
        }
    }
    // The failure lists every line that was told, so that a changed wording can be seen in the
    // test's output.
    testing::AssertionResult failure = testing::AssertionFailure();
    failure << "no line holds \"" << text << "\"; told:";
    for (const std::string &line : faults) {
        failure << "\n  " << line;
    }
    return failure;
}

// The started library, with helpers to draw a page along with the bytes expected of it and to map
// printers. Each test maps its own printers and, where it needs one, names its own CUPS server.
class page_printers_test : public started_library_test {
  protected:
    void TearDown() override {
        // The server's name would outlast the test; nullptr brings back the default, so that a
        // later test does not ask a server that has gone.
        cupsSetServer(nullptr);
        started_library_test::TearDown();
    }

    // Draws a page with a frame, text and characters beyond 127, and returns the bytes it
    // prints as.
    static std::string draw_page() {
        page_box(1, 1, 80, 60, 2, 0);
        page_print_at(3, 2, "Invoice %d: %s", 4711, "paid");
        page_hline(199, 196, 182, 1, 80, 5);
        page_put_char(40, 30, 0xfe);
        std::string page(PAGE_SIZE, '\0');
        get_page(page.data());
        // The expected bytes: a carriage return first, then each line at its full width followed
        // by "\n\r". That makes 1 + PAGE_LINES * (PAGE_COLUMNS + 2) bytes, with no trailing blanks
        // dropped.
        std::string printed = "\r";
        for (int line = 0; line < PAGE_LINES; ++line) {
            printed += page.substr(static_cast<size_t>(line * PAGE_COLUMNS), PAGE_COLUMNS) + "\n\r";
        }
        return printed;
    }

    // map_printers returns an empty string when it takes the setting and a message when it does
    // not.
    static void map(const std::string &setting) { ASSERT_EQ(map_printers(setting), ""); }
};

TEST_F(page_printers_test, a_drawn_page_arrives_at_a_cups_queue_byte_for_byte) {
    // Declared before the server, so destroyed after it: cupsd is stopped while its printer still
    // listens.
    byte_sink sink;
    private_cupsd cupsd;
    std::string why;
    ASSERT_TRUE(cupsd.start({{"office", sink.uri(), ""}}, "office", why)) << why;
    cupsSetServer(cupsd.socket().c_str());
    const std::string printed = draw_page();

    // By its name, and as the server's default destination, which printer 1 is by default.
    for (const char *setting : {"1=cups:office", ""}) {
        SCOPED_TRACE(setting);
        map(setting);
        EXPECT_EQ(printer_status(0), PRINTER_NOT_BUSY | PRINTER_SELECTED);
        EXPECT_EQ(print_page(), 0);
    }
    // Characters without a page: one job, finished by end_window.
    EXPECT_EQ(print_char('x'), 0);
    EXPECT_EQ(print_char('y'), 0);
    // Each print_page made a job of its own, while the two characters share one that stays open
    // until this call. TearDown calls end_window a second time.
    end_window();

    const std::vector<std::string> jobs = sink.wait_for_jobs(3);
    // An ASSERT, because the lines below index three jobs, and the wait may have ended with fewer.
    ASSERT_EQ(jobs.size(), 3u) << cupsd.log();
    EXPECT_EQ(jobs[0], printed);
    EXPECT_EQ(jobs[1], printed);
    EXPECT_EQ(jobs[2], "xy");
}

TEST_F(page_printers_test, a_cups_queue_tells_its_state_in_the_status_byte) {
    byte_sink sink;
    private_cupsd cupsd;
    std::string why;
    // No default queue is named, which the case with the empty setting needs. All four queues
    // print to the same sink.
    ASSERT_TRUE(cupsd.start({{"office", sink.uri(), ""},
                             {"stopped", sink.uri(), "State Stopped"},
                             {"closed", sink.uri(), "Accepting No"},
                             {"empty", sink.uri(), "Reason media-empty-error"}},
                            "", why))
        << why;
    cupsSetServer(cupsd.socket().c_str());
    struct case_ {
        const char *setting;
        uint8_t status;
    };
    // A stopped queue and one without paper look alike to the program, and so do one that takes no
    // jobs and one that does not exist. The queue that works comes last.
    const std::vector<case_> cases{
        {"1=cups:stopped", PRINTER_OUT_OF_PAPER},
        {"1=cups:empty", PRINTER_OUT_OF_PAPER},
        {"1=cups:closed", PRINTER_IO_ERROR},
        {"1=cups:missing", PRINTER_IO_ERROR},
        {"", PRINTER_IO_ERROR | PRINTER_TIME_OUT}, // no default destination: no printer
        {"1=cups:office", PRINTER_NOT_BUSY | PRINTER_SELECTED},
    };
    for (const case_ &c : cases) {
        SCOPED_TRACE(c.setting);
        map(c.setting);
        EXPECT_EQ(printer_status(0), c.status);
        // print_char returns 0 when the printer takes the character, and otherwise the status byte
        // itself.
        EXPECT_EQ(print_char('x'),
                  c.status == (PRINTER_NOT_BUSY | PRINTER_SELECTED) ? 0 : c.status);
        // Ends the job, so that the character for `office` goes out and the next case starts with
        // no job open.
        printer_end_job(0);
    }
    // The queues share the sink, so a single job "x" also shows that none of the settings before
    // it got a character through.
    EXPECT_EQ(sink.wait_for_jobs(1), std::vector<std::string>{"x"}) << cupsd.log();
}

TEST_F(page_printers_test, a_cups_server_that_does_not_answer) {
    // Nothing creates this socket, so the connection fails at once and the test waits for no
    // time-out.
    cupsSetServer(drive_c.host("nobody-listens.sock").c_str());
    struct case_ {
        const char *setting;
        uint8_t status;
    };
    // A named queue gives an I/O error alone. Without a name the default destination has to be
    // asked for first, and when none can be found the time-out bit is set as well, as for no
    // printer.
    for (const case_ &c : {case_{"1=cups:office", PRINTER_IO_ERROR},
                           case_{"", PRINTER_IO_ERROR | PRINTER_TIME_OUT}}) {
        SCOPED_TRACE(c.setting);
        map(c.setting);
        EXPECT_EQ(printer_status(0), c.status);
        EXPECT_EQ(print_char('x'), c.status);
        EXPECT_EQ(print_page(), c.status);
    }
}

// Printers that fail in the middle of a page, or stop taking it: each page ends with a status
// within the printer's time-out, never with a signal, and the end names the printer and the
// host's reason.
TEST_F(page_printers_test, a_printer_that_fails_or_hangs_fails_the_page_in_time_and_says_why) {
    const std::string fifo = drive_c.host("PRINTER.FIFO");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    int reader = -1;
    // A reader whose pipe holds one 4 KiB page, less than a printed page.
    const auto open_reader = [&] {
        // O_NONBLOCK lets the open return without a writer. A plain open would wait for ever,
        // because the writer is opened later by this same thread.
        reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(reader, 0);
        // F_SETPIPE_SZ returns the size that was really set, so this also makes sure that the pipe
        // is smaller than a page.
        ASSERT_EQ(::fcntl(reader, F_SETPIPE_SZ, 4096), 4096);
    };
    const auto close_reader = [&] {
        ::close(reader);
        reader = -1;
    };
    byte_sink sink;
    private_cupsd cupsd;
    std::string why;
    // The limit of 2 KiB is smaller than a printed page, so this server refuses every page the
    // test sends it.
    ASSERT_TRUE(cupsd.start({{"office", sink.uri(), ""}}, "office", why, "MaxRequestSize 2k"))
        << why;
    const silent_server silent;
    // 20 bytes 3 seconds apart take 60 seconds, and 100 bytes 0.2 seconds apart take 20. A time
    // limit that started again at each byte would be put off over and over, so these two cases
    // check a limit on the whole answer.
    const trickling_server trickling(std::chrono::seconds(3), 20);
    const trickling_server streaming(std::chrono::milliseconds(200), 100);
    // Built from the constant, so that the expected text follows a change of the time-out.
    const std::string waited = std::to_string(platform::printer_time_out.count()) + " seconds";
    struct case_ {
        const char *name;
        std::string setting;
        std::string server;                // the CUPS server, for the cups: printers
        std::function<void()> before;      // before the printer is first asked
        std::function<void()> once_opened; // after that, before the page
        int16_t result;
        std::string fault;
    };
    const auto nothing = [] {};
    // A printer that reports a failure ends the page with PRINTER_IO_ERROR, one that is merely
    // silent until the time-out with 3. Opening a FIFO for writing without waiting fails with "No
    // such device or address" when nobody reads it, while a reader that leaves later gives "Broken
    // pipe".
    const case_ cases[] = {
        {"a FIFO whose reader leaves", "1=file:" + fifo, "", open_reader, close_reader,
         PRINTER_IO_ERROR,
         "The printer file:" + fifo + ": cannot write " + fifo + " (Broken pipe)"},
        {"a FIFO that is never read", "1=file:" + fifo, "", open_reader, nothing, 3,
         "The printer file:" + fifo + ": " + fifo + " took no byte for " + waited},
        {"a FIFO without a reader", "1=file:" + fifo, "", nothing, nothing, PRINTER_IO_ERROR,
         "cannot open " + fifo + " (No such device or address)"},
        {"a document the server refuses", "1=cups:office", cupsd.socket(), nothing, nothing,
         PRINTER_IO_ERROR, "The printer cups:office: the server refused the document"},
        {"a named queue of a server that never answers", "1=cups:office", silent.address(), nothing,
         nothing, 3, "gave no answer for " + waited},
        {"the default queue of a server that never answers", "", silent.address(), nothing, nothing,
         3, "gave no answer for " + waited},
        {"a server that answers a byte every 3 seconds", "1=cups:office", trickling.address(),
         nothing, nothing, 3, "gave no answer for " + waited},
        {"a server that answers a byte every 0.2 seconds", "1=cups:office", streaming.address(),
         nothing, nothing, 3, "gave no answer for " + waited},
    };
    for (const case_ &c : cases) {
        SCOPED_TRACE(c.name);
        cupsSetServer(c.server.empty() ? nullptr : c.server.c_str());
        map(c.setting);
        // Drops what the case before left, so that told() sees only the lines of this one.
        platform::take_device_faults();
        const auto started = std::chrono::steady_clock::now();
        c.before();
        // This call opens the printer, so that once_opened falls between the opening and the page.
        // Without it the first FIFO case would fail to open the FIFO instead of failing to write
        // to it.
        printer_status(0);
        c.once_opened();
        EXPECT_EQ(print_page(), c.result);
        // The clock runs over printer_status and print_page together: both have to fit into one
        // time-out and 5 seconds of grace.
        EXPECT_LT(std::chrono::steady_clock::now() - started,
                  platform::printer_time_out + std::chrono::seconds(5));
        EXPECT_TRUE(told(platform::take_device_faults(), c.fault));
        // The FIFO that is never read still has its reader here. It has to go, since the next case
        // needs a FIFO without one.
        if (reader >= 0) {
            close_reader();
        }
    }
    // A count of 0 does not wait; it returns the jobs that have come so far.
    EXPECT_EQ(sink.wait_for_jobs(0), std::vector<std::string>{}) << "the refused page is no job";
}

// A printer that stalled is asked afresh at every call: a program that tries again once the
// printer has room again gets its character through.
TEST_F(page_printers_test, a_printer_that_stalled_takes_the_next_character_once_it_has_room) {
    const std::string fifo = drive_c.host("PRINTER.FIFO");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The reader has to exist before the printer is opened, or the FIFO could not be opened for
    // writing without waiting.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const int room = ::fcntl(reader, F_SETPIPE_SZ, 4096);
    ASSERT_EQ(room, 4096);
    map("1=file:" + fifo);
    // Fills the pipe to its last byte: 4096 characters go in, and each is taken at once.
    for (int sent = 0; sent < room; ++sent) {
        ASSERT_EQ(print_char('a'), 0);
    }
    EXPECT_EQ(print_char('b'), 3) << "the pipe is full";
    EXPECT_EQ(print_char('b'), 3) << "and stays full";

    // One byte more than the pipe holds, so that a 'b' that had slipped in would show as a byte
    // too many.
    std::string drained(static_cast<size_t>(room) + 1, '\0');
    EXPECT_EQ(::read(reader, drained.data(), drained.size()), room);
    EXPECT_EQ(print_char('c'), 0);
    EXPECT_EQ(print_char('d'), 0);
    char after[4] = {};
    // Only "cd" arrives: the two refused characters were not kept for later, which would have made
    // it "bbcd".
    EXPECT_EQ(::read(reader, after, sizeof after), 2);
    EXPECT_EQ(std::string(after, 2), "cd");
    ::close(reader);
}

// A CUPS server that gave no answer is asked afresh once the printer's time-out has passed
// again: a program that tries again then prints on.
TEST_F(page_printers_test, a_cups_server_that_answers_again_takes_the_next_character) {
    byte_sink sink;
    private_cupsd cupsd;
    std::string why;
    ASSERT_TRUE(cupsd.start({{"office", sink.uri(), ""}}, "office", why)) << why;
    const silent_server silent;
    map("1=cups:office");
    cupsSetServer(silent.address().c_str());
    // Costs a whole time-out, as the silent server takes the connection and says nothing.
    EXPECT_EQ(print_char('a'), 3);
    // The server is changed under the same mapping: map is not called again, so the printer itself
    // has to recover. Asking at once would not do, since a silent server is left alone for the
    // length of the time-out.
    cupsSetServer(cupsd.socket().c_str());
    ::sleep(static_cast<unsigned>(platform::printer_time_out.count()));
    EXPECT_EQ(print_char('b'), 0);
    EXPECT_EQ(printer_end_job(0), PRINTER_NOT_BUSY | PRINTER_SELECTED);
    // Only 'b' is printed; the 'a' that failed is not sent afterwards.
    EXPECT_EQ(sink.wait_for_jobs(1), std::vector<std::string>{"b"}) << cupsd.log();
}

// A server refuses a document that is too large as soon as it sees the excess: the page fails
// while it is being sent, within a few kilobytes, and its job is cancelled.
TEST_F(page_printers_test, a_document_the_server_refuses_fails_at_once_and_its_job_is_cancelled) {
    byte_sink sink;
    private_cupsd cupsd;
    std::string why;
    ASSERT_TRUE(cupsd.start({{"office", sink.uri(), ""}}, "office", why, "MaxRequestSize 2k"))
        << why;
    cupsSetServer(cupsd.socket().c_str());
    map("1=cups:office");
    platform::take_device_faults();
    // Ends the loop after 1 MiB if the refusal never comes, and the check of `result` then fails.
    constexpr int enough = 1 << 20;
    int sent = 0;
    int16_t result = 0;
    // Stops at the first status other than 0, so `sent` counts only the characters that were
    // taken.
    while (sent < enough && (result = print_char('x')) == 0) {
        ++sent;
    }
    EXPECT_EQ(result, PRINTER_IO_ERROR);
    // More than the allowed 2 KiB go through, because characters are buffered before the server
    // sees them, but the refusal has to come long before the 1 MiB.
    EXPECT_LT(sent, 64 * 1024) << "within what libcups buffers, far from the end";
    EXPECT_TRUE(told(platform::take_device_faults(),
                     "The printer cups:office: the server refused the document"));

    cups_job_t *jobs = nullptr;
    // Asks for the jobs of all users and in every state; the default choice of active jobs would
    // leave out a cancelled one.
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, "office", 0, CUPS_WHICHJOBS_ALL);
    ASSERT_EQ(count, 1) << cupsd.log();
    EXPECT_EQ(jobs[0].state, IPP_JSTATE_CANCELED);
    cupsFreeJobs(count, jobs);
    EXPECT_EQ(sink.wait_for_jobs(0), std::vector<std::string>{});
}

TEST_F(page_printers_test, a_file_printer_appends_every_page) {
    map("1=file:" + drive_c.host("printed.txt"));
    const std::string printed = draw_page();
    EXPECT_EQ(print_page(), 0);
    // Read before the printer is mapped anew or the library ended, so print_page itself has to
    // bring the bytes to the file.
    EXPECT_EQ(drive_c.read("printed.txt"), printed) << "the file is complete after the page";
    EXPECT_EQ(print_page(), 0);
    EXPECT_EQ(drive_c.read("printed.txt"), printed + printed);

    map("1=file:" + drive_c.host("missing/printed.txt"));
    platform::take_device_faults();
    EXPECT_EQ(printer_status(0), PRINTER_IO_ERROR);
    EXPECT_EQ(print_page(), PRINTER_IO_ERROR);
    // Compares the whole list: the status query and the page both failed, yet a single line is
    // told.
    EXPECT_EQ(platform::take_device_faults(),
              std::vector<std::string>{"The printer file:" + drive_c.host("missing/printed.txt") +
                                       ": cannot open " + drive_c.host("missing/printed.txt") +
                                       " (No such file or directory)"})
        << "said once";
}

// A real full file system: a tmpfs of one 4 KiB page, mounted in a mount namespace of this
// test's own.
TEST_F(page_printers_test, a_file_printer_on_a_full_disk_reports_an_io_error) {
    drive_c.make_directory("full");
    const std::string mount_point = drive_c.host("full");
    std::string why;
    // Without the right to mount the test is skipped, not failed.
    if (!enter_private_mount_namespace(why) || !mount_tmpfs(mount_point, "4k", why)) {
        GTEST_SKIP() << why;
    }
    map("1=file:" + mount_point + "/printed.txt");
    const std::string printed = draw_page();
    EXPECT_EQ(print_page(), PRINTER_IO_ERROR);
    const std::string kept = drive_c.read("full/printed.txt");
    // The file has to be shorter than the page and equal to its beginning, so the write stopped
    // partway and put nothing out of order.
    EXPECT_LT(kept.size(), printed.size());
    EXPECT_EQ(kept, printed.substr(0, kept.size())) << "what went before the failure is there";
    // The disk is still full, so a later character fails as well and is not quietly dropped.
    EXPECT_EQ(print_char('x'), PRINTER_IO_ERROR);
    // Done before the scratch directory is removed, since a directory with a file system mounted
    // on it cannot be deleted.
    unmount(mount_point);
}

// A pseudo-terminal is a real character device; the test reads what arrives from its master.
TEST_F(page_printers_test, a_character_device_takes_the_bytes_as_they_come) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::string device = ::ptsname(master);
    // The test keeps this end open throughout: the raw mode set here stays in force, and the
    // master does not see a hang-up when the printer closes its own descriptor.
    const int terminal = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    // In its usual mode a terminal turns "\n" into "\r\n" on output, and the page would not arrive
    // byte for byte.
    termios raw{};
    ASSERT_EQ(::tcgetattr(terminal, &raw), 0);
    ::cfmakeraw(&raw);
    ASSERT_EQ(::tcsetattr(terminal, TCSANOW, &raw), 0);
    // Collects until `count` bytes are there or nothing has come for 5 seconds. A page may arrive
    // in several pieces, so one read would not be enough.
    const auto arrived = [master](size_t count) {
        std::string received;
        char buffer[8192];
        pollfd watched{master, POLLIN, 0};
        while (received.size() < count && ::poll(&watched, 1, 5000) > 0) {
            const ssize_t got = ::read(master, buffer, sizeof buffer);
            if (got <= 0) {
                break;
            }
            received.append(buffer, static_cast<size_t>(got));
        }
        return received;
    };

    // The setting counts printers from 1 and the calls count from 0, so printer 2 is port 1 in the
    // lines below.
    map("2=" + device);
    printer_port = 1;
    EXPECT_EQ(printer_status(1), PRINTER_NOT_BUSY | PRINTER_SELECTED);
    EXPECT_EQ(print_char('A'), 0);
    // The character has to be there while its job is still open: a device gets each byte at once
    // and not at the end of the job.
    EXPECT_EQ(arrived(1), "A") << "before the job ends";
    const std::string printed = draw_page();
    EXPECT_EQ(print_page(), 0);
    EXPECT_EQ(arrived(printed.size()), printed);
    pollfd more{master, POLLIN, 0};
    EXPECT_EQ(::poll(&more, 1, 0), 0) << "and nothing more";
    ::close(terminal);
    ::close(master);
}

TEST_F(page_printers_test, a_device_that_fails_or_is_no_device_reports_an_io_error) {
    // A plain file where devices live, as a mistyped name would find one.
    const std::string plain = "/dev/shm/textwin-plain-" + std::to_string(::getpid());
    // The temporary stream is closed at the end of this statement, so the text is in the file
    // before a printer is mapped to it.
    std::ofstream(plain) << "keep me";
    struct case_ {
        std::string device;
        std::string fault;
    };
    // /dev/full can be opened but refuses every write, the plain file is turned down for its kind,
    // and the last name does not exist: a failure to write, a check and a failure to open.
    const case_ cases[] = {
        {"/dev/full", "cannot write /dev/full (No space left on device)"},
        {plain, plain + " is no character device"},
        {"/dev/no-such-device", "cannot open /dev/no-such-device (No such file or directory)"},
    };
    for (const case_ &c : cases) {
        SCOPED_TRACE(c.device);
        map("1=" + c.device);
        platform::take_device_faults();
        EXPECT_EQ(print_char('x'), PRINTER_IO_ERROR);
        EXPECT_EQ(print_page(), PRINTER_IO_ERROR);
        EXPECT_TRUE(
            told(platform::take_device_faults(), "The printer " + c.device + ": " + c.fault));
    }
    // The file still holds its own text, so it was neither emptied nor written to before it was
    // turned down.
    std::ifstream kept(plain);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep me");
    ::unlink(plain.c_str());
}

TEST_F(page_printers_test, a_parallel_port_reports_its_lines_as_bios_status_bits) {
    struct case_ {
        int port; // the status register: busy, acknowledge and error lines inverted
        uint8_t bios;
    };
    // In every pair the result is (port ^ 0x48) & 0xf8: bits 6 and 3 are flipped, bits 7, 5 and 4
    // pass as they are and the low three are dropped. So 0xd8 ^ 0x48 is 0x90, and 0xdf gives 0x97
    // and then 0x90.
    for (const case_ &c : {case_{0xd8, 0x90}, case_{0x58, 0x10}, case_{0xd0, 0x98},
                           case_{0x98, 0xd0}, case_{0x78, 0x30}, case_{0xdf, 0x90}}) {
        SCOPED_TRACE(c.port);
        EXPECT_EQ(platform::bios_status_from_port(c.port), c.bios);
    }
}

TEST_F(page_printers_test, a_setting_that_names_no_printer_is_refused_and_changes_nothing) {
    // Numbers outside 1 to 3, unknown forms, an empty path, a missing "=" and paths that are not
    // below /dev/. In the entry with a semicolon the first half is good and the second is not, and
    // the whole setting has to be refused.
    for (const char *setting :
         {"4=file:/tmp/x", "0=cups:office", "1=lpt1", "1=file:", "1", "x=cups:office",
          "1=cups:office;2=dev/lp0", "12=/dev/lp0", "1=/tmp/x", "1=/dev"}) {
        SCOPED_TRACE(setting);
        EXPECT_NE(map_printers(setting), "");
    }
    // Printer 1 still goes to the recorder, so the good half "1=cups:office" was not applied
    // either.
    EXPECT_EQ(print_char('r'), 0);
    EXPECT_EQ(platform::headless::printer(0).printed, "r") << "the recorder is still there";
    // An empty queue name is allowed, unlike the empty path of "1=file:" above, and so is a
    // semicolon at the end.
    EXPECT_EQ(map_printers("1=cups:;2=/dev/usb/lp0;;3=file:/tmp/a;;b;"), "");
}

TEST_F(page_printers_test, a_program_started_with_a_bad_setting_says_so_and_ends) {
    const char *bin = std::getenv("TEXTWIN_BIN");
    ASSERT_NE(bin, nullptr) << "TEXTWIN_BIN names the directory of the programs";
    const std::string program = std::string(bin) + "/installer";
    const std::string output = drive_c.host("output");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Not const, because envp needs a pointer to writable characters. The setting is the program's
    // whole environment, so nothing from the test's own can change the outcome.
    std::string setting = "TEXTWIN_PRINTERS=1=lpt1";
    char *argv[] = {const_cast<char *>(program.c_str()), nullptr};
    char *envp[] = {setting.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // The program has to end by itself with status 1; an end by a signal would not pass.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
    // Compares all that was written to standard error, so the message has to be the only line.
    EXPECT_EQ(drive_c.read("output"),
              "installer: TEXTWIN_PRINTERS: \"1=lpt1\" is not of the form "
              "N=cups:QUEUE, N=file:PATH or N=/dev/DEVICE, N from 1 to 3\n");
}

} // namespace
