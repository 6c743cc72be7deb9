/*
 * Binds screen, shell and file calls to run_services; entries are positional, so their order must
 * match the table's fields.
 */
#include "installer/run_services.h"

#include "platform/dos/dos.h"
#include "utilities/file_utilities.h"
#include "windows/screen_snapshots.h"

extern "C" {

run_services_table run_services = {save_screen,       restore_screen, dos_run_command,
                                   dos_delete_inside, find_file,      dos_command_lines};

} // extern "C"
