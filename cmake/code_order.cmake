# Code order of the program: the functions that start-up and the flood of a joined channel run (listed in
# cmake/hot_code.txt, made by bench/hot_code.py) are linked first and side by side. The kernel maps a
# program's code 64 KB around each page that is run, so code spread over the whole text keeps most of it
# resident; code run together keeps resident little more than itself. lld reads the list; where it is
# not installed the program links as before.
option(WYST_CODE_ORDER "Link the code that start-up and the message loop run side by side (needs lld)" ON)

include(CheckLinkerFlag)
set(wyst_code_order OFF)
if(WYST_CODE_ORDER AND NOT WYST_SANITIZE AND NOT WYST_FUZZ AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
  check_linker_flag(CXX "-fuse-ld=lld" WYST_HAVE_LLD)
  if(WYST_HAVE_LLD)
    set(wyst_code_order ON)
    # Each function in a section of its own, so that the list can place it.
    add_compile_options(-ffunction-sections)
  endif()
endif()

# wyst_order_code(target): links the target with lld, the listed functions first. Code and read-only
# data keep segments of their own, as the default linker lays them out; a listed function that no
# longer exists is passed over.
function(wyst_order_code target)
  if(NOT wyst_code_order)
    return()
  endif()
  set(list ${PROJECT_SOURCE_DIR}/cmake/hot_code.txt)
  target_link_options(${target} PRIVATE -fuse-ld=lld "LINKER:-z,separate-code" "LINKER:--symbol-ordering-file=${list}"
                      "LINKER:--no-warn-symbol-ordering")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${list})
endfunction()
