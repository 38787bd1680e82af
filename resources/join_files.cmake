# cmake -DOUTPUT=<file> -DPARTS=<a;b;...> -P join_files.cmake: writes the parts one after another.
file(WRITE ${OUTPUT} "")
foreach(_part ${PARTS})
  file(READ ${_part} _text)
  file(APPEND ${OUTPUT} "${_text}")
endforeach()
