# Fails unless no program given holds a symbol of the C++ run-time library,
# defined or needed:
#   cmake -DNM=<nm> -P runtime_symbols_test.cmake PROGRAM...

# Thread-safe static guards, the exception entry points, the personality
# routine, pure virtual calls, operator new and delete, the std, __gnu_cxx and
# __cxxabiv1 namespaces. __cxa_atexit and __cxa_finalize belong to the C
# library, _Unwind_* to the static C library's own needs.
set(runtime_symbol "^(__cxa_|__gxx_personality_|_Znw|_Zna|_Zdl|_Zda|_ZSt)|__gnu_cxx|__cxxabiv1")
set(c_library_symbol "^__cxa_(atexit|finalize|thread_atexit_impl|at_quick_exit)$")

include(${CMAKE_CURRENT_LIST_DIR}/programs_given.cmake)
foreach(program IN LISTS programs_given)
  execute_process(COMMAND ${NM} ${program} OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
  if(failed OR NOT symbols)
    message(FATAL_ERROR "${NM} ${program} failed or found no symbols")
  endif()
  string(REPLACE "\n" ";" lines "${symbols}")
  set(found 0)
  foreach(line IN LISTS lines)
    # "[address] kind name": a strong definition (upper case) or a need (U).
    # Weak and local definitions of std names are the header-only templates
    # instantiated in the program's own code, in builds that do not inline.
    if(NOT line MATCHES "^[0-9a-fA-F ]* ([A-Z]) ([^ ]+)$")
      continue()
    endif()
    set(kind "${CMAKE_MATCH_1}")
    set(name "${CMAKE_MATCH_2}")
    if(kind MATCHES "^[WV]$" OR NOT name MATCHES "${runtime_symbol}" OR name MATCHES "${c_library_symbol}")
      continue()
    endif()
    math(EXPR found "${found} + 1")
    if(found LESS_EQUAL 10)
      message(SEND_ERROR "${program} holds ${name} (${kind}) of the C++ run-time")
    endif()
  endforeach()
  message(STATUS "${program}: ${found} symbols of the C++ run-time")
endforeach()
