// Whole-program vectors: inputs for pelmora and tovisk, each with what the
// program must write and its exit status as the oracles say (the reference
// model of the reals, the plain model of the whole-number reading), as rows of
// the form of tests/program-cases.tsv, for packaging/run-programs to run the
// programs over.
#pragma once

#include <cstdint>
#include <string>

namespace verify {

// Row `index` of the vectors made from `seed`: pelmora's for even indices,
// tovisk's for odd ones. Uses the reference model: the thread has set the x87
// unit up.
std::string program_vector(std::uint64_t seed, std::uint64_t index);

}  // namespace verify
