#pragma once
// SDL keeps some of what its video subsystem and renderer allocate until the process ends: tests that
// open windows leave those allocations out of the leak check while they make them.
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
struct IgnoreSdlAllocations {
  IgnoreSdlAllocations() { __lsan_disable(); }
  ~IgnoreSdlAllocations() { __lsan_enable(); }
};
#else
struct IgnoreSdlAllocations {};
#endif
