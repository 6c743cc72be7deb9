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

// Of the names in the host `directory` that equal `name` without regard to case, the first
// in byte order; empty when there is none or the directory cannot be read.
std::string first_name_without_case(const std::string &directory, std::string_view name);

} // namespace platform::dos

#endif
