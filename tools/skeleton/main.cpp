/*
 * Passes the arguments, minus the program name, to SkeletonTool::Run.
 */
#include <iostream>

#include "SkeletonTool.h"

int main(int argc, char** argv) {
    return SkeletonTool::Run(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
