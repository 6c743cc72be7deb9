// The names of host directories folded to one case, so that a DOS name whose host name
// differs in case is found without reading the whole directory each time.
//
// A directory is read once, when a name is first looked up in it; from then on the kernel's
// change notifications keep its index up to date, whoever changes the directory: this
// program's own creates and deletes as much as another program's (unzip unpacking into it, a
// user deleting by hand). An index whose notifications were lost (the kernel's queue ran
// over) is read afresh. Nothing outside platform/ includes this.
#ifndef PLATFORM_DOS_DOS_NAME_INDEX_H
#define PLATFORM_DOS_DOS_NAME_INDEX_H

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
// is none or the directory cannot be read. `opened`, when not -1, is a descriptor of the
// same directory (O_PATH will do), which tells the index its directory without a look-up
// of the path.
name_match first_name_without_case(const std::string &directory, std::string_view name,
                                   int opened = -1);

} // namespace platform::dos

#endif
