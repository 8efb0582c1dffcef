# The game's subsystems, one folder each under src/ (tests mirror them under tests/).
set(TAVRIX_GAME_DIRS game persistence ads car passengers scenery traffic difficulty challenges testdrive ui rewards)

# One static library per folder: sources are picked up by glob so adding a file needs no CMake edit.
function(tavrix_library name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE tavrix_warnings)
endfunction()

# A GoogleTest executable from every .cpp in a tests/ folder, registered with CTest under a label.
function(tavrix_tests name dir label)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  # Tests find the shipped content by this path, never by __FILE__ (ccache may make that relative).
  target_compile_definitions(${name} PRIVATE TAVRIX_SOURCE_ASSETS="${PROJECT_SOURCE_DIR}/assets")
  target_link_libraries(${name} PRIVATE tavrix_warnings tavrix_testsupport GTest::gtest GTest::gmock GTest::gtest_main ${ARGN})
  gtest_discover_tests(${name} PROPERTIES LABELS ${label} DISCOVERY_TIMEOUT 60)
  # One target per label builds that label's binaries, so CI's release pass builds only what it runs.
  if(NOT TARGET tavrix_${label}_tests)
    add_custom_target(tavrix_${label}_tests)
  endif()
  add_dependencies(tavrix_${label}_tests ${name})
endfunction()
