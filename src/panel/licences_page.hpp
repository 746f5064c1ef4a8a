#pragma once
// "À propos et licences": the notices of the fonts and of the material of the
// illustrations that ship inside the program, as one HTML document.
#include <span>
#include <string>
#include <string_view>

namespace kalmeo {

struct licenceNotice {
    std::string_view what;  // what the notice covers, in French
    std::string_view path;  // the embedded file holding it
};

// Every notice the document shows, in its order.
std::span<const licenceNotice> licenceNotices();

// The document, each notice's text escaped for HTML; a notice whose file is
// missing is named with a line saying so.
std::string licencesPage();

}  // namespace kalmeo
