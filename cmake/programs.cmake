# The four programs, in one list: each one's target, which is also the name it
# is installed under and the name of its manual pages (man/<language>/<name>.1),
# and the folder that builds it. Everything that walks over the programs (the
# build, the install, the manual pages, the tests, the package) reads it here.
#
#   foreach(program IN LISTS console_programs)
#     ... ${program} ... ${console_program_folder_${program}} ...
#   endforeach()
set(console_programs pelmora tovisk quandel brisolt)
set(console_program_folder_pelmora circle)
set(console_program_folder_tovisk temperature)
set(console_program_folder_quandel sum)
set(console_program_folder_brisolt characters)
