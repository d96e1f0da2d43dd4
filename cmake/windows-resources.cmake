# Each Windows program carries what Explorer's Properties, Details shows and
# what Windows asks of a program, as resources: its version (the one of
# VERSION), the product, its name with its title from programs.cmake as the
# description that Task Manager shows ("pelmora – circle area"), its file
# names, the copyright line of LICENSE and its holder as the company, in
# US English and Unicode; and a manifest (windows/program.manifest):
# run as the user who starts it (no elevation prompt), made for Windows 10
# and 11 (no compatibility shims), long paths allowed. One line each, no
# indentation: each .exe is to stay within 40 KB.
enable_language(RC)
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE resource_copyright REGEX "^Copyright " LIMIT_COUNT 1)
if(NOT resource_copyright)
  message(FATAL_ERROR "LICENSE: no line \"Copyright ...\" for the programs' version resources")
endif()
string(REGEX REPLACE "^Copyright (\\(c\\) )?[0-9, -]+ " "" resource_company "${resource_copyright}")
set(resource_manifest ${CMAKE_CURRENT_LIST_DIR}/windows/program.manifest)
foreach(resource_program IN LISTS console_programs)
  # A " within a resource string is written twice.
  string(REPLACE "\"" "\"\"" resource_description "${resource_program} – ${console_program_title_${resource_program}}")
  set(rc ${CMAKE_BINARY_DIR}/resources/${resource_program}.rc)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/windows/program.rc.in ${rc} @ONLY)
  target_sources(${resource_program} PRIVATE ${rc})
  set_property(SOURCE ${rc} APPEND PROPERTY OBJECT_DEPENDS ${resource_manifest})
endforeach()
