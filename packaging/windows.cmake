# What a Windows user gets: the programs' .exe files at the top of a folder with
# LICENSE.txt and README.txt (CR LF line ends, as Notepad wants them) and the
# manual pages as HTML in doc/ (man/), as a ZIP and as an installer (MSI),
# and their tests under Wine.
console_program_lines(CONSOLE_PROGRAM_LINES "" .exe 3)
# The lines put in keep their own line ends: CR LF too.
string(REPLACE "\n" "\r\n" CONSOLE_PROGRAM_LINES "${CONSOLE_PROGRAM_LINES}")
foreach(text IN ITEMS ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/windows/README.txt)
  get_filename_component(name ${text} NAME_WE)
  configure_file(${text} ${CMAKE_CURRENT_BINARY_DIR}/windows/${name}.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/windows/${name}.txt DESTINATION .)
endforeach()
set(artefact_inputs)
# Each build of the downloads says whether they are signed (sign-windows).
set(artefact_note COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/sign-windows --say)

if(CONSOLE_PROGRAMS_PACKAGE_TESTS AND artefact_dir)
  # Every file of the folder, for both checks.
  set(expected_files LICENSE.txt README.txt doc/index.html)
  foreach(program IN LISTS console_programs)
    list(APPEND expected_files ${program}.exe doc/en/${program}.html doc/de/${program}.html)
  endforeach()
  set(expected ${CMAKE_CURRENT_BINARY_DIR}/windows-files)
  write_file_list(${expected} ${expected_files})

  # Each test under Wine starts from a Wine prefix of its own, made anew; the
  # installers' tests make one anew for each sequence they try.
  list(GET CMAKE_CROSSCOMPILING_EMULATOR 0 wine_run)
  set(prefix_zip ${CMAKE_CURRENT_BINARY_DIR}/wine-prefix-zip)
  add_test(NAME fresh_wine_prefix_zip COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/fresh-wine-prefix ${wine_run} ${prefix_zip})
  set_tests_properties(fresh_wine_prefix_zip PROPERTIES FIXTURES_SETUP wine_prefix_zip)
  add_test(NAME zipped_programs COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/check-zip ${artefact_make-zip} ${expected}
                                        ${CMAKE_CURRENT_BINARY_DIR}/zip-check ${wine_run} ${prefix_zip})
  set_tests_properties(zipped_programs PROPERTIES FIXTURES_REQUIRED wine_prefix_zip)
  # Each installer alone (installed_programs: per machine, installed_programs_user:
  # for the current user), and the two side by side, each in a prefix of its own.
  foreach(scope IN ITEMS machine user both)
    if(scope STREQUAL machine)
      set(test installed_programs)
    elseif(scope STREQUAL user)
      set(test installed_programs_user)
    else()
      set(test installers_side_by_side)
    endif()
    add_test(NAME ${test}
             COMMAND ${CMAKE_COMMAND} -E env CMAKE=${CMAKE_COMMAND} ${CMAKE_CURRENT_SOURCE_DIR}/check-msi ${scope}
                     ${expected} ${CMAKE_CURRENT_BINARY_DIR}/msi-check-${scope} ${wine_run}
                     ${CMAKE_CURRENT_BINARY_DIR}/wine-prefix-msi-${scope} ${CMAKE_BINARY_DIR} ${artefact_make-msi}
                     ${artefact_make-user-msi})
    set_tests_properties(${test} PROPERTIES TIMEOUT 600)
  endforeach()
  # Each program's version resource and manifest, read back.
  set(resource_arguments)
  foreach(program IN LISTS console_programs)
    list(APPEND resource_arguments ${program} $<TARGET_FILE:${program}> ${console_program_title_${program}})
  endforeach()
  add_test(NAME version_resources COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/check-resources ${CMAKE_RC_COMPILER}
                                          ${PROJECT_VERSION} ${resource_copyright} ${resource_arguments})
  # The downloads signed with a throwaway certificate, twice alike, verified,
  # and the signed programs run.
  add_test(NAME signed_artefacts
           COMMAND ${CMAKE_COMMAND} -E env CMAKE=${CMAKE_COMMAND} ${CMAKE_CURRENT_SOURCE_DIR}/check-signing ${CMAKE_BINARY_DIR}
                   ${expected} ${CMAKE_CURRENT_BINARY_DIR}/signing-check ${wine_run}
                   ${CMAKE_CURRENT_BINARY_DIR}/wine-prefix-signing ${own_artefacts} -- ${CMAKE_RC_COMPILER}
                   ${PROJECT_VERSION} ${resource_copyright} ${resource_arguments})
  set_tests_properties(signed_artefacts PROPERTIES TIMEOUT 600)
  # What the installer's tables hold that Wine does not act on or show.
  add_test(NAME installer_tables COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/check-msi-tables ${artefact_make-msi}
                                           ${artefact_make-user-msi} ${PROJECT_VERSION} ${console_programs})
  # Many Wine starts, and installs.
  set_tests_properties(zipped_programs PROPERTIES TIMEOUT 600)
endif()
