/*
 * Sets glibc's size limit for fast-bin blocks to 0, which disables those bins.
 */
#include "os/ProcessMemory.h"

#include <malloc.h>

void setUpProcessMemory() { ::mallopt(M_MXFAST, 0); }
