# Run by CPack between the install of the components and their Debian packages: what Debian
# expects of a package and a plain install has no use for. The programs are stripped, their
# debug information moved into the debug package (found by the programs' build ids and
# debug links), the archives lose theirs, the manual pages are compressed, and each package
# gets usr/share/doc/PACKAGE with the copyright file and changelog.Debian.gz, and its
# lintian overrides.
#
# From the CPack configuration: CPACK_TEXTWIN_STRIP, CPACK_TEXTWIN_OBJCOPY,
# CPACK_TEXTWIN_READELF and CPACK_TEXTWIN_GZIP (the tools), CPACK_TEXTWIN_DEBUG_COMPONENT
# (the component of the debug package), CPACK_TEXTWIN_DEBIAN_FILES (the folder of
# copyright, changelog and lintian-overrides) and CPACK_DEBIAN_<COMPONENT>_PACKAGE_NAME.

function(textwin_run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output
                  ERROR_VARIABLE error)
  if(NOT status EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "${command}: ${error}")
  endif()
  set(run_output "${output}" PARENT_SCOPE)
endfunction()

# A program's debug information goes to usr/lib/debug/.build-id/XX/REST.debug of the debug
# package, where debuggers look it up by the build id; the program keeps a debug link to it
# and loses the rest of what only says how it was built.
function(textwin_split_debug_information usr debug_usr)
  file(GLOB programs "${usr}/bin/*")
  foreach(program IN LISTS programs)
    textwin_run(${CPACK_TEXTWIN_READELF} --notes ${program})
    if(NOT run_output MATCHES "Build ID: ([0-9a-f][0-9a-f])([0-9a-f]+)")
      message(FATAL_ERROR "${program} has no build id for its debug information")
    endif()
    set(debug "${debug_usr}/lib/debug/.build-id/${CMAKE_MATCH_1}/${CMAKE_MATCH_2}.debug")
    get_filename_component(debug_directory ${debug} DIRECTORY)
    file(MAKE_DIRECTORY ${debug_directory})
    textwin_run(${CPACK_TEXTWIN_OBJCOPY} --only-keep-debug --compress-debug-sections
                ${program} ${debug})
    file(CHMOD ${debug} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    textwin_run(${CPACK_TEXTWIN_STRIP} --remove-section=.comment --remove-section=.note
                ${program})
    textwin_run(${CPACK_TEXTWIN_OBJCOPY} --add-gnu-debuglink=${debug} ${program})
  endforeach()
endfunction()

# An archive keeps the symbols a program links against; the debug information is what makes
# it large, and a comment or note section only says how it was built. The members' times
# and owners are zeroed, so that the same build makes the same archive.
function(textwin_strip_archives usr)
  file(GLOB_RECURSE archives "${usr}/lib/*.a")
  foreach(archive IN LISTS archives)
    textwin_run(${CPACK_TEXTWIN_STRIP} --strip-debug --remove-section=.comment
                --remove-section=.note --enable-deterministic-archives ${archive})
  endforeach()
endfunction()

# Compressed as Debian keeps them: gzip at its best, without the file's name and time. A page
# that only names another (".so man3/init_window.3") becomes a link to that page's file.
function(textwin_compress_man_pages usr)
  file(GLOB_RECURSE pages "${usr}/share/man/*")
  foreach(page IN LISTS pages)
    file(STRINGS ${page} first LIMIT_COUNT 1)
    if(first MATCHES "^\\.so man[0-9]/(.+)$")
      file(REMOVE ${page})
      file(CREATE_LINK ${CMAKE_MATCH_1}.gz ${page}.gz SYMBOLIC)
    else()
      textwin_run(${CPACK_TEXTWIN_GZIP} -9n ${page})
    endif()
  endforeach()
endfunction()

function(textwin_add_package_files usr package)
  set(doc "${usr}/share/doc/${package}")
  file(MAKE_DIRECTORY ${doc} ${usr}/share/lintian/overrides)
  file(COPY_FILE ${CPACK_TEXTWIN_DEBIAN_FILES}/copyright ${doc}/copyright)
  file(COPY_FILE ${CPACK_TEXTWIN_DEBIAN_FILES}/changelog ${doc}/changelog.Debian)
  textwin_run(${CPACK_TEXTWIN_GZIP} -9n ${doc}/changelog.Debian)
  file(COPY_FILE ${CPACK_TEXTWIN_DEBIAN_FILES}/lintian-overrides
       ${usr}/share/lintian/overrides/${package})
endfunction()

function(textwin_component_usr component result)
  set(${result} "${CPACK_TEMPORARY_DIRECTORY}/${component}${CPACK_PACKAGING_INSTALL_PREFIX}"
      PARENT_SCOPE)
endfunction()

# Another generator's archive is no Debian package.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
textwin_component_usr(${CPACK_TEXTWIN_DEBUG_COMPONENT} debug_usr)
foreach(component IN LISTS CPACK_COMPONENTS_ALL)
  textwin_component_usr(${component} usr)
  string(TOUPPER ${component} upper)
  textwin_split_debug_information(${usr} ${debug_usr})
  textwin_strip_archives(${usr})
  textwin_compress_man_pages(${usr})
  textwin_add_package_files(${usr} ${CPACK_DEBIAN_${upper}_PACKAGE_NAME})
endforeach()
