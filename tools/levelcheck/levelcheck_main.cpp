// levelcheck --levels assets/levels [--complete]: checks every level of the catalogue; exit status 1 on
// any error, and with --complete also when an area is missing.
#include <CLI/CLI.hpp>

#include <iostream>

#include "levels/level_report.h"

int main(int argc, char** argv) {
  CLI::App app{"Checks the Harvora level catalogue (area01.json ... area11.json)"};
  std::string levels = "assets/levels";
  bool complete = false;
  app.add_option("--levels", levels, "folder holding the area files")->capture_default_str();
  app.add_flag("--complete", complete, "fail unless all eleven areas of twelve levels are there");
  CLI11_PARSE(app, argc, argv);
  return hv::runLevelCheck(levels, std::cout, complete);
}
