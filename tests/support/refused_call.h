// A system call refused, as a container's system-call filter refuses it, for this process
// and everything it starts from now on.
#ifndef TESTS_SUPPORT_REFUSED_CALL_H
#define TESTS_SUPPORT_REFUSED_CALL_H

// Makes call `number` fail with `error`; false when the filter cannot be installed.
bool refuse_call(long number, int error);

#endif
