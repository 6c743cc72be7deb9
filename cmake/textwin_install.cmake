# How the library and the programs install: the archives with their public headers, the CMake
# package (find_package(textwin) and the targets textwin::windows, ...), the pkg-config file
# textwin.pc, the programs with their man pages, and Debian packages through CPack, split as
# Debian splits a library: `textwin` holds what a user runs (the component `runtime`),
# `textwin-dev` what a program on the library is built with (the component `dev`), and
# `textwin-dbgsym` the programs' debug information (the component `dbgsym`).
#
# Each library and program declares itself in its own folder with textwin_library() or
# textwin_program(); textwin_package(), at the end of the top CMakeLists.txt, writes the
# package files for whatever was declared.

include(GNUInstallDirs)
# On Debian and the systems built from it the archives, the CMake package and textwin.pc go
# into the multiarch folder (lib/x86_64-linux-gnu), where a cross build looks for them, in
# every prefix alike: GNUInstallDirs chooses it for /usr only, and plain lib elsewhere.
if(CMAKE_LIBRARY_ARCHITECTURE AND CMAKE_INSTALL_LIBDIR STREQUAL "lib")
  set(CMAKE_INSTALL_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE})
endif()
# What declares no component of its own (the example fonts) is part of what a user runs.
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME runtime)
include(CMakePackageConfigHelpers)

set(textwin_cmake_destination ${CMAKE_INSTALL_LIBDIR}/cmake/textwin)
set(textwin_pkgconfig_destination ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# textwin_library(TARGET [INSTALL] [HEADERS header...]): TARGET's users include its headers by
# their path from the source root ("windows/window_core.h"), in the tree and installed alike.
# INSTALL makes the library part of the package: the archive libtextwin_TARGET.a, the
# HEADERS below include/textwin, and the target textwin::TARGET (in the tree an alias, for
# add_subdirectory). A folder may call it again for the same target to add headers. Host
# libraries the target links reach the package's users too: an imported target of
# find_package(X) as X::X, or a plain library name such as m.
function(textwin_library target)
  cmake_parse_arguments(PARSE_ARGV 1 LIBRARY "INSTALL" "" "HEADERS")
  target_sources(${target} PUBLIC FILE_SET HEADERS BASE_DIRS ${PROJECT_SOURCE_DIR}
                 FILES ${LIBRARY_HEADERS})
  get_property(installed GLOBAL PROPERTY textwin_libraries)
  if(NOT LIBRARY_INSTALL OR target IN_LIST installed)
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY textwin_libraries ${target})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME textwin_${target})
  add_library(textwin::${target} ALIAS ${target})
  install(TARGETS ${target} EXPORT textwin_targets
          ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev
          FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/textwin COMPONENT dev)
endfunction()

# textwin_program(TARGET MAN_PAGE): the program installs into bin, beside the others (they
# find the command interpreter beside themselves), and its man page into section 1. It
# carries the C++ run-time library in itself: loading and relocating libstdc++ and libgcc_s
# at every start cost the installer as much again as its whole screen, and the interpreter
# starts again for every command. The sanitizers bring their own run-time and want it shared.
function(textwin_program target man_page)
  if(NOT TEXTWIN_SANITIZE)
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
  install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT runtime)
endfunction()

# The linker flag for a library that a link line names: -lNAME for a plain name or a path
# to libNAME.so or libNAME.a, a flag as it is.
function(textwin_link_flag item result)
  if(item MATCHES "^-")
    set(flag ${item})
  elseif(item MATCHES "/lib([^/]+)\\.(so|a)[.0-9]*$")
    set(flag -l${CMAKE_MATCH_1})
  else()
    set(flag -l${item})
  endif()
  set(${result} ${flag} PARENT_SCOPE)
endfunction()

# The host libraries that the installed libraries link, as the packages a CMake user must
# find (`packages`) and as linker flags for pkg-config (`flags`), and the installed
# libraries' own link options as pkg-config flags (`options`).
function(textwin_host_links libraries packages flags options)
  set(found_packages "")
  set(found_flags "")
  set(found_options "")
  foreach(library IN LISTS libraries)
    get_target_property(links ${library} LINK_LIBRARIES)
    foreach(link IN LISTS links)
      if(NOT link OR link IN_LIST libraries OR link MATCHES "^::@")
        continue()
      endif()
      if(NOT TARGET ${link})
        textwin_link_flag(${link} flag)
        list(APPEND found_flags ${flag})
        continue()
      endif()
      get_target_property(imported ${link} IMPORTED)
      if(NOT imported OR NOT link MATCHES "^([^:]+)::")
        message(FATAL_ERROR "textwin::${library} links ${link}, which is not part of "
                            "the package: declare it with textwin_library(INSTALL)")
      endif()
      list(APPEND found_packages ${CMAKE_MATCH_1})
      get_target_property(location ${link} IMPORTED_LOCATION)
      get_target_property(interface ${link} INTERFACE_LINK_LIBRARIES)
      foreach(item IN LISTS location interface)
        if(item)
          textwin_link_flag(${item} flag)
          list(APPEND found_flags ${flag})
        endif()
      endforeach()
    endforeach()
    get_target_property(link_options ${library} INTERFACE_LINK_OPTIONS)
    foreach(option IN LISTS link_options)
      if(option)
        string(REGEX REPLACE "^LINKER:" "-Wl," option ${option})
        list(APPEND found_options ${option})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES found_packages)
  list(REMOVE_DUPLICATES found_flags)
  list(REMOVE_DUPLICATES found_options)
  set(${packages} ${found_packages} PARENT_SCOPE)
  set(${flags} ${found_flags} PARENT_SCOPE)
  set(${options} ${found_options} PARENT_SCOPE)
endfunction()

# The libraries in the order a single pass of the linker needs: each before the libraries
# it links. The libraries are layers, each declared after those it builds on, so this is
# the order of their declaration reversed; a library that links one declared after it (or
# one that links it back) is refused here rather than left to the linker.
function(textwin_link_order libraries result)
  set(ordered ${libraries})
  list(REVERSE ordered)
  foreach(library IN LISTS ordered)
    list(FIND ordered ${library} place)
    get_target_property(links ${library} LINK_LIBRARIES)
    foreach(link IN LISTS links)
      list(FIND ordered "${link}" link_place)
      if(link_place GREATER_EQUAL 0 AND link_place LESS place)
        message(FATAL_ERROR "textwin::${library} links textwin::${link}, which builds on it "
                            "or is declared after it: the libraries must be layers")
      endif()
    endforeach()
  endforeach()
  set(${result} ${ordered} PARENT_SCOPE)
endfunction()

# The package files for the libraries declared so far, and CPack's Debian package.
function(textwin_package)
  get_property(libraries GLOBAL PROPERTY textwin_libraries)
  textwin_host_links("${libraries}" packages host_flags link_options)

  # find_package(textwin): the targets, and the host packages they need found first.
  install(EXPORT textwin_targets NAMESPACE textwin:: FILE textwinTargets.cmake
          DESTINATION ${textwin_cmake_destination} COMPONENT dev)
  set(find_dependencies "")
  foreach(package IN LISTS packages)
    string(APPEND find_dependencies "find_dependency(${package})\n")
  endforeach()
  configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/textwinConfig.cmake.in
    ${PROJECT_BINARY_DIR}/textwinConfig.cmake INSTALL_DESTINATION ${textwin_cmake_destination})
  write_basic_package_version_file(${PROJECT_BINARY_DIR}/textwinConfigVersion.cmake
                                   COMPATIBILITY SameMajorVersion)
  install(FILES ${PROJECT_BINARY_DIR}/textwinConfig.cmake
                ${PROJECT_BINARY_DIR}/textwinConfigVersion.cmake
          DESTINATION ${textwin_cmake_destination} COMPONENT dev)

  # pkg-config: the archives, each before those it links, so that the linker takes them in
  # one pass, then the host libraries and the C++ run-time for a program linked as C. The
  # prefix is found from the file's own place, so that the package works wherever it is
  # installed or unpacked.
  file(RELATIVE_PATH pc_prefix /prefix/${textwin_pkgconfig_destination} /prefix)
  string(REGEX REPLACE "/$" "" pc_prefix ${pc_prefix})
  textwin_link_order("${libraries}" ordered)
  set(pc_libraries ${link_options})
  foreach(library IN LISTS ordered)
    list(APPEND pc_libraries -ltextwin_${library})
  endforeach()
  list(APPEND pc_libraries ${host_flags} -lstdc++ -lm)
  list(JOIN pc_libraries " " pc_libraries)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/textwin.pc.in ${PROJECT_BINARY_DIR}/textwin.pc
                 @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/textwin.pc DESTINATION ${textwin_pkgconfig_destination}
          COMPONENT dev)

  # cpack -G DEB: textwin (the programs, their man pages and the fonts), textwin-dev
  # (headers, archives, the CMake and pkg-config files, the library's man pages) and
  # textwin-dbgsym, in /usr, as Debian expects them (cmake/textwin_deb_files.cmake): the
  # programs stripped, their debug information in textwin-dbgsym, each package with its
  # copyright and changelog.
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_NAME textwin)
  set(CPACK_PACKAGE_CONTACT "textwin developers <textwin-devel@example.org>")
  # The packaging's own revision: the first package of this version, as the changelog says.
  set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL runtime dev dbgsym)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  # Each package's description begins with a summary of its own, before which CPack would
  # put the project's when one is set here.
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
  set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/textwin_deb_files.cmake)
  find_program(TEXTWIN_GZIP gzip REQUIRED)
  set(CPACK_TEXTWIN_GZIP ${TEXTWIN_GZIP})
  set(CPACK_TEXTWIN_STRIP ${CMAKE_STRIP})
  set(CPACK_TEXTWIN_OBJCOPY ${CMAKE_OBJCOPY})
  set(CPACK_TEXTWIN_READELF ${CMAKE_READELF})
  set(CPACK_TEXTWIN_DEBUG_COMPONENT dbgsym)
  set(CPACK_TEXTWIN_DEBIAN_FILES ${PROJECT_SOURCE_DIR}/cmake/debian)

  set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME textwin)
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION misc)
  set(CPACK_DEBIAN_RUNTIME_DESCRIPTION
      "DOS-style package installer and font loader for the terminal
installer installs or removes one package of a family of five products
through a full-screen dialog, and fontload loads a 16-line font into the
character generator. Both run in a terminal on a small emulated PC: video
memory, a BIOS keyboard, DOS drives over the host's directories and the
command interpreter textwin-command.")
  # The installer unpacks its archives with unzip; the rest the programs' libraries name.
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS unzip)
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS ON)
  # Printing to CUPS and sounding through ALSA load their libraries when first used.
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_RECOMMENDS "libcups2, libasound2")
  # The window front end (TEXTWIN_SCREEN=window) loads SDL 2 when it is chosen and draws the
  # system's console font until a program loads one.
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_SUGGESTS "libsdl2-2.0-0, console-data")

  set(CPACK_DEBIAN_DEV_PACKAGE_NAME textwin-dev)
  set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
  set(CPACK_DEBIAN_DEV_DESCRIPTION
      "text windows, menus and masked fields for the 80x25 text screen
A C library for programs that draw on the colour text screen of a DOS PC:
framed and shadowed windows, menus, line editors and masked form fields, a
text viewer, print pages and music, over an emulated PC that shows the
screen in a terminal. This package holds the headers, the static
libraries, the CMake and pkg-config files and the manual pages of the
functions.")
  # A program on the library links only the archives and the C and C++ run-times: the
  # archives load libcups and libasound themselves, so that neither one's development files
  # are needed, and the programs built on them print and sound once the libraries are there.
  set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS
      "textwin (= ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})")
  set(CPACK_DEBIAN_DEV_PACKAGE_RECOMMENDS "libcups2, libasound2")
  set(CPACK_DEBIAN_DEV_PACKAGE_SUGGESTS "libsdl2-2.0-0, console-data")

  # The programs' debug information, which cmake/textwin_deb_files.cmake moves here.
  set(CPACK_DEBIAN_DBGSYM_PACKAGE_NAME textwin-dbgsym)
  set(CPACK_DEBIAN_DBGSYM_PACKAGE_SECTION debug)
  set(CPACK_DEBIAN_DBGSYM_DESCRIPTION "debug symbols for textwin
The debug information of installer, fontload and textwin-command, found by
debuggers through the programs' build ids.")
  set(CPACK_DEBIAN_DBGSYM_PACKAGE_DEPENDS
      "textwin (= ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})")
  include(CPack)
endfunction()
