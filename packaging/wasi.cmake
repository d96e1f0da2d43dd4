# What a WASI build releases: the programs' modules with their manual pages as a
# ZIP for WASI runtimes, and the web page as a ZIP; and their tests, the
# modules under Node over the table of cases, the page in Chromium.
set(artefact_inputs web_page)
# The modules' README, with the list of the programs.
console_program_lines(CONSOLE_PROGRAM_LINES "" "" 3)
configure_file(wasi/README ${CMAKE_CURRENT_BINARY_DIR}/wasi/README @ONLY)

if(CONSOLE_PROGRAMS_PACKAGE_TESTS AND artefact_dir)
  # Every file of each archive, below its top folder.
  set(wasi_files LICENSE README)
  set(web_files LICENSE index.html index.html.gz service-worker.js)
  foreach(program IN LISTS console_programs)
    list(APPEND wasi_files bin/${program}.wasm share/man/man1/${program}.1.gz share/man/de/man1/${program}.1.gz)
    list(APPEND web_files programs/${program}.wasm programs/${program}.wasm.gz programs/${program}.js)
  endforeach()
  write_file_list(${CMAKE_CURRENT_BINARY_DIR}/wasi-files ${wasi_files})
  write_file_list(${CMAKE_CURRENT_BINARY_DIR}/web-files ${web_files})

  add_test(NAME zipped_wasi_programs
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/check-wasi-zip ${artefact_make-wasi-zip}
                   ${CMAKE_CURRENT_BINARY_DIR}/wasi-files ${CMAKE_CURRENT_BINARY_DIR}/wasi-zip-check
                   ${CMAKE_CROSSCOMPILING_EMULATOR})
  find_program(CHROMIUM_EXECUTABLE chromium)
  if(NOT CHROMIUM_EXECUTABLE)
    message(FATAL_ERROR "packaging/: the web page's ZIP is tested in chromium, which is not installed; "
                        "install it with tools/install-test-tools")
  endif()
  add_test(NAME zipped_web_page
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/check-web-zip ${artefact_make-web-zip}
                   ${CMAKE_CURRENT_BINARY_DIR}/web-files ${CMAKE_CURRENT_BINARY_DIR}/web-zip-check ${NODE_EXECUTABLE}
                   ${PROJECT_SOURCE_DIR}/web/tests/sessions.test.js ${CHROMIUM_EXECUTABLE})
  # Node over the table, and a browser over the sessions.
  set_tests_properties(zipped_wasi_programs zipped_web_page PROPERTIES TIMEOUT 600)
endif()
