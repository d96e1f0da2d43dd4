# The programs a check script is given after its name, as the list
# programs_given; none is a mistake in the caller.
#   cmake -D... -P check.cmake PROGRAM...
set(programs_given "")
math(EXPR last "${CMAKE_ARGC} - 1")
if(last GREATER_EQUAL 4)
  foreach(i RANGE 4 ${last})
    list(APPEND programs_given "${CMAKE_ARGV${i}}")
  endforeach()
endif()
if(NOT programs_given)
  message(FATAL_ERROR "no program given")
endif()
