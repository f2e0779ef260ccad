// Reads of a file mapped into memory, guarded against the file being cut
// short under the mapping: the SIGBUS that a read past its new end raises
// ends the guarded call instead of the process.
#ifndef BASE_MAPPING_GUARD_H_
#define BASE_MAPPING_GUARD_H_

#include <cstddef>

// Catches SIGBUS for call_guarding_mapping; installs the handler once a
// process. Returns whether it is installed.
bool catch_mapping_faults();

// Calls fn(context) with the `size` bytes mapped at `map` guarded: a fault
// on them ends the call at once and returns false. A fault elsewhere takes
// the default action. What fn had left half done is abandoned, so every
// object whose destructor must run lives outside it. Returns true when fn
// returned. Guards nest: the outer one is in force again on return.
// Each thread guards its own calls.
bool call_guarding_mapping(const void* map, std::size_t size, void (*fn)(void*),
                           void* context);

#endif  // BASE_MAPPING_GUARD_H_
