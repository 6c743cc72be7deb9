# textwin_sample_music(OUTPUT): the target sample_music, which makes the sample music file
# OUTPUT from the piece written as text. The tree's build calls it in sample/, the examples
# built on their own in theirs.
function(textwin_sample_music output)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(here ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
  add_custom_command(
    OUTPUT ${output}
    COMMAND Python3::Interpreter ${here}/make_music.py ${here}/music/sample.txt ${output}
    DEPENDS ${here}/make_music.py ${here}/music/sample.txt
    COMMENT "Making the sample music file")
  add_custom_target(sample_music ALL DEPENDS ${output})
endfunction()
