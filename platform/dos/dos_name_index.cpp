// Case-folded indexes of host directories, kept up to date by inotify.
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
// Where the kernel offers no notifications (no inotify, or the watches used up), a lookup
// reads the directory as it stands, which finds the same name more slowly.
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

struct directory_id {
    dev_t device;
    ino_t inode;
    bool operator==(const directory_id &) const = default;
};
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

class name_indexes {
  public:
    name_match first_match(const std::string &directory, std::string_view name, int opened) {
        if (!notifications()) {
            return first_match_by_reading(directory, name);
        }
        take_changes();
        directory_index *index = index_of(directory, opened);
        if (!index) {
            return first_match_by_reading(directory, name);
        }
        index->last_used = ++uses_;
        return best_match(index->names, name);
    }

    // Lets the queue and every index go; the next lookup starts afresh. A child made by fork
    // does so too: it shares the parent's notification queue, and whatever it read there
    // the parent would never see.
    void release() {
        if (queue_ >= 0) {
            ::close(queue_);
        }
        queue_ = -1;
        unavailable_ = false;
        indexes_.clear();
        by_watch_.clear();
        names_held_ = 0;
    }

  private:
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
            forget_all(); // changes were lost: every directory is read afresh when next used
            return;
        }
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

    // The index of the host directory, built when there is none yet; null when the directory
    // cannot be read or watched.
    directory_index *index_of(const std::string &directory, int opened) {
        struct stat info {};
        if ((opened >= 0 ? ::fstat(opened, &info) : ::stat(directory.c_str(), &info)) != 0) {
            return nullptr;
        }
        const auto indexed = indexes_.find(directory_id{info.st_dev, info.st_ino});
        return indexed != indexes_.end() ? &indexed->second : build(directory);
    }

    directory_index *build(const std::string &directory) {
        const int descriptor = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct stat info {};
        if (descriptor < 0) {
            return nullptr;
        }
        // Watched and read through the one descriptor, so that both are the same directory.
        const std::string opened = "/proc/self/fd/" + std::to_string(descriptor);
        const int watch = ::fstat(descriptor, &info) == 0
                              ? ::inotify_add_watch(queue_, opened.c_str(), watched_changes)
                              : -1;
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
        ::inotify_rm_watch(queue_, indexed->second.watch);
        by_watch_.erase(indexed->second.watch);
        names_held_ -= indexed->second.names.size();
        indexes_.erase(indexed);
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

name_match first_name_without_case(const std::string &directory, std::string_view name,
                                   int opened) {
    return indexes().first_match(directory, name, opened);
}

} // namespace platform::dos

extern "C" void dos_release_caches(void) {
    platform::dos::indexes().release();
}
