#pragma once
// UTF-8 is the program's text; UTF-16 only at the platform boundary.
#include <filesystem>
#include <string>
#include <string_view>

namespace kalmeo {

std::u16string toUtf16(std::string_view s);
// Appends one code point as UTF-8.
void appendUtf8(std::string& out, char32_t codePoint);
// Lower-case hexadecimal text of bytes.
std::string hexText(const unsigned char* bytes, std::size_t n);
std::string fromUtf16(std::u16string_view s);

// Paths built from and shown as UTF-8, whatever the platform's native encoding.
std::filesystem::path pathFromUtf8(std::string_view s);
std::string pathToUtf8(const std::filesystem::path& p);

std::string toUpperAscii(std::string s);
std::string toLowerAscii(std::string s);
// The first letter in upper case when it is an ASCII one: "prochaine pause…" →
// "Prochaine pause…" (a status written to start a sentence).
std::string upperFirst(std::string s);
bool equalsIgnoreCaseAscii(std::string_view a, std::string_view b);
// Removes leading and trailing white space, Unicode spaces included.
std::string trimSpace(std::string_view s);

}  // namespace kalmeo
