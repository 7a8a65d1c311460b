/* The smallest host: one object stepped for a second of frames. Plain C, so the public header must
   stay C and the library usable from a C program. */
#include "norvik_engine.h"
#include <stdio.h>

int main(void) {
    d_fobject_data id = {42};
    NativeCollectionItem list[2] = {{1, 0, NULL}, {0, 0, &id}}; /* header (count 1), then the id item */
    RunTimer1();                           /* worker pool (once per process) and a fresh application */
    SortData(NORVIK_CMD_ADD_OBJECT, list); /* one object; add component items for a real body */
    RunTimer2();                           /* start: the first physics job runs now */
    for (int frame = 0; frame < 60; ++frame) {
        ConvertValue(0.0165f);
        ConvertValue2(0.0165f);
    }
    if (NorvikGetLastError()[0])
        printf("engine: %s\n", NorvikGetLastError());
    StopTimer();
    return NorvikGetLastError()[0] ? 1 : 0;
}
