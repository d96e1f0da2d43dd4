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
    set_tests_properties(archived_programs PROPERTIES FIXTURES_SETUP unpacked_tarball)
    get_filename_component(tarball_top ${artefact_make-tarball} NAME)
    string(REGEX REPLACE "[.]tar[.]xz$" "" tarball_top ${tarball_top})
    set(archived_bin ${CMAKE_CURRENT_BINARY_DIR}/tarball-check/unpacked/root/${tarball_top}/bin)
    # On musl each program is small: at most 40 KB as it ships, stripped.
    if(CONSOLE_PROGRAMS_ON_MUSL)
      add_test(NAME archived_program_sizes
               COMMAND sh -c [[for f in "$0"/*; do s=$(stat -c %s "$f"); [ "$s" -le 40000 ] || { echo "$f: $s bytes, more than 40 KB"; exit 1; }; done]]
                       ${archived_bin})
      set_tests_properties(archived_program_sizes PROPERTIES FIXTURES_REQUIRED unpacked_tarball)
    endif()
  endif()
endif()

include(debian.cmake)

# The programs of a cross build's downloads over whole-program vectors, as
# verify's reference model answers them: verify is built for this machine
# (its model needs the x87 unit), as a project of its own.
if(CONSOLE_PROGRAMS_PACKAGE_TESTS AND artefact_dir AND CMAKE_CROSSCOMPILING)
  include(ExternalProject)
  ExternalProject_Add(
    host_verify
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${CMAKE_CURRENT_BINARY_DIR}/host-verify
    CMAKE_CACHE_ARGS -DCMAKE_BUILD_TYPE:STRING=Release -DCONSOLE_PROGRAMS_TESTS:BOOL=OFF
                     -DCONSOLE_PROGRAMS_VERIFY:BOOL=ON
    BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target verify
    INSTALL_COMMAND "")
  set(host_verify ${CMAKE_CURRENT_BINARY_DIR}/host-verify/verify/verify)
  # Other vectors for each download, 600 each: some 20 s under qemu-user.
  add_test(NAME archived_programs_vectors
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/check-vectors ${host_verify} 37001 600
                   ${CMAKE_CURRENT_BINARY_DIR}/tarball-vectors ${archived_bin} ${CMAKE_CROSSCOMPILING_EMULATOR})
  set_tests_properties(archived_programs_vectors PROPERTIES FIXTURES_REQUIRED unpacked_tarball)
  add_test(NAME packaged_programs_vectors
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/check-vectors ${host_verify} 37002 600
                   ${CMAKE_CURRENT_BINARY_DIR}/package-vectors ${CMAKE_CURRENT_BINARY_DIR}/package-check/root/usr/bin
                   ${CMAKE_CROSSCOMPILING_EMULATOR})
  set_tests_properties(packaged_programs_vectors PROPERTIES FIXTURES_REQUIRED unpacked_package)
endif()
