#pragma once

namespace conic {

// Pins the BLAS (OpenBLAS) and OpenMP run times found in the process to
// one thread. Each process of the solver is single-threaded; a threaded BLAS
// would otherwise compete with the other processes on the same cores. Safe
// to call often; does nothing for run times that are not loaded.
void useSingleThreadedLinearAlgebra();

}  // namespace conic
