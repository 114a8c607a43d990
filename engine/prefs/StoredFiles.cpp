#include "prefs/StoredFiles.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace qw {

void FlushStoredFiles() {
#ifdef __EMSCRIPTEN__
  // The page defines the copy (web/index.html); a page without one keeps the files in memory only.
  EM_ASM({
    if (Module["flushStorage"]) Module["flushStorage"]();
  });
#endif
}

}  // namespace qw
