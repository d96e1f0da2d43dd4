# README.md's table of the programs, made from their rows in programs.cmake:
#   cmake -DMODE=check -P cmake/program-lists.cmake   fails when it is not
#   cmake -DMODE=write -P cmake/program-lists.cmake   writes it
# The table stands between the lines <!-- programs --> and <!-- /programs -->.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/programs.cmake)
set(readme ${CMAKE_CURRENT_LIST_DIR}/../README.md)

set(table "| program | what it does |\n|---|---|\n")
foreach(program IN LISTS console_programs)
  string(APPEND table "| `${program}` | ${console_program_en_${program}} |\n")
endforeach()

file(READ ${readme} text)
set(begin "<!-- programs -->\n")
set(end "<!-- /programs -->")
string(FIND "${text}" "${begin}" from)
string(FIND "${text}" "${end}" to)
if(from EQUAL -1 OR to LESS from)
  message(FATAL_ERROR "README.md: no lines <!-- programs --> and <!-- /programs --> around the table of programs")
endif()
string(LENGTH "${begin}" length)
math(EXPR inside "${from} + ${length}")
math(EXPR count "${to} - ${inside}")
string(SUBSTRING "${text}" ${inside} ${count} current)
if(current STREQUAL table)
  return()
endif()
if(MODE STREQUAL "write")
  string(SUBSTRING "${text}" 0 ${inside} head)
  string(SUBSTRING "${text}" ${to} -1 tail)
  file(WRITE ${readme} "${head}${table}${tail}")
else()
  message(FATAL_ERROR "README.md's table of programs is not that of cmake/programs.cmake; "
                      "cmake -DMODE=write -P cmake/program-lists.cmake writes it:\n${table}")
endif()
