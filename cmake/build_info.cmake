# Writes OUT (a .cpp defining build_version/build_commit) from the source tree's git commit.
# Runs at every build; the file changes, and recompiles, only when the commit does.
execute_process(COMMAND git -C ${SRC} rev-parse --short=12 HEAD
  OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  set(commit "")
else()
  execute_process(COMMAND git -C ${SRC} status --porcelain --untracked-files=no
    OUTPUT_VARIABLE changes ERROR_QUIET)
  if(NOT changes STREQUAL "")
    string(APPEND commit " with local changes")
  endif()
endif()
file(WRITE ${OUT}.tmp "// Written by cmake/build_info.cmake.
#include \"platform/app/build_info.h\"

namespace platform
{
const char* build_version() { return \"${VERSION}\"; }
const char* build_commit() { return \"${commit}\"; }
} // namespace platform
")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.tmp)
