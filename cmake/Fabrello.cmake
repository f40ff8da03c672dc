# fabrello_library(<name> SOURCES ... DEPS ...): static library fabrello_<name>;
# includes are "<name>/File.h" from src/. A library without sources yet is skipped.
# A fabrello_* dependency must be a library made before this one (FABRELLO_LIBS
# lists them in dependency order): a misspelt or misplaced name stops the
# configuration instead of leaving the library to fail at link time, or to link
# only by luck through another library.
function(fabrello_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_SOURCES)
    return()
  endif()
  add_library(fabrello_${name} STATIC ${ARG_SOURCES})
  target_include_directories(fabrello_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  foreach(dep IN LISTS ARG_DEPS)
    if(dep MATCHES "^fabrello_" AND NOT TARGET ${dep})
      message(FATAL_ERROR "fabrello_${name} depends on ${dep}, which is not a library made "
                          "before it (see FABRELLO_LIBS in the top CMakeLists.txt)")
    endif()
    target_link_libraries(fabrello_${name} PUBLIC ${dep})
  endforeach()
endfunction()

# fabrello_test(<name> SOURCES ... LIBS ...): a GoogleTest program registered with CTest.
# Tests get FABRELLO_SOURCE_DIR, FABRELLO_STAGE_DIR (the staged program folder)
# and FABRELLO_FIXTURES_DIR as compile definitions.
function(fabrello_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    FABRELLO_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    FABRELLO_STAGE_DIR="${FABRELLO_STAGE_DIR}"
    FABRELLO_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures")
  # Parameterised tests carry a name per case; NO_PRETTY_VALUES keeps the
  # printed parameter (bytes of a struct) out of the test's name in CTest.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
