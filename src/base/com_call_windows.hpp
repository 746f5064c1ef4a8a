#pragma once
// Calling a method of a COM interface by its position in the method table, so
// that the few shell interfaces used need no declarations of their own.
#include <windows.h>

#include <cstdlib>

namespace kalmeo {

// Calls method number slot of the object; the object is the first argument.
// Slots from limit on do not exist in the interfaces used here: a program fault.
template <unsigned limit = 32, class... Args>
HRESULT comCall(void* object, unsigned slot, Args... args) {
    if (slot >= limit) std::abort();
    using method = HRESULT(STDMETHODCALLTYPE*)(void*, Args...);
    void** table = *static_cast<void***>(object);
    return reinterpret_cast<method>(table[slot])(object, args...);
}

}  // namespace kalmeo
