#pragma once

struct Options;

// Start-up, roles and shutdown of the solver: every process of the MPI job
// runs runTarnwick; rank 0 becomes the master, every other rank a worker.

// What a run takes from the program that starts it. The solver creates its
// theta bounds and reads the wall clock; test programs substitute their own.
struct RunSetup {
  // Creates the lower-bound object, then the upper-bound object, and sets
  // g_lbndComp and g_ubndComp, as the run's options say.
  void (*createBoundComputations)(const Options& options);
  // Seconds since an arbitrary origin.
  double (*clock)();
};

// The whole run of one process; returns its exit status.
int runTarnwick(int argc, char** argv, const RunSetup& setup);
