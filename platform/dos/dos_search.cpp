// The directory search: DOS wildcards over a host directory, without regard to case.
//
// A pattern's name and extension are 8 and 3 positions, as DOS keeps them: "*" fills the
// rest of its field with "?", "?" matches one character or the blank padding, and a
// pattern without a dot has a blank extension ("*" matches only names without one). Host
// names are reported in upper-case 8.3 form; a name that has none is not reported. A host
// name that begins with "." is hidden. A link counts as what it names when that lies on
// the drive, and is not reported when it leads off the drive or nowhere.
#include "platform/dos/dos.h"
#include "platform/dos/dos_host.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <string_view>
#include <unistd.h>

namespace {

using platform::dos::dos_call;
using platform::dos::fail;
using platform::dos::fail_host;
using platform::dos::injected_fault;

constexpr size_t name_positions = 8;
constexpr size_t extension_positions = 3;
using dos_template = std::array<char, name_positions + extension_positions>;

bool is_dos_name_char(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return std::isalnum(byte) || (byte > ' ' && byte < 0x7f && std::strchr("!#$%&'()-@^_`{}~", c));
}

// Fills `positions` characters of a field from `text`; "*" fills the rest with "?".
void fill_field(std::string_view text, char *field, size_t positions) {
    for (size_t i = 0; i < positions; ++i) {
        if (i < text.size() && text[i] == '*') {
            std::fill(field + i, field + positions, '?');
            return;
        }
        field[i] = i < text.size()
                       ? static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])))
                       : ' ';
    }
}

dos_template template_of_pattern(std::string_view pattern) {
    dos_template result{};
    const size_t dot = pattern.find('.');
    fill_field(pattern.substr(0, dot), result.data(), name_positions);
    fill_field(dot == std::string_view::npos ? std::string_view() : pattern.substr(dot + 1),
               result.data() + name_positions, extension_positions);
    return result;
}

// The upper-case 8.3 form of a host name, when it has one.
std::optional<std::string> short_name(std::string_view host) {
    const size_t dot = host.find('.');
    const std::string_view name = host.substr(0, dot);
    const std::string_view extension =
        dot == std::string_view::npos ? std::string_view() : host.substr(dot + 1);
    const bool fits = !name.empty() && name.size() <= name_positions &&
                      extension.size() <= extension_positions &&
                      (dot == std::string_view::npos || !extension.empty());
    if (!fits || !std::all_of(name.begin(), name.end(), is_dos_name_char) ||
        !std::all_of(extension.begin(), extension.end(), is_dos_name_char)) {
        return std::nullopt;
    }
    return platform::dos::upper_case(host);
}

bool matches(const dos_template &wanted, const std::string &name) {
    const dos_template have = template_of_pattern(name);
    for (size_t i = 0; i < wanted.size(); ++i) {
        if (wanted[i] != '?' && wanted[i] != have[i]) {
            return false;
        }
    }
    return true;
}

uint8_t attributes_of(std::string_view host_name, const struct stat &info) {
    uint8_t attributes = 0;
    if ((info.st_mode & S_IWUSR) == 0) {
        attributes |= DOS_ATTR_READ_ONLY;
    }
    if (host_name.front() == '.') {
        attributes |= DOS_ATTR_HIDDEN;
    }
    if (S_ISDIR(info.st_mode)) {
        attributes |= DOS_ATTR_DIRECTORY;
    } else if (!S_ISREG(info.st_mode)) {
        attributes |= DOS_ATTR_SYSTEM; // devices, pipes and sockets
    }
    return attributes;
}

// A directory entry that is a link counts only when what it names lies on the drive. The
// entry is looked at through the descriptor of its directory.
bool stays_on_drive(uint8_t drive, int directory, const dirent &entry, const std::string &path) {
    struct stat info {};
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) {
        return true;
    }
    if (::fstatat(directory, entry.d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISLNK(info.st_mode)) {
        return true;
    }
    const std::string root = platform::dos::drive_root(drive);
    const std::string target = platform::dos::real_path(path);
    return target == root || platform::dos::lies_inside(root, target);
}

// Reports in `record` the first match whose name comes after `after` in byte order.
int find_after(dos_find *record, const std::string &after) {
    if (const int fault = injected_fault(dos_call::find)) {
        return fail_host(dos_call::find, fault);
    }
    // Opened beneath the drive's root, so that a link put in the directory's place since
    // find-first lists nothing elsewhere.
    const std::string directory = record->directory;
    const int opened =
        directory.empty()
            ? -1
            : platform::dos::open_beneath(record->search_drive, directory, O_RDONLY | O_DIRECTORY);
    DIR *listing = opened >= 0 ? ::fdopendir(opened) : nullptr;
    if (!listing) {
        if (opened >= 0) {
            ::close(opened);
        }
        return fail(DOS_NO_MORE_FILES);
    }
    dos_template wanted{};
    std::memcpy(wanted.data(), record->search_template, wanted.size());
    constexpr uint8_t searchable = DOS_ATTR_HIDDEN | DOS_ATTR_SYSTEM | DOS_ATTR_DIRECTORY;
    const uint8_t excluded = searchable & ~record->search_attributes;
    std::optional<std::string> best;
    while (const dirent *entry = ::readdir(listing)) {
        const std::string_view host(entry->d_name);
        const std::optional<std::string> name = short_name(host);
        if (!name || *name <= after || (best && *name >= *best) || !matches(wanted, *name)) {
            continue;
        }
        struct stat info {};
        const std::string path = directory + "/" + std::string(host);
        if (!stays_on_drive(record->search_drive, ::dirfd(listing), *entry, path) ||
            ::fstatat(::dirfd(listing), entry->d_name, &info, 0) != 0) {
            continue;
        }
        const uint8_t attributes = attributes_of(host, info);
        if ((attributes & excluded) != 0) {
            continue;
        }
        best = name;
        std::memcpy(record->name, name->c_str(), name->size() + 1);
        record->attributes = attributes;
        record->size =
            info.st_size > 0xffffffff ? 0xffffffffu : static_cast<uint32_t>(info.st_size);
    }
    ::closedir(listing);
    if (!best) {
        record->directory[0] = '\0';
        return fail(DOS_NO_MORE_FILES);
    }
    return 0;
}

} // namespace

extern "C" {

int dos_find_first(const char *pattern, int attributes, struct dos_find *record) {
    if (!record) {
        return fail(DOS_INVALID_FUNCTION);
    }
    *record = dos_find{};
    if (!pattern) {
        return fail(DOS_PATH_NOT_FOUND);
    }
    const std::string_view text(pattern);
    const size_t split = text.find_last_of("\\/:");
    const std::string_view name = split == std::string_view::npos ? text : text.substr(split + 1);
    const std::string where =
        split == std::string_view::npos ? std::string(".") : std::string(text.substr(0, split + 1));
    const platform::dos::host_path directory = platform::dos::resolve(where);
    if (directory.error != 0) {
        return fail(directory.error);
    }
    struct stat info {};
    if (!directory.exists || ::stat(directory.path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        directory.path.size() >= sizeof record->directory) {
        return fail(DOS_PATH_NOT_FOUND);
    }
    std::memcpy(record->directory, directory.path.c_str(), directory.path.size() + 1);
    const dos_template wanted = template_of_pattern(name);
    std::memcpy(record->search_template, wanted.data(), wanted.size());
    record->search_attributes = static_cast<uint8_t>(attributes);
    record->search_drive = static_cast<uint8_t>(directory.drive);
    return find_after(record, std::string());
}

int dos_find_next(struct dos_find *record) {
    if (!record) {
        return fail(DOS_INVALID_FUNCTION);
    }
    return find_after(record, record->name);
}

void dos_find_close(struct dos_find *record) {
    if (record) {
        record->directory[0] = '\0';
    }
}

} // extern "C"
