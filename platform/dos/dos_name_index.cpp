// Case-folded indexes of host directories, kept up to date by inotify, and the directories
// of the last lookups held open.
//
// An index is keyed by the directory's device and inode, so that a directory renamed, or
// replaced by another of the same name, never answers for the wrong one. It is built by
// watching the directory first and reading it second, both through one open descriptor: a
// change between the two arrives as a notification and is applied on top, and since every
// notification only adds or removes one name, applying it to a listing that already shows
// it changes nothing. Notifications are taken before every lookup; the kernel queues them
// before the call that made the change returns, so a lookup always sees every change made
// before it, by any process.
//
// A directory is held by the same notifications. Before it is opened, each directory on
// its way from the drive's root is watched, top down, each opened beneath the root after
// the ones above it were watched. Its path can lead elsewhere only when one of them loses,
// gains or swaps the name that leads on (a rename, a removal, a link or directory put in
// its place), or when a watch goes; each of those arrives as a notification and lets the
// held directory go before the next lookup could use it. (A mount put over a directory on
// the way is not seen: the directory held then still lies on the drive, below the mount.)
//
// Where the kernel offers no notifications (no inotify, or the watches used up), a lookup
// reads the directory as it stands, which finds the same name more slowly, and no directory
// is held.
#include "platform/dos/dos_name_index.h"

#include "platform/dos/dos_held_files.h"

#include <sys/inotify.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <pthread.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace platform::dos {

namespace {

// What the indexes may hold at most; beyond it the directory used longest ago gives way.
constexpr size_t most_directories = 64;
constexpr size_t most_names = 1000000;

constexpr uint32_t watched_changes =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR;

unsigned char folded(char c) {
    return static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(c)));
}

bool same_without_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return folded(x) == folded(y);
           });
}

// Hashing and equality of names without regard to case, so that all spellings of a name
// meet in one bucket; lookups take a string_view without copying it.
struct folded_hash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const {
        uint64_t hash = 14695981039346656037u; // FNV-1a
        for (const char c : name) {
            hash = (hash ^ folded(c)) * 1099511628211u;
        }
        return static_cast<size_t>(hash);
    }
};
struct folded_equal {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const {
        return same_without_case(a, b);
    }
};
// Each name with whether it may be a link: the listing's type tells for most, a name that
// a notification brought is not known (the notification tells no type).
using name_set = std::unordered_multimap<std::string, bool, folded_hash, folded_equal>;
using held_name = name_set::value_type;

// Of the names in `names` that equal `name` without regard to case, the name as it is spelt
// when held, else the first in byte order.
name_match best_match(const name_set &names, std::string_view name) {
    const auto [first, last] = names.equal_range(name);
    const auto exact =
        std::find_if(first, last, [&](const held_name &held) { return held.first == name; });
    const auto found =
        exact != last ? exact : std::min_element(first, last, [](const auto &a, const auto &b) {
            return a.first < b.first;
        });
    return found == last ? name_match{{}, false, true}
                         : name_match{found->first, found->second, true};
}

name_set::iterator held_exactly(name_set &names, std::string_view name) {
    const auto [first, last] = names.equal_range(name);
    const auto found =
        std::find_if(first, last, [&](const held_name &held) { return held.first == name; });
    return found == last ? names.end() : found;
}

bool maybe_link(unsigned char type) {
    return type == DT_LNK || type == DT_UNKNOWN;
}

// Calls `take` with every name in the directory open on `listing` but "." and "..", and
// whether it may be a link, then closes it.
template <typename take_fn> void read_names(DIR *listing, take_fn take) {
    while (const dirent *entry = ::readdir(listing)) {
        const std::string_view name(entry->d_name);
        if (name != "." && name != "..") {
            take(name, maybe_link(entry->d_type));
        }
    }
    ::closedir(listing);
}

struct directory_id_hash {
    size_t operator()(const directory_id &id) const {
        return std::hash<uint64_t>{}(static_cast<uint64_t>(id.inode) * 31 +
                                     static_cast<uint64_t>(id.device));
    }
};

struct directory_index {
    int watch = -1;
    name_set names;
    uint64_t last_used = 0;
};

// A directory on the way from a drive's root to a held one, by its watch, and the name in
// it that leads on.
struct way_step {
    int watch;
    std::string name;
};

struct held_directory {
    int drive;
    std::string relative;
    std::shared_ptr<const held_descriptor> descriptor;
    directory_id id;
    std::vector<way_step> way;
    uint64_t last_used;
};

std::optional<directory_id> id_of(int descriptor) {
    struct stat info {};
    if (::fstat(descriptor, &info) != 0) {
        return std::nullopt;
    }
    return directory_id{info.st_dev, info.st_ino};
}

class name_indexes {
  public:
    name_match first_match(const std::string &directory, std::string_view name) {
        if (!notifications()) {
            return first_match_by_reading(directory, name);
        }
        take_changes();
        struct stat info {};
        if (::stat(directory.c_str(), &info) != 0) {
            return {};
        }
        return match_in(directory_id{info.st_dev, info.st_ino}, directory, name,
                        [&] { return ::open(directory.c_str(), read_flags); });
    }

    directory_beneath open_beneath_root(int drive, const std::string &relative) {
        if (relative == ".") {
            return {root_descriptor_of(drive), std::nullopt, false};
        }
        if (!notifications()) {
            const int opened = open_by_kernel(drive, relative, O_PATH | O_DIRECTORY);
            return {opened < 0 ? nullptr : std::make_shared<const held_descriptor>(opened),
                    std::nullopt, false};
        }
        take_changes();
        directory_beneath opened = directory_held(drive, relative);
        opened.changes_taken = true;
        return opened;
    }

    name_match first_match_in(const directory_beneath &opened, const std::string &directory,
                              std::string_view name) {
        if (!notifications()) {
            return first_match_by_reading(directory, name);
        }
        if (!opened.changes_taken) {
            take_changes();
        }
        const int held = opened.descriptor->fd;
        const std::optional<directory_id> id = opened.id ? opened.id : id_of(held);
        if (!id) {
            return first_match_by_reading(directory, name);
        }
        return match_in(*id, directory, name, [&] { return ::openat(held, ".", read_flags); });
    }

    void forget_held() {
        while (!held_.empty()) {
            let_go(held_.size() - 1);
        }
    }

    // Lets the queue, every index and every held directory go; the next lookup starts
    // afresh. A child made by fork does so too: it shares the parent's notification queue,
    // and whatever it read there the parent would never see.
    void release() {
        if (queue_ >= 0) {
            ::close(queue_);
        }
        queue_ = -1;
        unavailable_ = false;
        indexes_.clear();
        by_watch_.clear();
        held_.clear();
        names_held_ = 0;
    }

  private:
    static constexpr int read_flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    static constexpr size_t most_held = 16;

    static name_match first_match_by_reading(const std::string &directory, std::string_view name) {
        DIR *listing = ::opendir(directory.c_str());
        if (!listing) {
            return {};
        }
        name_set names;
        read_names(listing, [&](std::string_view candidate, bool link) {
            if (same_without_case(candidate, name)) {
                names.emplace(candidate, link);
            }
        });
        name_match found = best_match(names, name);
        found.indexed = false;
        return found;
    }

    // The name in the directory `id` by its index, built when there is none yet from the
    // readable descriptor of the directory that `open_listing` gives (or -1).
    template <typename open_fn>
    name_match match_in(directory_id id, const std::string &directory, std::string_view name,
                        open_fn open_listing) {
        const auto indexed = indexes_.find(id);
        directory_index *index = indexed != indexes_.end() ? &indexed->second : nullptr;
        if (!index) {
            const int listing = open_listing();
            index = listing >= 0 ? build(listing) : nullptr;
        }
        if (!index) {
            return first_match_by_reading(directory, name);
        }
        index->last_used = ++uses_;
        return best_match(index->names, name);
    }

    bool notifications() {
        if (queue_ < 0 && !unavailable_) {
            queue_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
            unavailable_ = queue_ < 0;
        }
        return queue_ >= 0;
    }

    // Applies every change the kernel has queued since the last lookup. A read that leaves
    // room for one more change of the longest name emptied the queue: no second read is
    // needed to learn that.
    void take_changes() {
        alignas(inotify_event) char buffer[64 * 1024];
        constexpr ssize_t room_for_one = sizeof(inotify_event) + NAME_MAX + 1;
        for (ssize_t got = sizeof buffer;
             got > static_cast<ssize_t>(sizeof buffer) - room_for_one;) {
            got = ::read(queue_, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) {
                got = sizeof buffer;
                continue;
            }
            if (got <= 0) {
                return;
            }
            for (ssize_t at = 0; at < got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                take_change(*event);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

    void take_change(const inotify_event &event) {
        if (event.mask & IN_Q_OVERFLOW) {
            // Changes were lost: every directory is read afresh when next used, and opened
            // afresh.
            forget_held();
            forget_all();
            return;
        }
        let_go_of_ways_changed_by(event);
        const auto watched = by_watch_.find(event.wd);
        if (watched == by_watch_.end()) {
            return;
        }
        const auto indexed = indexes_.find(watched->second);
        if (event.mask & IN_IGNORED) { // the directory is gone, or its file system
            names_held_ -= indexed->second.names.size();
            indexes_.erase(indexed);
            by_watch_.erase(watched);
            return;
        }
        const std::string_view name(event.name);
        name_set &names = indexed->second.names;
        const auto held = held_exactly(names, name);
        if (event.mask & (IN_CREATE | IN_MOVED_TO)) {
            // A name moved onto one held may now be anything, a link too.
            if (held == names.end()) {
                names.emplace(name, true);
                ++names_held_;
            } else {
                held->second = true;
            }
        } else if ((event.mask & (IN_DELETE | IN_MOVED_FROM)) && held != names.end()) {
            names.erase(held);
            --names_held_;
        }
    }

    // Lets go of each held directory whose way the change touches: the name that leads on
    // changed, or the watch on the way is gone.
    void let_go_of_ways_changed_by(const inotify_event &event) {
        const bool gone = (event.mask & IN_IGNORED) != 0;
        const std::string_view name = event.len > 0 ? std::string_view(event.name) : "";
        for (size_t i = held_.size(); i-- > 0;) {
            const std::vector<way_step> &way = held_[i].way;
            if (std::any_of(way.begin(), way.end(), [&](const way_step &step) {
                    return step.watch == event.wd && (gone || step.name == name);
                })) {
                let_go(i);
            }
        }
    }

    // The directory `relative` beneath the drive's root: the one held, else opened now,
    // and held when its way could be watched.
    directory_beneath directory_held(int drive, const std::string &relative) {
        const auto held = std::find_if(held_.begin(), held_.end(), [&](const held_directory &h) {
            return h.drive == drive && h.relative == relative;
        });
        if (held != held_.end()) {
            held->last_used = ++uses_;
            return {held->descriptor, held->id};
        }
        std::vector<way_step> way;
        const bool watched = watch_the_way(drive, relative, way);
        const int opened = open_by_kernel(drive, relative, O_PATH | O_DIRECTORY);
        const std::optional<directory_id> id =
            opened >= 0 ? id_of(opened) : std::optional<directory_id>();
        if (!id || !watched) {
            const int error = errno;
            release_watches(way);
            errno = error;
        }
        if (!id) {
            if (opened >= 0) {
                ::close(opened);
            }
            return {};
        }
        auto descriptor = std::make_shared<const held_descriptor>(opened);
        if (watched) {
            if (held_.size() >= most_held) {
                let_go(static_cast<size_t>(
                    std::min_element(held_.begin(), held_.end(),
                                     [](const held_directory &a, const held_directory &b) {
                                         return a.last_used < b.last_used;
                                     }) -
                    held_.begin()));
            }
            held_.push_back({drive, relative, descriptor, *id, std::move(way), ++uses_});
        }
        return {std::move(descriptor), id};
    }

    // Watches each directory on the way from the drive's root to `relative` ("A/B": the
    // root for "A", then A for "B"): the root by the descriptor the opens start at, each
    // directory below it opened beneath it once the ones above it are watched; false when
    // one cannot be opened or watched.
    bool watch_the_way(int drive, const std::string &relative, std::vector<way_step> &way) {
        const std::shared_ptr<const held_descriptor> root = root_descriptor_of(drive);
        if (!root) {
            return false;
        }
        for (size_t start = 0;;) {
            const size_t slash = relative.find('/', start);
            const int opened = start == 0 ? root->fd
                                          : open_by_kernel(drive, relative.substr(0, start - 1),
                                                           O_PATH | O_DIRECTORY);
            const int watch = opened >= 0 ? watch_opened(opened) : -1;
            if (opened >= 0 && start > 0) {
                ::close(opened);
            }
            if (watch < 0) {
                return false;
            }
            way.push_back({watch, relative.substr(start, slash - start)});
            if (slash == std::string::npos) {
                return true;
            }
            start = slash + 1;
        }
    }

    // Watches the directory open on `descriptor` (through its /proc name, which reaches
    // exactly it); every watch of this queue asks for the same changes, so that a directory
    // both indexed and on a way is watched for both.
    int watch_opened(int descriptor) {
        const std::string opened = "/proc/self/fd/" + std::to_string(descriptor);
        return ::inotify_add_watch(queue_, opened.c_str(), watched_changes);
    }

    bool watch_in_use(int watch) const {
        return by_watch_.contains(watch) ||
               std::any_of(held_.begin(), held_.end(), [&](const held_directory &held) {
                   return std::any_of(held.way.begin(), held.way.end(),
                                      [&](const way_step &step) { return step.watch == watch; });
               });
    }

    void release_watch(int watch) {
        if (!watch_in_use(watch)) {
            ::inotify_rm_watch(queue_, watch);
        }
    }

    void release_watches(const std::vector<way_step> &way) {
        for (const way_step &step : way) {
            release_watch(step.watch);
        }
    }

    void let_go(size_t held) {
        const std::vector<way_step> way = std::move(held_[held].way);
        held_.erase(held_.begin() + static_cast<std::ptrdiff_t>(held));
        release_watches(way);
    }

    // Builds the index of the directory open on `descriptor` (readable), which it closes.
    directory_index *build(int descriptor) {
        struct stat info {};
        // Watched and read through the one descriptor, so that both are the same directory.
        const int watch = ::fstat(descriptor, &info) == 0 ? watch_opened(descriptor) : -1;
        DIR *listing = watch >= 0 ? ::fdopendir(descriptor) : nullptr;
        if (!listing) {
            ::close(descriptor);
            return nullptr;
        }
        const directory_id id{info.st_dev, info.st_ino};
        if (const auto known = by_watch_.find(watch); known != by_watch_.end()) {
            ::closedir(listing); // the directory was replaced under its name meanwhile
            return &indexes_[known->second];
        }
        make_room();
        directory_index &index = indexes_[id];
        index.watch = watch;
        by_watch_[watch] = id;
        read_names(listing,
                   [&](std::string_view name, bool link) { index.names.emplace(name, link); });
        names_held_ += index.names.size();
        return &index;
    }

    void make_room() {
        while (!indexes_.empty() &&
               (indexes_.size() >= most_directories || names_held_ >= most_names)) {
            const auto oldest = std::min_element(indexes_.begin(), indexes_.end(),
                                                 [](const auto &a, const auto &b) {
                                                     return a.second.last_used < b.second.last_used;
                                                 });
            forget(oldest);
        }
    }

    void
    forget(std::unordered_map<directory_id, directory_index, directory_id_hash>::iterator indexed) {
        const int watch = indexed->second.watch;
        by_watch_.erase(watch);
        names_held_ -= indexed->second.names.size();
        indexes_.erase(indexed);
        release_watch(watch);
    }

    void forget_all() {
        while (!indexes_.empty()) {
            forget(indexes_.begin());
        }
    }

    int queue_ = -1;
    bool unavailable_ = false;
    std::unordered_map<directory_id, directory_index, directory_id_hash> indexes_;
    std::unordered_map<int, directory_id> by_watch_;
    std::vector<held_directory> held_;
    size_t names_held_ = 0;
    uint64_t uses_ = 0;
};

name_indexes &indexes() {
    static name_indexes instance;
    static const bool fork_handled = [] {
        ::pthread_atfork(nullptr, nullptr, [] { indexes().release(); });
        return true;
    }();
    (void)fork_handled;
    return instance;
}

} // namespace

name_match first_name_without_case(const std::string &directory, std::string_view name) {
    return indexes().first_match(directory, name);
}

directory_beneath open_directory_beneath(int drive, const std::string &relative) {
    return indexes().open_beneath_root(drive, relative);
}

name_match first_name_in(const directory_beneath &opened, const std::string &directory,
                         std::string_view name) {
    return indexes().first_match_in(opened, directory, name);
}

void forget_held_directories() {
    indexes().forget_held();
}

} // namespace platform::dos

extern "C" void dos_release_caches(void) {
    platform::dos::indexes().release();
}
