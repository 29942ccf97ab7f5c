# Helpers shared by the folders' CMakeLists.
set(WYST_LIBRARIES "" CACHE INTERNAL "")

# wyst_folder_library(name): one static library of the folder's .cpp files, if it has any.
function(wyst_folder_library name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC PkgConfig::SODIUM Threads::Threads ${ARGN})
  set(WYST_LIBRARIES ${WYST_LIBRARIES} ${name} CACHE INTERNAL "")
endfunction()
