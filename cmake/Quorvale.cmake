# The warning level of the project's own code (src, tests, bench, tools,
# apps: every target here is ours), and a warning there fails the build so
# that none creeps back in. Qt, Boost, GoogleTest and the other libraries come
# in through their imported targets as system headers, whose warnings the
# compiler keeps to itself, so a newer library never breaks the build.
# -DQV_WERROR=OFF builds on through warnings (a newer compiler's new ones).
option(QV_WERROR "Fail the build on a warning in the project's own code" ON)
add_compile_options(-Wall -Wextra -Wno-unused-parameter)
if(QV_WERROR)
  add_compile_options(-Werror)
endif()

# qv_library(NAME DEPS ...): the library of one source folder, every .cpp in it.
# A folder with no sources yet gives an interface library with the same deps.
function(qv_library name)
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(_srcs)
    add_library(${name} STATIC ${_srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    if(ARGN)
      target_link_libraries(${name} PUBLIC ${ARGN})
    endif()
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    if(ARGN)
      target_link_libraries(${name} INTERFACE ${ARGN})
    endif()
  endif()
endfunction()

# qv_test(NAME DEPS ...): one GoogleTest program of every .cpp in the folder,
# its cases registered one by one with CTest so that ctest -j spreads them.
function(qv_test name)
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT _srcs)
    return()
  endif()
  add_executable(${name} ${_srcs})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main)
  # Every test program has the shared test support (data folders, the
  # desktop fixture, goldens) at hand.
  if(TARGET qv_testsupport AND NOT name STREQUAL "test_support")
    target_link_libraries(${name} PRIVATE qv_testsupport)
  endif()
  target_compile_definitions(${name} PRIVATE
    QV_SOURCE_DIR="${PROJECT_SOURCE_DIR}" QV_BINARY_DIR="${PROJECT_BINARY_DIR}"
    QV_TEST_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
  set(_props TIMEOUT 300 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  # Tests that time stations against each other (QV_TEST_RUN_SERIAL set in
  # their folder) run with no other test beside them: a processor taken by
  # the rest of the suite is not the share's doing.
  if(QV_TEST_RUN_SERIAL)
    list(APPEND _props RUN_SERIAL TRUE)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES ${_props})
endfunction()
