#ifndef VELA_TESTS_MODEL_LIVEALLOCATIONS_H
#define VELA_TESTS_MODEL_LIVEALLOCATIONS_H

// The number of blocks obtained with operator new and not yet deleted, in
// the whole process. The test binary replaces the global operator new and
// delete to keep it. A block of code that creates and destroys a rule leaves
// the count where it found it unless it leaks (or frees too much).
long liveAllocations();

#endif
