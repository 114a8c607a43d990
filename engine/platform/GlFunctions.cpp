/*
 * Fills the function table by expanding the list once more, one lookup a row, and stops at the
 * first null pointer.
 */
#include "platform/GlFunctions.h"

namespace qw {

bool GlFunctions::Load(void* (*getProcAddress)(const char*), const char*& missing) {
#define QW_GL_LOAD(type, name, symbol)                    \
  name = reinterpret_cast<type>(getProcAddress(#symbol)); \
  if (!name) {                                            \
    missing = #symbol;                                    \
    return false;                                         \
  }
  QW_GL_FUNCTIONS(QW_GL_LOAD)
#undef QW_GL_LOAD
  return true;
}

}  // namespace qw
