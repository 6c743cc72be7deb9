# The key names compile beside the headers that name keys their own way, ncurses's
# <curses.h> and <term.h> and Linux's <linux/input.h>, included before them and after them,
# in C and in C++: a program of the library may well use either.
#
#     cmake -DC_COMPILER=cc -DCXX_COMPILER=c++ -DSOURCE_ROOT=. -DWORK=/tmp/x -P this file
set(neighbours_curses "#include <curses.h>\n#include <term.h>\n")
set(neighbours_input "#include <linux/input.h>\n")
set(ours "#include \"platform/pc/key_names.h\"\n#include \"platform/pc/keyboard.h\"\n")
set(use "static const int named[] = {KB_ENTER, KB_UP, KB_F1, KB_CTRL_F10, KB_ALT_X, KB_CTRL};\n"
        "int first_named(void) { return named[0]; }\n")

file(MAKE_DIRECTORY ${WORK})
set(failures "")
foreach(compiler C_COMPILER CXX_COMPILER)
  foreach(neighbours curses input)
    foreach(order ours_first neighbours_first)
      if(order STREQUAL ours_first)
        set(text "${ours}${neighbours_${neighbours}}${use}")
      else()
        set(text "${neighbours_${neighbours}}${ours}${use}")
      endif()
      if(compiler STREQUAL C_COMPILER)
        set(source ${WORK}/${neighbours}_${order}.c)
      else()
        set(source ${WORK}/${neighbours}_${order}.cpp)
      endif()
      file(WRITE ${source} "${text}")
      execute_process(COMMAND ${${compiler}} -fsyntax-only -Wall -Werror -I${SOURCE_ROOT} ${source}
                      RESULT_VARIABLE status ERROR_VARIABLE errors)
      if(NOT status EQUAL 0)
        string(APPEND failures "${source}:\n${errors}\n")
      endif()
    endforeach()
  endforeach()
endforeach()
if(failures)
  message(FATAL_ERROR "The key names clash with another header's:\n${failures}")
endif()
