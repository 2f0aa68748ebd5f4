# tests/test_environment.cmake — read by ctest after the lists gtest_discover_tests wrote (the
# TEST_INCLUDE_FILES of tests/CMakeLists.txt), so each list-valued ENVIRONMENT arrives whole.
#
# The GL tests need the X driver: without it SDL falls back to a windowless one when no display opens,
# and the tests would pass without drawing anything (gl_main.cpp refuses such a driver as well). The
# dummy sound driver keeps a machine without sound quiet. Mesa and libX11 leak a little at exit,
# beyond what a suppression can name: no leak check in a process that holds a window.
if(DEFINED gl_tests_TESTS)
    set_tests_properties(${gl_tests_TESTS} PROPERTIES
        ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=x11;ASAN_OPTIONS=detect_leaks=0")
endif()
if(DEFINED e2e_tests_TESTS)
    set_tests_properties(${e2e_tests_TESTS} PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
endif()
