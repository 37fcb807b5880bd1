/*
 * Runs the command line on the standard streams and returns its status.
 */
#include <iostream>

#include "CommandLine.h"

int main(int argc, char** argv) {
  return policyctl::runCommandLine(argc, argv, std::cout, std::cerr);
}
