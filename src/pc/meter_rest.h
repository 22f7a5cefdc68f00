#pragma once
// Whether a level meter that has fallen to rest may stop measuring: the
// card's recording input (the CD audio it carries) stays silent from `us`
// on until the drive plays again, which only a request of the program's
// makes it do. A real card cannot tell; this machine knows its drive's
// plays, so a meter at rest spares the waits for measurements that could
// only read silence. Without a CD input: silent.
#include <cstdint>

bool meter_input_rests_from(uint64_t us);
