#include "mpi/MpiCheck.h"

#include <iostream>
#include <string>

void checkMpiResult(int result, const char* call, const char* file, int line) {
  if (result == MPI_SUCCESS) {
    return;
  }
  char text[MPI_MAX_ERROR_STRING];
  int length = 0;
  MPI_Error_string(result, text, &length);
  int rank = -1;
  MPI_Comm_rank(MPI_COMM_WORLD, &rank);
  std::cerr << "rank " << rank << ": " << call << " failed at " << file << ":" << line
            << " with error code " << result << " (" << std::string(text, length) << ")"
            << std::endl;
  MPI_Abort(MPI_COMM_WORLD, 1);
}
