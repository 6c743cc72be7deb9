#include "installer/archive_check.h"

#include "installer/run_services.h"
#include "installer/shell_report.h"
#include "platform/dos/dos.h"
#include "platform/dos/dos_off_drive.h"

#include <cctype>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A member as the listing shows it, in the form of "ls -l":
// "lrwxrwxrwx  3.0 unx       18 bx stor 26-Dec-25 13:16 EVIL": the file's type and
// permissions, the zip version, the system that made it, the size, the kind, the method,
// the date and the time, one blank, then the name as it is.
struct listed_member {
    bool link;
    std::string name;
};

constexpr int fields_before_name = 8;

bool is_version(std::string_view field) {
    const size_t dot = field.find('.');
    const auto digits = [](std::string_view text) {
        return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
    };
    return dot != std::string_view::npos && digits(field.substr(0, dot)) &&
           digits(field.substr(dot + 1));
}

// The member a line of the listing shows; nothing for its header and totals.
std::optional<listed_member> member_of(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t at = 0;
    while (fields.size() < fields_before_name) {
        const size_t start = line.find_first_not_of(' ', at);
        if (start == std::string_view::npos) {
            return std::nullopt;
        }
        const size_t end = std::min(line.find(' ', start), line.size());
        fields.push_back(line.substr(start, end - start));
        at = end;
    }
    if (at + 1 >= line.size() || !is_version(fields[1])) {
        return std::nullopt;
    }
    return listed_member{fields[0].front() == 'l', std::string(line.substr(at + 1))};
}

struct listing {
    std::vector<listed_member> members;
};

void take_listed_line(const char *line, void *context) {
    if (std::optional<listed_member> member = member_of(line)) {
        static_cast<listing *>(context)->members.push_back(std::move(*member));
    }
}

// The first member that would be written through a link off the drive, or -1: the
// destination's existing directories are walked once for all the members.
long first_member_off_drive(const listing &listed, const char *directory) {
    std::vector<const char *> names;
    names.reserve(listed.members.size());
    for (const listed_member &member : listed.members) {
        names.push_back(member.name.c_str());
    }
    return dos_first_leading_off_drive(directory, names.data(), names.size());
}

// Why the member may not be unpacked; empty when it may.
std::string refusal_of(const listed_member &member, bool off_drive) {
    if (member.link) {
        return "its member \"" + member.name + "\" is a link, which no DOS archive holds";
    }
    if (off_drive) {
        return "its member \"" + member.name +
               "\" would be written through a link that leads off the drive";
    }
    return {};
}

// Without Landlock nothing but this check keeps unzip on the drives; the user hears it once.
void note_unconfined_commands() {
    static bool told = false;
    if (!told && !dos_commands_confined()) {
        told = true;
        dos_say_at_exit("This kernel has no Landlock: unzip is kept to the drives only by "
                        "the check of each archive's members before it is unpacked.");
    }
}

} // namespace

extern "C" int16_t check_archive(const char *archive, const char *directory) {
    note_unconfined_commands();
    const std::string command = std::string("unzip -Z ") + archive;
    // The members listed are looked at whatever the listing's status: unzip -Z warns (1)
    // about an archive that unzip still unpacks. One it cannot list at all, missing or
    // damaged, unzip cannot unpack either; its own run then fails and says why.
    listing listed;
    run_services.command_lines(command.c_str(), take_listed_line, &listed);
    const long off_drive = first_member_off_drive(listed, directory);
    for (size_t i = 0; i < listed.members.size(); ++i) {
        const std::string why = refusal_of(listed.members[i], static_cast<long>(i) == off_drive);
        if (!why.empty()) {
            note_refused_line(archive, why.c_str());
            return 1;
        }
    }
    return 0;
}
