/*
 * sys/movedata.h - copies between conventional memory (linear addresses
 * below 1 MB) and the program's memory, and between any two
 * selector:offset places (_my_ds() names the program's own memory, its
 * offsets being the program's pointers).
 */
#ifndef QUORVAN_DOS_SYS_MOVEDATA_H
#define QUORVAN_DOS_SYS_MOVEDATA_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

void dosmemget(unsigned long offset, size_t length, void *buffer);
void dosmemput(const void *buffer, size_t length, unsigned long offset);
void movedata(unsigned source_selector, unsigned source_offset, unsigned destination_selector,
              unsigned destination_offset, size_t length);

#ifdef __cplusplus
}
#endif

#endif /* QUORVAN_DOS_SYS_MOVEDATA_H */
