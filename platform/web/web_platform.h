// The platform of the browser edition: the text screen on the page's
// canvas, the keys, mouse, touch and on-page buttons the page collects,
// files on drives kept in the browser's storage, and print jobs opened as
// plain text pages. The program's waits suspend it until the page has the
// next event (Asyncify), so a program waiting for input costs nothing.
// The page's side is in page.js.
#pragma once

#include <memory>

#include "platform/platform.h"

namespace platform {

// The drives are directories of the browser's file system, kept by the
// page in IndexedDB.
std::unique_ptr<Platform> CreateWebPlatform(DriveMap map);

}  // namespace platform
