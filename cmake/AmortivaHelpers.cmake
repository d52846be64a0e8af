# Small helpers shared by every folder's CMakeLists.

# Warnings every target of ours is built with.
function(amortiva_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# amortiva_add_test(name SOURCES ... LIBS ...): a GoogleTest executable registered with CTest.
function(amortiva_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
    amortiva_warnings(${name})
    include(GoogleTest)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TZ=UTC")
endfunction()

# The comma-decimal locale the GUI tests run under a second time: every figure must stay the same.
set(AMORTIVA_COMMA_LOCALE de_DE.UTF-8)

# amortiva_add_gui_test(name SOURCES ... LIBS ...): a QtTest executable run on the offscreen
# platform, once under C.UTF-8 and once more (as name_de_DE) under the comma-decimal locale.
function(amortiva_add_gui_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Test)
    amortiva_warnings(${name})
    # Each run its own private runtime folder and its own configuration folder (where QSettings
    # keeps the preferences and recent documents): nothing shared with the user's session or with
    # another test running at the same time.
    foreach(run ${name} ${name}_de_DE)
        set(runtime_${run} ${CMAKE_CURRENT_BINARY_DIR}/runtime/${run})
        file(MAKE_DIRECTORY ${runtime_${run}})
        file(CHMOD ${runtime_${run}} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
        set(config_${run} ${CMAKE_CURRENT_BINARY_DIR}/config/${run})
        file(MAKE_DIRECTORY ${config_${run}})
    endforeach()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT
            "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;TZ=UTC;XDG_RUNTIME_DIR=${runtime_${name}};XDG_CONFIG_HOME=${config_${name}}")

    # One check that the locale is installed, which every run under it needs.
    get_property(checked GLOBAL PROPERTY AMORTIVA_COMMA_LOCALE_CHECKED)
    if(NOT checked)
        set_property(GLOBAL PROPERTY AMORTIVA_COMMA_LOCALE_CHECKED TRUE)
        add_test(NAME amortiva_comma_locale
            COMMAND ${PROJECT_SOURCE_DIR}/cmake/check-locale.sh ${AMORTIVA_COMMA_LOCALE})
        set_tests_properties(amortiva_comma_locale PROPERTIES FIXTURES_SETUP comma_locale)
    endif()
    add_test(NAME ${name}_de_DE COMMAND ${name})
    set_tests_properties(${name}_de_DE PROPERTIES
        ENVIRONMENT
            "QT_QPA_PLATFORM=offscreen;LC_ALL=${AMORTIVA_COMMA_LOCALE};LANG=${AMORTIVA_COMMA_LOCALE};TZ=UTC;XDG_RUNTIME_DIR=${runtime_${name}_de_DE};XDG_CONFIG_HOME=${config_${name}_de_DE}"
        FIXTURES_REQUIRED comma_locale)
endfunction()
