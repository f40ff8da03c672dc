# fabrello_library(<name> SOURCES ... DEPS ...): static library fabrello_<name>;
# includes are "<name>/File.h" from src/. A library without sources yet is skipped.
function(fabrello_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_SOURCES)
    return()
  endif()
  add_library(fabrello_${name} STATIC ${ARG_SOURCES})
  target_include_directories(fabrello_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  foreach(dep IN LISTS ARG_DEPS)
    if(TARGET ${dep} OR NOT dep MATCHES "^fabrello_")
      target_link_libraries(fabrello_${name} PUBLIC ${dep})
    endif()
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
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
