// Whether this Windows has a WebP decoder in its imaging component (Wine may not).
#include <windows.h>
#include <wincodec.h>

#include "render/picture_samples.hpp"

namespace kalmeo::testing {

bool platformDecodesWebP() {
    HRESULT init = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    bool found = false;
    IWICImagingFactory* factory = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                   reinterpret_cast<void**>(&factory)))) {
        IWICBitmapDecoder* decoder = nullptr;
        found = SUCCEEDED(factory->CreateDecoder(GUID_ContainerFormatWebp, nullptr, &decoder));
        if (decoder) decoder->Release();
        factory->Release();
    }
    if (SUCCEEDED(init)) CoUninitialize();
    return found;
}

}  // namespace kalmeo::testing
