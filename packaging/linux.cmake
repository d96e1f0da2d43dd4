# What a Linux build releases: the programs and their manual pages, with
# the copyright and changelog, as an archive of the install tree
# (make-tarball) and as a Debian package (debian.cmake), and their tests.
find_program(GZIP_EXECUTABLE gzip REQUIRED)
set(doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package_name})
install(FILES copyright DESTINATION ${doc_dir})
add_custom_command(
  OUTPUT changelog.gz
  COMMAND ${GZIP_EXECUTABLE} -9 -n -c ${CMAKE_CURRENT_SOURCE_DIR}/changelog > changelog.gz
  DEPENDS changelog
  VERBATIM)
add_custom_target(package_changelog ALL DEPENDS changelog.gz)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz DESTINATION ${doc_dir})
set(artefact_inputs package_changelog)
# The archive's README, with the list of the programs and what they need to
# run: a build linked dynamically needs its C library besides the kernel.
console_program_lines(CONSOLE_PROGRAM_LINES "" "" 3)
if(programs_linked_statically)
  string(CONCAT CONSOLE_PROGRAMS_NEED "The programs are linked statically and need nothing but the kernel: run them\n"
                                      "from bin/ as they are, for instance")
elseif(CONSOLE_PROGRAMS_ON_MUSL)
  string(CONCAT CONSOLE_PROGRAMS_NEED "The programs are linked dynamically with musl, which they need besides the\n"
                                      "kernel (Debian's package musl): run them from bin/, for instance")
else()
  string(CONCAT CONSOLE_PROGRAMS_NEED "The programs are linked dynamically with the C library of the system they\n"
                                      "were built on, which they need besides the kernel: run them from bin/, for\n"
                                      "instance")
endif()
# Whom the archive is for, by the Debian architecture it is built for.
set(system_of_amd64 "64-bit Linux (x86-64)")
set(system_of_arm64 "64-bit Arm Linux (arm64, AArch64)")
set(system_of_armhf "32-bit Arm Linux (armhf, ARMv6 and later)")
set(CONSOLE_PROGRAMS_SYSTEM "${system_of_${CONSOLE_PROGRAMS_DEBIAN_ARCHITECTURE}}")
if(NOT CONSOLE_PROGRAMS_SYSTEM)
  set(CONSOLE_PROGRAMS_SYSTEM "Linux (${CONSOLE_PROGRAMS_DEBIAN_ARCHITECTURE})")
endif()
configure_file(linux/README ${CMAKE_CURRENT_BINARY_DIR}/linux/README @ONLY)

if(CONSOLE_PROGRAMS_PACKAGE_TESTS)
  # Every file the install puts below its prefix, for every check: the
  # package's own files, and each program with its manual pages.
  file(STRINGS installed-files expected_files)
  foreach(program IN LISTS console_programs)
    list(APPEND expected_files bin/${program} share/man/man1/${program}.1.gz share/man/de/man1/${program}.1.gz)
  endforeach()
  set(expected ${CMAKE_CURRENT_BINARY_DIR}/installed-files)
  write_file_list(${expected} ${expected_files})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS installed-files)
  add_test(NAME install_tree
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/check-install ${CMAKE_COMMAND} ${CMAKE_BINARY_DIR} ${expected}
                   ${CMAKE_CURRENT_BINARY_DIR}/install-check ${PROJECT_SOURCE_DIR}/README.md)
  if(artefact_dir)
    add_test(NAME archived_programs COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/check-tarball ${artefact_make-tarball}
                                            ${expected} ${CMAKE_CURRENT_BINARY_DIR}/tarball-check
                                            ${CMAKE_CROSSCOMPILING_EMULATOR})
  endif()
endif()

include(debian.cmake)
