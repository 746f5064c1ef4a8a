#pragma once

namespace kalmeo {

// True for a packaged (store) process; asked once, then remembered.
bool isPackaged();

}  // namespace kalmeo
