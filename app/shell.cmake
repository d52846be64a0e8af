# The application shell's windows (about, preferences) and help command, included from
# app/CMakeLists.txt: their sources and resources, the help files copied beside the program and
# installed, and the optional tool that draws the about picture.
include(GNUInstallDirs)

target_sources(amortiva_gui PRIVATE
    ${CMAKE_CURRENT_SOURCE_DIR}/AboutWindow.cpp ${CMAKE_CURRENT_SOURCE_DIR}/AboutWindow.h
    ${CMAKE_CURRENT_SOURCE_DIR}/PrefWindow.cpp ${CMAKE_CURRENT_SOURCE_DIR}/PrefWindow.h
    ${CMAKE_CURRENT_SOURCE_DIR}/Help.cpp ${CMAKE_CURRENT_SOURCE_DIR}/Help.h
    ${CMAKE_CURRENT_SOURCE_DIR}/resources.qrc)
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/Help.cpp PROPERTIES COMPILE_DEFINITIONS
    "AMORTIVA_INSTALLED_HELP_DIR=\"${CMAKE_INSTALL_FULL_DATADIR}/amortiva/help\"")

# The help folder beside the program, so "Amortiva Topics" works from the build tree too.
if(CMAKE_RUNTIME_OUTPUT_DIRECTORY)
    set(AMORTIVA_PROGRAM_DIR ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
else()
    set(AMORTIVA_PROGRAM_DIR ${CMAKE_CURRENT_BINARY_DIR})
endif()
file(GLOB AMORTIVA_HELP_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/help/*)
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/help.stamp
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/help ${AMORTIVA_PROGRAM_DIR}/help
    COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_CURRENT_BINARY_DIR}/help.stamp
    DEPENDS ${AMORTIVA_HELP_FILES}
    COMMENT "Copying the help files beside the program"
    VERBATIM)
add_custom_target(amortiva_help ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/help.stamp)
add_dependencies(amortiva_gui amortiva_help)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/help/ DESTINATION ${CMAKE_INSTALL_DATADIR}/amortiva/help)

# The about picture's GIF encoder, and the tool that draws app/aboutbox.gif with it. Neither is
# part of the program; `ninja aboutbox-picture` redraws the committed picture.
add_library(amortiva_gifwriter STATIC EXCLUDE_FROM_ALL
    ${PROJECT_SOURCE_DIR}/tools/aboutbox/GifWriter.cpp ${PROJECT_SOURCE_DIR}/tools/aboutbox/GifWriter.h)
add_library(amortiva::gifwriter ALIAS amortiva_gifwriter)
target_include_directories(amortiva_gifwriter PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(amortiva_gifwriter PUBLIC Qt6::Gui)
amortiva_warnings(amortiva_gifwriter)

add_executable(amortiva-aboutbox EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/tools/aboutbox/main.cpp)
target_link_libraries(amortiva-aboutbox PRIVATE amortiva::gifwriter)
amortiva_warnings(amortiva-aboutbox)
add_custom_target(aboutbox-picture
    COMMAND amortiva-aboutbox ${CMAKE_CURRENT_SOURCE_DIR}/aboutbox.gif
    DEPENDS amortiva-aboutbox
    COMMENT "Drawing app/aboutbox.gif"
    VERBATIM)
