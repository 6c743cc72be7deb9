/*
 * Creates, fills and removes temporary host directories, and maps them as DOS drives around each
 * test. A directory's root is fixed at construction, and the file helpers build their paths from
 * it by simple joining. The fixture maps C: after the base set-up, and on the way out clears
 * injected faults and puts the earlier drive map back.
 */
#include "tests/support/scratch_drive.h"

#include "platform/dos/dos_testing.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <ftw.h>
#include <sstream>
#include <unistd.h>

namespace {

std::string temporary_root() {
    const char *base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/textwin-drive-XXXXXX";
    // mkdtemp replaces the six X characters in place, so `pattern` is the real path from here on.
    if (!::mkdtemp(pattern.data())) {
        ADD_FAILURE() << "cannot make a scratch directory from " << pattern;
        return pattern;
    }
    // The host path as the drive map holds it, even where the temporary directory is
    // reached through a symbolic link.
    char canonical[PATH_MAX];
    return ::realpath(pattern.c_str(), canonical) ? std::string(canonical) : pattern;
}

// Directories a test made read-only must become writable again before they can be emptied.
int make_writable(const char *path, const struct stat *info, int type, FTW *) {
    if (type == FTW_D || type == FTW_DNR) {
        ::chmod(path, (info->st_mode & 07777) | S_IRWXU);
    }
    return 0;
}

// Returning 0 keeps nftw walking, so one entry that cannot be removed does not stop the rest.
int remove_entry(const char *path, const struct stat *, int, FTW *) {
    ::remove(path);
    return 0;
}

} // namespace

scratch_directory::scratch_directory() : root(temporary_root()) {}

// Two walks: the first restores access to directories, the second visits children before their
// parent, since a directory can be removed only when empty. FTW_PHYS keeps both from following
// symbolic links out of the tree.
scratch_directory::~scratch_directory() {
    ::nftw(root.c_str(), make_writable, 16, FTW_PHYS);
    ::nftw(root.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

std::string scratch_directory::host(std::string_view relative) const {
    return root + "/" + std::string(relative);
}

void scratch_directory::write(std::string_view relative, std::string_view contents) const {
    const std::string path = host(relative);
    // The search starts past the root's own slash. For "SUB/FILE.TXT" it makes SUB and stops;
    // mkdir failing because SUB exists is harmless.
    for (size_t slash = path.find('/', root.size() + 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        ::mkdir(path.substr(0, slash).c_str(), 0755);
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    if (!file) {
        ADD_FAILURE() << "cannot write " << path;
    }
}

std::string scratch_directory::read(std::string_view relative) const {
    std::ifstream file(host(relative), std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

void scratch_directory::make_directory(std::string_view relative) const {
    const std::string path = host(relative);
    // Unlike in write, the last component is a directory too: "spool/tmp" makes spool, then
    // spool/tmp, where slash is npos and substr yields the whole path.
    for (size_t slash = path.find('/', root.size() + 1);; slash = path.find('/', slash + 1)) {
        ::mkdir(path.substr(0, slash).c_str(), 0755);
        if (slash == std::string::npos) {
            break;
        }
    }
}

bool scratch_directory::exists(std::string_view relative) const {
    struct stat info {};
    return ::lstat(host(relative).c_str(), &info) == 0;
}

void scratch_directory::make_read_only(std::string_view relative) const {
    const std::string path = host(relative);
    struct stat info {};
    // Masking with 07777 drops the file type bits, then the write bits go: 0644 becomes 0444.
    if (::stat(path.c_str(), &info) != 0 ||
        ::chmod(path.c_str(), info.st_mode & 07777 & ~(S_IWUSR | S_IWGRP | S_IWOTH)) != 0) {
        ADD_FAILURE() << "cannot make " << path << " read-only";
    }
}

void scratch_drive_test::SetUp() {
    headless_test::SetUp();
    const char *map = std::getenv("TEXTWIN_DRIVES");
    previous_map = map ? map : "";
    ASSERT_TRUE(platform::testing::map_drives("C=" + drive_c.path()));
    platform::testing::clear_faults();
}

void scratch_drive_test::TearDown() {
    platform::testing::clear_faults();
    platform::testing::map_drives(previous_map);
}

void scratch_drive_test::map_drive_d() {
    drive_d.emplace();
    // The map is given as a whole, so C: is named again beside D:.
    ASSERT_TRUE(platform::testing::map_drives("C=" + drive_c.path() + ";D=" + drive_d->path()));
}
