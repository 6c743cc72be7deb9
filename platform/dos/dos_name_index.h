// The names of host directories folded to one case, so that a DOS name whose host name
// differs in case is found without reading the whole directory each time, and the
// directories of the last lookups held open beneath their drive's root.
//
// A directory is read once, when a name is first looked up in it; from then on the kernel's
// change notifications keep its index up to date, whoever changes the directory: this
// program's own creates and deletes as much as another program's (unzip unpacking into it, a
// user deleting by hand). An index whose notifications were lost (the kernel's queue ran
// over) is read afresh. Nothing outside platform/ includes this.
#ifndef PLATFORM_DOS_DOS_NAME_INDEX_H
#define PLATFORM_DOS_DOS_NAME_INDEX_H

#include "platform/dos/dos_host.h"

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform::dos {

// A name found in a directory, and whether it may be a link (its type is not known, or it
// is one), which the caller then has to look at.
struct name_match {
    std::string name; // empty when there is none
    bool maybe_link = true;
    bool indexed = false; // answered by an index, which is now held for the directory
};

// Of the names in the host `directory` that equal `name` without regard to case, the name
// as it is spelt when the directory holds it, else the first in byte order; empty when there
// is none or the directory cannot be read.
name_match first_name_without_case(const std::string &directory, std::string_view name);

struct directory_id {
    dev_t device;
    ino_t inode;
    bool operator==(const directory_id &) const = default;
};

// A directory opened beneath its drive's root (O_PATH).
struct directory_beneath {
    std::shared_ptr<const held_descriptor> descriptor; // null (errno set) when it did not open
    std::optional<directory_id> id;                    // when known
    bool changes_taken = false; // the indexes took the kernel's notifications on the way
};

// Opens `relative` (below the drive's root, "." for the root, which is the root's own
// descriptor) as `open_by_kernel` opens a directory. The descriptor is held for the next
// calls in the same directory for as long as the kernel's notifications tell that no
// directory on the way from the root to it lost, gained or swapped the name that leads on:
// a path that leads elsewhere now, however it was changed, never reaches the directory held.
directory_beneath open_directory_beneath(int drive, const std::string &relative);

// As `first_name_without_case`, in a directory `open_directory_beneath` just gave, whose
// host path is `directory`.
name_match first_name_in(const directory_beneath &opened, const std::string &directory,
                         std::string_view name);

// Lets go of the directories held, as when the drives' roots are opened afresh.
void forget_held_directories();

} // namespace platform::dos

#endif
