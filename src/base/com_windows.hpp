#pragma once
// COM on the calling thread, and calls of a COM interface's methods by their
// position in its method table, so that the few interfaces used need no
// declarations of their own.
#include <windows.h>
#include <objbase.h>

#include <cstdlib>

namespace kalmeo {

// COM for the calling thread in the given model, released at the end of the scope
// only if this scope started it. A thread whose apartment already has the other
// model keeps it and COM stays usable there.
class comScope {
public:
    explicit comScope(DWORD model) : hr_(CoInitializeEx(nullptr, model)) {}
    ~comScope() {
        if (SUCCEEDED(hr_)) CoUninitialize();
    }
    comScope(const comScope&) = delete;
    comScope& operator=(const comScope&) = delete;
    bool usable() const { return SUCCEEDED(hr_) || hr_ == RPC_E_CHANGED_MODE; }

private:
    HRESULT hr_;
};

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
