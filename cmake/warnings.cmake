# The warnings every C++ target is compiled with: the programs' build and the
# process tests' own. The checking presets add the strict ones.
option(CONSOLE_PROGRAMS_STRICT_WARNINGS "Warn of implicit conversions and shadowed names too" OFF)
add_compile_options(-Wall -Wextra -Wpedantic)
if(CONSOLE_PROGRAMS_STRICT_WARNINGS)
  add_compile_options(-Wconversion -Wsign-conversion -Wshadow)
endif()
