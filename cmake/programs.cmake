# The programs, one row each: its name (the target, the name it is installed
# under and the name of its manual pages, man/<language>/<name>.1), the folder
# that builds it, its title (a few English words that name it as Windows
# shows a program: "pelmora – circle area"), and what it does in a line, in
# English and in German.
# Everything that walks over the programs (the build, the install, the manual
# pages, the process tests, the packages and their READMEs, the web page, the
# benchmarks, README.md's table) takes them from here:
#
#   foreach(program IN LISTS console_programs)
#     ... ${program} ... ${console_program_folder_${program}} ... ${console_program_title_${program}} ...
#     ... ${console_program_en_${program}} ... ${console_program_de_${program}} ...
#   endforeach()
#
# A new program is its folder, its two manual pages, a row here and its rows
# of cases in tests/program-cases.tsv.

set(console_programs "")

function(console_program name)
  list(LENGTH ARGN count)
  if(count EQUAL 4)
    list(GET ARGN 0 folder)
    list(GET ARGN 1 title)
    list(GET ARGN 2 english)
    list(GET ARGN 3 german)
  endif()
  if(NOT count EQUAL 4 OR folder STREQUAL "" OR title STREQUAL "" OR english STREQUAL "" OR german STREQUAL "")
    message(FATAL_ERROR "cmake/programs.cmake: the row of ${name} needs its folder, its title, then a line in "
                        "English and one in German saying what it does")
  endif()
  set(console_programs ${console_programs} ${name} PARENT_SCOPE)
  set(console_program_folder_${name} ${folder} PARENT_SCOPE)
  set(console_program_title_${name} "${title}" PARENT_SCOPE)
  set(console_program_en_${name} "${english}" PARENT_SCOPE)
  set(console_program_de_${name} "${german}" PARENT_SCOPE)
endfunction()

console_program(pelmora circle "circle area"
  "asks for a circle's radius, writes its area"
  "fragt nach dem Radius eines Kreises und gibt seine Fläche aus")
console_program(tovisk temperature "Fahrenheit to Celsius"
  "asks for a Fahrenheit temperature as a whole number, writes Celsius"
  "fragt nach einer Temperatur in Fahrenheit als ganze Zahl und gibt sie in Celsius aus")
console_program(quandel sum "sum sentence"
  "writes a fixed sum sentence, with no line end"
  "gibt einen festen Satz mit einer Summe aus, ohne Zeilenende")
console_program(brisolt characters "A, tab, B"
  "writes A, a tab, B and a line end"
  "gibt A, einen Tabulator, B und ein Zeilenende aus")

# Writes the rows of this build's programs to FILE for the scripts that walk
# over them (bench/whole-process), a line each, the fields split by tabs:
# name, built file, English, German.
function(write_console_program_list file)
  set(lines "")
  foreach(program IN LISTS console_programs)
    string(APPEND lines "${program}\t$<TARGET_FILE:${program}>\t${console_program_en_${program}}\t"
           "${console_program_de_${program}}\n")
  endforeach()
  file(GENERATE OUTPUT ${file} CONTENT "${lines}")
endfunction()

# Sets VARIABLE to the programs, a line each for the packages' READMEs: the
# line's PREFIX, the name with SUFFIX (".exe"), blanks up to one column at
# least GAP blanks after the longest name, and what the program does.
function(console_program_lines variable prefix suffix gap)
  set(width 0)
  foreach(program IN LISTS console_programs)
    string(LENGTH "${program}${suffix}" length)
    if(length GREATER width)
      set(width ${length})
    endif()
  endforeach()
  set(lines "")
  foreach(program IN LISTS console_programs)
    string(LENGTH "${program}${suffix}" length)
    math(EXPR blanks "${width} + ${gap} - ${length}")
    string(REPEAT " " ${blanks} blank)
    list(APPEND lines "${prefix}${program}${suffix}${blank}${console_program_en_${program}}")
  endforeach()
  list(JOIN lines "\n" text)
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()

# Fails unless FILE (tests/program-cases.tsv) holds a well-formed row of cases
# for every program here and rows for no other: the tests that run whole
# programs take their cases from it, and a program without them would pass
# them untested.
function(check_program_cases file)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  file(STRINGS ${file} lines ENCODING UTF-8)
  set(without_cases ${console_programs})
  foreach(line IN LISTS lines)
    if(line MATCHES "^#" OR line STREQUAL "")
      continue()
    endif()
    string(REPLACE "\t" ";" fields "${line}")
    list(LENGTH fields count)
    set(fault "")
    if(NOT count EQUAL 6)
      set(fault "it has ${count} fields, not 6")
    else()
      list(GET fields 0 program)
      list(GET fields 5 status)
      string(REGEX REPLACE "\\\\([rnt\\\\]|x[0-9A-Fa-f][0-9A-Fa-f])" "" unescaped "${line}")
      if(NOT program IN_LIST console_programs)
        set(fault "${program} is no program of cmake/programs.cmake")
      elseif(NOT status MATCHES "^[0-9][0-9]?[0-9]?$")
        set(fault "its exit status is no number")
      elseif(unescaped MATCHES "\\\\")
        set(fault "a \\ starts none of \\r \\n \\t \\\\ \\xHH")
      endif()
      list(REMOVE_ITEM without_cases ${program})
    endif()
    if(fault)
      message(FATAL_ERROR "${file}: the row \"${line}\" is wrong: ${fault}")
    endif()
  endforeach()
  if(without_cases)
    list(JOIN without_cases ", " names)
    message(FATAL_ERROR "${file} has no cases of ${names}: every program of cmake/programs.cmake needs rows there, "
                        "its standard input, output and error and its exit status")
  endif()
endfunction()
