// Page files for read_page and print_page: any file (whole 4880-byte records, short ones, 0
// bytes anywhere or none), any record number, and a printer that may stay busy for a while
// or fail. A record read whole is the page byte for byte; the printer gets a carriage
// return, then the page up to its first 0 byte (or all 4880 bytes) in lines of 80, each
// ended by a line feed and a carriage return; a failing printer gets a prefix of that and
// the failure is returned. Nothing is left open or taken.
#include "platform/dos/dos_testing.h"
#include "platform/headless/headless.h"
#include "tests/fuzz/fuzz_harness.h"
#include "utilities/print_page.h"
#include "windows/window_core.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using fuzz::require;

// What the printer should receive for `page`.
std::string printed_form(const std::vector<char> &page) {
    const size_t length = std::find(page.begin(), page.end(), '\0') - page.begin();
    std::string form = "\r";
    for (size_t line = 0; line < length || line == 0; line += PAGE_COLUMNS) {
        form.append(page.data() + line, std::min<size_t>(PAGE_COLUMNS, length - line));
        form += "\n\r";
    }
    return form;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzedDataProvider input(data, size);
    const auto record = input.ConsumeIntegralInRange<int16_t>(-2, 4);
    const auto busy_polls = input.ConsumeIntegralInRange<uint64_t>(0, 40);
    // A fault holds one of the bits that end the printing at once (time-out, I/O error, paper
    // out), so that no run polls the printer ten million times, and never the bit that says
    // the printer took the character (a send that reports it selected has succeeded, as the
    // BIOS tells it, whatever else the status says).
    constexpr uint8_t selected = 0x10;
    const uint8_t fault =
        input.ConsumeIntegralInRange(0, 7) != 0
            ? 0
            : static_cast<uint8_t>(input.PickValueInArray({0x01, 0x08, 0x20}) |
                                   (input.ConsumeIntegral<uint8_t>() & ~selected));
    // Pages are mostly blank text: a byte of the input repeats into a whole record, so that
    // whole records come up often, and the rest of the input follows.
    const auto fill = input.ConsumeIntegral<uint8_t>();
    const auto whole_records = input.ConsumeIntegralInRange<size_t>(0, 3);
    std::string file(whole_records * PAGE_SIZE, static_cast<char>(fill));
    file += input.ConsumeRemainingBytesAsString();

    fuzz::start_pc();
    fuzz::write_file("PAGES.PRN", file);
    std::vector<char> page(PAGE_SIZE, 'x');
    page_buffer = page.data();
    printer_port = 0;
    platform::headless::printer_recorder &printer = platform::headless::printer(0);
    printer.busy_polls = busy_polls;
    printer.fault = fault;

    const int descriptors = fuzz::open_descriptors();
    const int blocks = platform::testing::allocations_outstanding();
    const int16_t result = read_page(record, "C:\\PAGES.PRN");
    require(fuzz::open_descriptors() == descriptors, "a descriptor left open");
    const size_t start = static_cast<size_t>(std::max<int16_t>(record, 0)) * PAGE_SIZE;
    if (record < 0) {
        require(result == 1, "a negative record number not refused");
    } else if (start + PAGE_SIZE <= file.size()) {
        require(result == 0, "a whole record not read");
        require(std::memcmp(page.data(), file.data() + start, PAGE_SIZE) == 0,
                "the page is not the record");
    } else {
        require(result == -1, "reading past the end not told as the end");
    }

    const int16_t printed = print_page();
    require(platform::testing::allocations_outstanding() == blocks, "a heap block left taken");
    require(printer.jobs.size() <= 1, "the page is more than one job");
    const std::string expected = printed_form(page);
    const std::string job = printer.jobs.empty() ? "" : printer.jobs.front();
    if (fault == 0) {
        require(printed == 0 && job == expected, "the printer got another page");
    } else {
        require(printed != 0, "a printer fault not returned");
        require(expected.compare(0, job.size(), job) == 0, "the printer got another prefix");
    }
    page_buffer = nullptr;
    return 0;
}
