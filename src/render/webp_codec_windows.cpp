// WebP through the Windows Imaging Component. Only the WebP container is accepted
// here: the other formats go through the portable decoders.
#include <windows.h>
#include <wincodec.h>

#include <climits>
#include <utility>

#include "base/com_windows.hpp"
#include "render/picture_codec.hpp"

namespace kalmeo {
namespace {

error unreadable() { return error{std::string(unreadablePictureMessage)}; }

template <class T>
class comPtr {
public:
    comPtr() = default;
    comPtr(const comPtr&) = delete;
    comPtr& operator=(const comPtr&) = delete;
    ~comPtr() {
        if (p_) p_->Release();
    }
    T* operator->() const { return p_; }
    T* get() const { return p_; }
    T** out() { return &p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};

struct webpFrame {
    comPtr<IWICImagingFactory> factory;
    comPtr<IWICStream> stream;
    comPtr<IWICBitmapDecoder> decoder;
    comPtr<IWICBitmapFrameDecode> frame;
    UINT width = 0;
    UINT height = 0;
};

// Opens the first frame; the bytes must outlive the frame.
bool openWebP(std::string_view bytes, webpFrame& f) {
    if (bytes.empty() || bytes.size() > MAXDWORD) return false;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                reinterpret_cast<void**>(f.factory.out()))))
        return false;
    if (FAILED(f.factory->CreateStream(f.stream.out()))) return false;
    auto* data = reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()));
    if (FAILED(f.stream->InitializeFromMemory(data, static_cast<DWORD>(bytes.size())))) return false;
    if (FAILED(f.factory->CreateDecoderFromStream(f.stream.get(), nullptr, WICDecodeMetadataCacheOnDemand,
                                                  f.decoder.out())))
        return false;
    GUID container{};
    if (FAILED(f.decoder->GetContainerFormat(&container)) || !IsEqualGUID(container, GUID_ContainerFormatWebp))
        return false;
    if (FAILED(f.decoder->GetFrame(0, f.frame.out()))) return false;
    if (FAILED(f.frame->GetSize(&f.width, &f.height))) return false;
    return f.width >= 1 && f.height >= 1 && f.width <= INT_MAX && f.height <= INT_MAX;
}

}  // namespace

result<pictureSize> readWebPHeader(std::string_view bytes) {
    // The settings server's request threads have no apartment; the window thread
    // may have its own, which is then used as it is.
    comScope com(COINIT_MULTITHREADED);
    if (!com.usable()) return unreadable();
    webpFrame f;
    if (!openWebP(bytes, f)) return unreadable();
    return pictureSize{static_cast<int>(f.width), static_cast<int>(f.height)};
}

result<rgbaImage> decodeWebP(std::string_view bytes) {
    comScope com(COINIT_MULTITHREADED);
    if (!com.usable()) return unreadable();
    webpFrame f;
    if (!openWebP(bytes, f)) return unreadable();
    if (static_cast<std::int64_t>(f.width) * f.height > maxPicturePixels) return unreadable();
    // 32-bit BGRA with straight alpha is the one layout every WIC converter offers.
    comPtr<IWICBitmapSource> converted;
    if (FAILED(WICConvertBitmapSource(GUID_WICPixelFormat32bppBGRA, f.frame.get(), converted.out())))
        return unreadable();
    rgbaImage pic(static_cast<int>(f.width), static_cast<int>(f.height));
    if (FAILED(converted->CopyPixels(nullptr, static_cast<UINT>(pic.stride()), static_cast<UINT>(pic.pix.size()),
                                     pic.pix.data())))
        return unreadable();
    for (std::size_t i = 0; i < pic.pix.size(); i += 4) std::swap(pic.pix[i], pic.pix[i + 2]);
    return pic;
}

}  // namespace kalmeo
