// Drives A: to Z: over host directories, the current drive and directory, DOS paths resolved
// on the host without regard to case, and the free space of a drive.
//
// TEXTWIN_DRIVES maps drive letters to host directories ("C=/srv/dos;D=/media/disk", a ";"
// inside a directory written twice). Drive C: is the start directory unless the map says otherwise.
// The current drive and directory are where the start directory lies (C:\ by default); a start
// outside every drive is refused. The map in use goes back into the environment, so that child
// processes (the command interpreter and what it runs) see the same drives.
#include "platform/dos/dos.h"
#include "platform/dos/dos_host.h"
#include "platform/dos/dos_name_index.h"
#include "platform/dos/dos_off_drive.h"
#include "platform/pc/printer_device.h"
#include "platform/pc/settings.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace platform::dos {

const char *const drive_map_setting = "TEXTWIN_DRIVES";

namespace {

constexpr int drive_count = 26;
constexpr int drive_c = 2;

struct drive {
    std::string root;                 // canonical host directory; empty: no such drive
    std::vector<std::string> current; // current directory below the root, DOS components
};

struct drive_map {
    std::array<drive, drive_count> drives;
    int current = drive_c;
};

struct drive_state {
    drive_map map;
    std::array<std::optional<dos_disk_space>, drive_count> injected_space;
    std::string start_error; // why the program cannot start here
};

bool is_separator(char c) {
    return c == '\\' || c == '/';
}

std::string joined(const std::string &directory, std::string_view name) {
    std::string path = directory;
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    path += name;
    return path;
}

bool is_directory(const std::string &path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::optional<std::string> canonical(const std::string &path) {
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved)) {
        return std::nullopt;
    }
    return std::string(resolved);
}

std::string current_working_directory() {
    char buffer[PATH_MAX];
    return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

// Reads "C=/a;D=/b" into `map`; returns the complaint about the first bad entry.
std::string parse_map(std::string_view text, drive_map &map) {
    while (!text.empty()) {
        const std::string entry = next_entry(text);
        if (entry.empty()) {
            continue;
        }
        if (entry.size() < 3 || entry[1] != '=' ||
            !std::isalpha(static_cast<unsigned char>(entry[0]))) {
            return "\"" + entry + "\" is not of the form LETTER=DIRECTORY";
        }
        const std::string directory(entry.substr(2));
        const std::optional<std::string> root = canonical(directory);
        if (!root || !is_directory(*root)) {
            return "\"" + entry + "\": " + directory + " is no directory";
        }
        const int letter = std::toupper(static_cast<unsigned char>(entry[0]));
        std::string &mapped = map.drives[static_cast<size_t>(letter - 'A')].root;
        if (!mapped.empty()) {
            return "\"" + entry + "\": drive " + static_cast<char>(letter) +
                   ": is mapped twice (to " + mapped + " before)";
        }
        mapped = *root;
    }
    return {};
}

std::vector<std::string> dos_components(std::string_view relative) {
    std::vector<std::string> components;
    while (!relative.empty()) {
        const size_t end = std::min(relative.find('/'), relative.size());
        if (end > 0) {
            components.push_back(upper_case(relative.substr(0, end)));
        }
        relative.remove_prefix(std::min(end + 1, relative.size()));
    }
    return components;
}

// The drive whose root holds the canonical host path `path` (the innermost one), and the
// part of `path` below its root.
struct drive_place {
    int drive;
    std::string relative;
};

std::optional<drive_place> innermost_drive(const drive_map &map, const std::string &path) {
    std::optional<drive_place> best;
    for (int d = 0; d < drive_count; ++d) {
        const std::string &root = map.drives[static_cast<size_t>(d)].root;
        if (root.empty()) {
            continue;
        }
        const std::optional<std::string> relative = below(root, path);
        if (relative &&
            (!best || root.size() > map.drives[static_cast<size_t>(best->drive)].root.size())) {
            best = drive_place{d, *relative};
        }
    }
    return best;
}

// Makes the drive whose root holds `directory` (the innermost one) current, with
// `directory` as its current directory. False when no drive holds it.
bool make_current(drive_map &map, const std::string &directory) {
    const std::optional<drive_place> place = innermost_drive(map, directory);
    if (!place) {
        return false;
    }
    map.current = place->drive;
    map.drives[static_cast<size_t>(place->drive)].current = dos_components(place->relative);
    return true;
}

std::string map_text(const drive_map &map) {
    std::string text;
    for (int d = 0; d < drive_count; ++d) {
        const std::string &root = map.drives[static_cast<size_t>(d)].root;
        if (!root.empty()) {
            text += text.empty() ? "" : std::string(1, setting_separator);
            text += static_cast<char>('A' + d);
            text += '=';
            for (const char c : root) {
                text += c == setting_separator ? std::string(2, c) : std::string(1, c);
            }
        }
    }
    return text;
}

void publish(const drive_map &map) {
    ::setenv(drive_map_setting, map_text(map).c_str(), 1);
}

drive_state state_from_environment() {
    drive_state state;
    const std::string start = current_working_directory();
    const char *setting = std::getenv(drive_map_setting);
    const std::string complaint = parse_map(setting ? setting : "", state.map);
    if (!complaint.empty()) {
        state.start_error = std::string(drive_map_setting) + ": " + complaint;
        return state;
    }
    drive &c = state.map.drives[drive_c];
    if (c.root.empty()) {
        c.root = start;
    }
    if (!make_current(state.map, start)) {
        state.start_error = "the start directory " + start + " lies on no drive (" +
                            drive_map_setting + "=" + map_text(state.map) + ")";
        return state;
    }
    publish(state.map);
    return state;
}

std::array<std::string, drive_count> roots_of(const drive_map &map) {
    std::array<std::string, drive_count> roots;
    for (size_t d = 0; d < roots.size(); ++d) {
        roots[d] = map.drives[d].root;
    }
    return roots;
}

// The drives are mapped when the program first needs them (see settings_check.h), so that
// a program started outside every drive says so and ends before it touches a file. The
// printers' setting is checked then too, before the first file is made.
drive_state &state() {
    static drive_state instance = [] {
        drive_state mapped = state_from_environment();
        end_if_unable_to_start(mapped.start_error);
        check_printer_setting();
        hold_drive_roots(roots_of(mapped.map));
        return mapped;
    }();
    return instance;
}

struct parsed_path {
    int drive = -1;
    std::vector<std::string> components; // from the drive's root, "." and ".." resolved
};

parsed_path parse(std::string_view path) {
    const drive_map &map = state().map;
    parsed_path parsed;
    parsed.drive = map.current;
    if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
        parsed.drive = std::toupper(static_cast<unsigned char>(path[0])) - 'A';
        path.remove_prefix(2);
    }
    if (path.empty() || !is_separator(path.front())) {
        parsed.components = map.drives[static_cast<size_t>(parsed.drive)].current;
    }
    while (!path.empty()) {
        const auto separator = std::find_if(path.begin(), path.end(), is_separator);
        const std::string_view component(path.begin(), separator);
        path.remove_prefix(static_cast<size_t>(separator - path.begin()));
        if (!path.empty()) {
            path.remove_prefix(1);
        }
        if (component == "..") {
            if (!parsed.components.empty()) {
                parsed.components.pop_back();
            }
        } else if (!component.empty() && component != ".") {
            parsed.components.emplace_back(component);
        }
    }
    return parsed;
}

host_path unresolved(int dos_error) {
    host_path path;
    path.error = dos_error;
    return path;
}

// Where a host path really lies: the real path of the part of it that exists, and the
// missing components behind it as they are. Nothing when a part that exists cannot be
// followed (a link that leads nowhere, no permission).
std::optional<std::string> real_location(std::string path) {
    std::string missing;
    while (true) {
        if (const std::optional<std::string> real = canonical(path)) {
            return missing.empty() ? *real : joined(*real, missing);
        }
        struct stat info {};
        const size_t slash = path.rfind('/');
        if (::lstat(path.c_str(), &info) == 0 || slash == std::string::npos || slash == 0) {
            return std::nullopt;
        }
        missing = missing.empty() ? path.substr(slash + 1) : path.substr(slash + 1) + "/" + missing;
        path.resize(slash);
    }
}

bool is_link(const std::string &path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// The confinement of a walked path to its drive. DOS has no links, so a host link must
// not lead out of the drive: the directory that holds the last component must really lie
// in the drive, and so must what the last component names when it is a link (a link that
// leads out or nowhere is no DOS file: the name is missing and `foreign`). The host path
// handed back reaches that directory by its real path.
host_path confine_to_drive(int drive, const std::string &root, const std::string &walked,
                           bool exists) {
    if (walked == root) {
        return {0, root, true, false, drive, false, nullptr};
    }
    const size_t slash = walked.rfind('/');
    const std::optional<std::string> directory =
        real_location(slash == 0 ? std::string("/") : walked.substr(0, slash));
    if (!directory || (*directory != root && !lies_inside(root, *directory))) {
        return unresolved(DOS_PATH_NOT_FOUND);
    }
    host_path confined{
        0, joined(*directory, walked.substr(slash + 1)), exists, false, drive, false, nullptr};
    if (exists && is_link(confined.path)) {
        const std::optional<std::string> target = canonical(confined.path);
        if (!target || (*target != root && !lies_inside(root, *target))) {
            confined.exists = false;
            confined.foreign = true;
        }
    }
    return confined;
}

// Free space in figures a DOS program expects: 512-byte sectors, at most 64 sectors a
// cluster and 65535 clusters, as DOS reports a large disk (just under 2 GiB), so that the
// product of the three always fits in 32 bits.
dos_disk_space dos_figures(uint64_t free_bytes, uint64_t block_size) {
    constexpr uint32_t sector = 512;
    constexpr uint32_t most_sectors = 64;
    constexpr uint64_t most_clusters = 65535;
    uint32_t sectors = 1;
    while (sectors < most_sectors && (uint64_t{sectors} * sector < block_size ||
                                      free_bytes / (uint64_t{sectors} * sector) > most_clusters)) {
        sectors *= 2;
    }
    const uint64_t clusters = std::min(free_bytes / (uint64_t{sectors} * sector), most_clusters);
    return {static_cast<uint32_t>(clusters), sectors, sector};
}

// Walks the part of the path that exists, as another program would follow it on the host.
bool leads_off_drive(std::string_view dos_path) {
    const parsed_path parsed = parse(dos_path);
    const std::string root = drive_root(parsed.drive);
    if (root.empty()) {
        return false;
    }
    std::string path = root;
    for (const std::string &component : parsed.components) {
        const std::string name = match_in_directory(path, component);
        if (name.empty()) {
            return false; // the rest is made new, inside the directory reached so far
        }
        path = joined(path, name);
        if (is_link(path)) {
            const std::optional<std::string> target = canonical(path);
            if (!target || (*target != root && !lies_inside(root, *target))) {
                return true;
            }
            path = *target;
        }
    }
    return false;
}

// The walk of `leads_off_drive` for many paths of one drive: each host directory reached
// is listed once, each link's target looked up once, and every path then walked in memory.
class shared_walk {
  public:
    explicit shared_walk(std::string root) : root_(std::move(root)) {}

    bool leads_off(const parsed_path &parsed) {
        std::string path = root_;
        for (const std::string &component : parsed.components) {
            const entry *found = find(path, component);
            if (!found) {
                return false; // the rest is made new, inside the directory reached so far
            }
            path = joined(path, found->name);
            if (found->link) {
                const std::optional<std::string> &target = target_of(path);
                if (!target || (*target != root_ && !lies_inside(root_, *target))) {
                    return true;
                }
                path = *target;
            }
        }
        return false;
    }

  private:
    struct entry {
        std::string name;
        bool link = false;
    };
    // A directory's names as they are, and by their upper case the first in byte order.
    struct listing {
        std::unordered_map<std::string, entry> exact;
        std::unordered_map<std::string, entry> folded;
    };

    // The name as it is spelt first, then without regard to case, as `match_in_directory`.
    const entry *find(const std::string &directory, const std::string &name) {
        const listing &names = listing_of(directory);
        if (const auto exact = names.exact.find(name); exact != names.exact.end()) {
            return &exact->second;
        }
        const auto folded = names.folded.find(upper_case(name));
        return folded != names.folded.end() ? &folded->second : nullptr;
    }

    const listing &listing_of(const std::string &directory) {
        const auto [place, made] = listings_.try_emplace(directory);
        if (made) {
            read_listing(directory, place->second);
        }
        return place->second;
    }

    static void read_listing(const std::string &directory, listing &names) {
        DIR *opened = ::opendir(directory.c_str());
        if (!opened) {
            return;
        }
        while (const dirent *found = ::readdir(opened)) {
            const std::string name = found->d_name;
            if (name == "." || name == "..") {
                continue;
            }
            const bool link = found->d_type == DT_LNK ||
                              (found->d_type == DT_UNKNOWN && is_link(joined(directory, name)));
            const entry taken{name, link};
            names.exact.emplace(name, taken);
            const auto [held, made] = names.folded.try_emplace(upper_case(name), taken);
            if (!made && name < held->second.name) {
                held->second = taken;
            }
        }
        ::closedir(opened);
    }

    const std::optional<std::string> &target_of(const std::string &link) {
        const auto [place, made] = targets_.try_emplace(link);
        if (made) {
            place->second = canonical(link);
        }
        return place->second;
    }

    std::string root_;
    std::unordered_map<std::string, listing> listings_;
    std::unordered_map<std::string, std::optional<std::string>> targets_;
};

} // namespace

std::string upper_case(std::string_view text) {
    std::string upper(text);
    for (char &c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return upper;
}

std::string match_in_directory(const std::string &directory, std::string_view name) {
    struct stat info {};
    if (::lstat(joined(directory, name).c_str(), &info) == 0) {
        return std::string(name);
    }
    // Of several names that differ only in case, the first in byte order, so that the
    // same DOS name always means the same file.
    return first_name_without_case(directory, name).name;
}

namespace {

std::string relative_path(const std::vector<std::string> &components, size_t count) {
    std::string relative;
    for (size_t i = 0; i < count; ++i) {
        relative += (i > 0 ? "/" : "") + components[i];
    }
    return relative.empty() ? std::string(".") : relative;
}

// Whether the name in the directory open on `directory` is a link, or cannot be looked at.
bool link_or_unknown(int directory, const std::string &name) {
    struct stat info {};
    return ::fstatat(directory, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
           S_ISLNK(info.st_mode);
}

// The directories (drive and path below its root) whose name index was built by a lookup:
// a name in them is asked of the index first, which knows it from memory, instead of the
// kernel, which would look for the name as it is spelt, in vain when its case differs. Only
// the order of the questions depends on it, never the answer.
class indexed_directories {
  public:
    bool holds(int drive, const std::string &relative) const {
        return held_.contains(key(drive, relative));
    }
    void add(int drive, const std::string &relative) {
        if (held_.size() >= most) {
            held_.clear();
        }
        held_.insert(key(drive, relative));
    }

  private:
    static constexpr size_t most = 256;
    static std::string key(int drive, const std::string &relative) {
        return static_cast<char>('A' + drive) + relative;
    }
    std::unordered_set<std::string> held_;
};

indexed_directories &indexed() {
    static indexed_directories instance;
    return instance;
}

// The path resolved by the kernel beneath the drive's root, links refused, with its names
// as they are spelt: its directory opened beneath the root, the last name in it as it is
// spelt, else without regard to case. In a directory whose index is held the index answers
// first. Nothing where only the walk can tell (a link on the way or as the last name, a
// directory spelt in another case, no openat2), which then decides.
std::optional<host_path> resolved_by_kernel(const parsed_path &parsed, const std::string &root,
                                            bool create_parents) {
    const std::vector<std::string> &components = parsed.components;
    if (components.empty()) {
        return std::nullopt;
    }
    const std::string parent = relative_path(components, components.size() - 1);
    directory_beneath opened = open_directory_beneath(parsed.drive, parent);
    if (!opened.descriptor) {
        return std::nullopt;
    }
    const int directory = opened.descriptor->fd;
    const std::string directory_path = parent == "." ? root : joined(root, parent);
    const std::string &last = components.back();
    if (!indexed().holds(parsed.drive, parent)) {
        struct stat info {};
        if (::fstatat(directory, last.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
            if (S_ISLNK(info.st_mode)) {
                return std::nullopt;
            }
            return host_path{0,    joined(directory_path, last), true,        false, parsed.drive,
                             true, std::move(opened.descriptor), info.st_mode};
        }
        if (errno != ENOENT) {
            return std::nullopt;
        }
    }
    const name_match match = first_name_in(opened, directory_path, last);
    if (match.indexed) {
        indexed().add(parsed.drive, parent);
    }
    if (!match.name.empty() && match.maybe_link && link_or_unknown(directory, match.name)) {
        return std::nullopt;
    }
    if (match.name.empty() && create_parents && !valid_new_name(last)) {
        return unresolved(DOS_PATH_NOT_FOUND);
    }
    return host_path{0,
                     joined(directory_path, match.name.empty() ? upper_case(last) : match.name),
                     !match.name.empty(),
                     false,
                     parsed.drive,
                     true,
                     std::move(opened.descriptor)};
}

} // namespace

host_path resolve(std::string_view dos_path, bool create_parents) {
    if (has_control_byte(dos_path)) {
        return unresolved(DOS_PATH_NOT_FOUND);
    }
    const parsed_path parsed = parse(dos_path);
    const std::string root = drive_root(parsed.drive);
    if (root.empty()) {
        return unresolved(DOS_INVALID_DRIVE);
    }
    if (std::optional<host_path> resolved = resolved_by_kernel(parsed, root, create_parents)) {
        return *resolved;
    }
    std::string path = root;
    bool exists = true;
    for (size_t i = 0; i < parsed.components.size(); ++i) {
        const std::string &component = parsed.components[i];
        const bool last = i + 1 == parsed.components.size();
        const std::string name = exists ? match_in_directory(path, component) : std::string();
        if (name.empty()) {
            if (!last && !create_parents) {
                return unresolved(DOS_PATH_NOT_FOUND);
            }
            if (create_parents && !valid_new_name(component)) {
                return unresolved(DOS_PATH_NOT_FOUND);
            }
            exists = false;
            path = joined(path, upper_case(component));
            continue;
        }
        path = joined(path, name);
        if (!last && !is_directory(path)) {
            return unresolved(DOS_PATH_NOT_FOUND);
        }
    }
    return confine_to_drive(parsed.drive, root, path, exists);
}

host_path resolve(const char *dos_path, bool create_parents) {
    return dos_path ? resolve(std::string_view(dos_path), create_parents)
                    : unresolved(DOS_PATH_NOT_FOUND);
}

std::optional<std::string> below(const std::string &root, const std::string &path) {
    if (root == "/") {
        return path.substr(1);
    }
    if (path.compare(0, root.size(), root) != 0) {
        return std::nullopt;
    }
    if (path.size() == root.size()) {
        return std::string();
    }
    if (path[root.size()] != '/') {
        return std::nullopt;
    }
    return path.substr(root.size() + 1);
}

bool lies_inside(const std::string &directory, const std::string &path) {
    if (directory.empty() || path.empty()) {
        return false;
    }
    const std::optional<std::string> relative = below(directory, path);
    return relative && !relative->empty();
}

std::string real_path(const std::string &path) {
    return canonical(path).value_or(std::string());
}

bool has_control_byte(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte >= 1 && byte < ' ') || byte == 0x7f;
    });
}

bool valid_new_name(std::string_view name) {
    return !has_control_byte(name) && name.find_first_of("*?\"[]:|<>+=;,") == name.npos;
}

std::string drive_root(int drive) {
    if (drive < 0 || drive >= drive_count) {
        return {};
    }
    return state().map.drives[static_cast<size_t>(drive)].root;
}

std::string current_host_directory() {
    const host_path current = resolve(".");
    return current.error == 0 && current.exists ? current.path : std::string();
}

std::string drive_map_text() {
    return map_text(state().map);
}

std::string dos_path_of(const std::string &host) {
    const std::optional<drive_place> place = innermost_drive(state().map, host);
    if (!place || place->relative.find('\\') != std::string::npos) {
        return {};
    }
    std::string path = std::string(1, static_cast<char>('A' + place->drive)) + ":\\";
    for (const char c : place->relative) {
        path += c == '/' ? '\\' : c;
    }
    return path;
}

char map_free_drive(const std::string &directory) {
    drive_map &map = state().map;
    for (int d = drive_count - 1; d >= 0; --d) {
        if (map.drives[static_cast<size_t>(d)].root.empty()) {
            map.drives[static_cast<size_t>(d)].root = directory;
            publish(map);
            return static_cast<char>('A' + d);
        }
    }
    return 0;
}

} // namespace platform::dos

namespace platform::testing {

bool map_drives(std::string_view map) {
    dos::drive_map fresh;
    if (!dos::parse_map(map, fresh).empty()) {
        return false;
    }
    const auto first = std::find_if(fresh.drives.begin(), fresh.drives.end(),
                                    [](const dos::drive &d) { return !d.root.empty(); });
    if (first == fresh.drives.end()) {
        return false;
    }
    fresh.current = fresh.drives[dos::drive_c].root.empty()
                        ? static_cast<int>(first - fresh.drives.begin())
                        : dos::drive_c;
    dos::state().map = fresh;
    dos::state().injected_space = {};
    dos::hold_drive_roots(dos::roots_of(fresh));
    dos::publish(fresh);
    return true;
}

bool set_current(std::string_view dos_directory) {
    const dos::host_path directory = dos::resolve(dos_directory);
    if (directory.error != 0 || !dos::is_directory(directory.path)) {
        return false;
    }
    const dos::parsed_path parsed = dos::parse(dos_directory);
    dos::drive_map &map = dos::state().map;
    map.current = parsed.drive;
    map.drives[static_cast<size_t>(parsed.drive)].current.clear();
    for (const std::string &component : parsed.components) {
        map.drives[static_cast<size_t>(parsed.drive)].current.push_back(dos::upper_case(component));
    }
    return true;
}

void set_free_space(char drive, uint32_t available_clusters, uint32_t sectors_per_cluster,
                    uint32_t bytes_per_sector) {
    const int index = std::toupper(static_cast<unsigned char>(drive)) - 'A';
    if (index >= 0 && index < dos::drive_count) {
        dos::state().injected_space[static_cast<size_t>(index)] =
            dos_disk_space{available_clusters, sectors_per_cluster, bytes_per_sector};
    }
}

void clear_free_space() {
    dos::state().injected_space = {};
}

} // namespace platform::testing

extern "C" {

int dos_current_drive(void) {
    return platform::dos::state().map.current + 1;
}

int dos_current_directory(char *buffer, int size) {
    if (!buffer) {
        return platform::dos::fail(DOS_INVALID_FUNCTION);
    }
    const auto &map = platform::dos::state().map;
    std::string text = std::string(1, static_cast<char>('A' + map.current)) + ":\\";
    const auto &components = map.drives[static_cast<size_t>(map.current)].current;
    for (size_t i = 0; i < components.size(); ++i) {
        text += (i > 0 ? "\\" : "") + components[i];
    }
    if (size <= 0 || text.size() >= static_cast<size_t>(size)) {
        if (size > 0) {
            buffer[0] = '\0';
        }
        return platform::dos::fail(DOS_PATH_NOT_FOUND);
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return 0;
}

int dos_leads_off_drive(const char *dos_path) {
    return dos_path && platform::dos::leads_off_drive(dos_path) ? 1 : 0;
}

long dos_first_leading_off_drive(const char *directory, const char *const *paths, size_t count) {
    using namespace platform::dos;
    if (!directory || !paths) {
        return -1;
    }
    const std::string root = drive_root(parse(directory).drive);
    if (root.empty()) {
        return -1;
    }
    shared_walk walk(root);
    for (size_t i = 0; i < count; ++i) {
        if (paths[i] && walk.leads_off(parse(std::string(directory) + "\\" + paths[i]))) {
            return static_cast<long>(i);
        }
    }
    return -1;
}

int dos_free_space(int drive, struct dos_disk_space *space) {
    using namespace platform::dos;
    if (!space) {
        return fail(DOS_INVALID_FUNCTION);
    }
    if (const int fault = injected_fault(dos_call::free_space)) {
        return fail_host(dos_call::free_space, fault);
    }
    const int index = drive == 0 ? state().map.current : drive - 1;
    const std::string root = drive_root(index);
    if (index < 0 || index >= drive_count || root.empty()) {
        return fail(DOS_INVALID_DRIVE);
    }
    if (const auto &injected = state().injected_space[static_cast<size_t>(index)]) {
        *space = *injected;
        return 0;
    }
    struct statvfs figures {};
    if (::statvfs(root.c_str(), &figures) != 0) {
        return fail_host(dos_call::free_space, errno);
    }
    const uint64_t block = figures.f_frsize ? figures.f_frsize : figures.f_bsize;
    *space = dos_figures(uint64_t{figures.f_bavail} * block, block);
    return 0;
}

} // extern "C"
