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
using name_set = std::unordered_multiset<std::string, folded_hash, folded_equal>;

// Of the names in `names` that equal `name` without regard to case, the first in byte order.
std::string first_in_byte_order(const name_set &names, std::string_view name) {
    const auto [first, last] = names.equal_range(name);
    const auto found = std::min_element(first, last);
    return found == last ? std::string() : *found;
}

bool holds_exactly(const name_set &names, std::string_view name) {
    const auto [first, last] = names.equal_range(name);
    return std::any_of(first, last, [&](const std::string &held) { return held == name; });
}

// Calls `take` with every name in the directory open on `listing` but "." and "..", then
// closes it.
template <typename take_fn> void read_names(DIR *listing, take_fn take) {
    while (const dirent *entry = ::readdir(listing)) {
        const std::string_view name(entry->d_name);
        if (name != "." && name != "..") {
            take(name);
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
    std::string first_match(const std::string &directory, std::string_view name) {
        if (!notifications()) {
            return first_match_by_reading(directory, name);
        }
        take_changes();
        directory_index *index = index_of(directory);
        if (!index) {
            return first_match_by_reading(directory, name);
        }
        index->last_used = ++uses_;
        return first_in_byte_order(index->names, name);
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
    static std::string first_match_by_reading(const std::string &directory, std::string_view name) {
        DIR *listing = ::opendir(directory.c_str());
        if (!listing) {
            return {};
        }
        std::optional<std::string> found;
        read_names(listing, [&](std::string_view candidate) {
            if (same_without_case(candidate, name) && (!found || candidate < *found)) {
                found = candidate;
            }
        });
        return found.value_or(std::string());
    }

    bool notifications() {
        if (queue_ < 0 && !unavailable_) {
            queue_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
            unavailable_ = queue_ < 0;
        }
        return queue_ >= 0;
    }

    // Applies every change the kernel has queued since the last lookup.
    void take_changes() {
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            const ssize_t got = ::read(queue_, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) {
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
        if ((event.mask & (IN_CREATE | IN_MOVED_TO)) && !holds_exactly(names, name)) {
            names.emplace(name);
            ++names_held_;
        } else if (event.mask & (IN_DELETE | IN_MOVED_FROM)) {
            const auto [first, last] = names.equal_range(name);
            const auto held =
                std::find_if(first, last, [&](const std::string &h) { return h == name; });
            if (held != last) {
                names.erase(held);
                --names_held_;
            }
        }
    }

    // The index of the host directory, built when there is none yet; null when the directory
    // cannot be read or watched.
    directory_index *index_of(const std::string &directory) {
        struct stat info {};
        if (::stat(directory.c_str(), &info) != 0) {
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
        read_names(listing, [&](std::string_view name) { index.names.emplace(name); });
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

std::string first_name_without_case(const std::string &directory, std::string_view name) {
    return indexes().first_match(directory, name);
}

} // namespace platform::dos

extern "C" void dos_release_caches(void) {
    platform::dos::indexes().release();
}
